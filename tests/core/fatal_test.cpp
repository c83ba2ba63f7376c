// Fatal errors and warnings: the fatal exit code (not 0, so that a failure is
// never taken for success) and the text on stderr.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/fatal.h"

namespace {

TEST(FatalDeathTest, ExitsWithTheFatalCodeAndPrintsTheText) {
    EXPECT_EQ(VARN_EXIT_FATAL, 1);
    EXPECT_EXIT(varnFatal("Init failed!"), ::testing::ExitedWithCode(VARN_EXIT_FATAL), "Init failed!");
}

TEST(FatalDeathTest, FormattedText) {
    EXPECT_EXIT(
        varnFatalf(
            "Your shitty 3d card has only %i multitexturing units, and 2 is required to view this demo!", 1),
        ::testing::ExitedWithCode(VARN_EXIT_FATAL),
        "^Your shitty 3d card has only 1 multitexturing units, and 2 is required to view this demo!\n$");
    EXPECT_EXIT(varnFatalf("%s not found", "data/soundtrack.ogg"), ::testing::ExitedWithCode(VARN_EXIT_FATAL),
                "^data/soundtrack.ogg not found\n$");
}

// A text longer than the buffer is cut, never written past it.
TEST(FatalDeathTest, LongTextIsCut) {
    const std::string path(VARN_FATAL_TEXT_MAX * 2, 'p');
    const std::string kept(VARN_FATAL_TEXT_MAX - 1 - 7, 'p');  // "cannot " comes first
    EXPECT_EXIT(varnFatalf("cannot %s", path.c_str()), ::testing::ExitedWithCode(VARN_EXIT_FATAL),
                "^cannot " + kept + "\n$");
}

TEST(Fatal, WarningReturnsAndPrints) {
    ::testing::internal::CaptureStderr();
    varnWarn("Your shitty 3d card doesnt support GL_ARB_multisample, turning it off");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Your shitty 3d card doesnt support GL_ARB_multisample, turning it off\n");
}

}  // namespace
