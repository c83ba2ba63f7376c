// Fatal errors and warnings: exit code 0 and the text on stderr.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/fatal.h"

namespace {

TEST(FatalDeathTest, ExitsWithCodeZeroAndPrintsTheText) {
    EXPECT_EXIT(varnFatal("Init failed!"), ::testing::ExitedWithCode(VARN_EXIT_FATAL), "Init failed!");
}

TEST(Fatal, WarningReturnsAndPrints) {
    ::testing::internal::CaptureStderr();
    varnWarn("Your shitty 3d card doesnt support GL_ARB_multisample, turning it off");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Your shitty 3d card doesnt support GL_ARB_multisample, turning it off\n");
}

}  // namespace
