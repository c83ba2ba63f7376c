// Fatal errors and warnings: the fatal exit code (not 0, so that a failure is
// never taken for success), the text on stderr (the program's own messages
// with its name in front, the fixed texts as they stand) and in the box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/fatal.h"

namespace {

TEST(FatalDeathTest, ExitsWithTheFatalCodeAndPrintsTheText) {
    EXPECT_EQ(VARN_EXIT_FATAL, 1);
    EXPECT_EXIT(varnFatal("Init failed!"), ::testing::ExitedWithCode(VARN_EXIT_FATAL), "Init failed!");
}

TEST(FatalDeathTest, OwnMessagesCarryTheProgramsName) {
    EXPECT_EXIT(varnFatalf("cannot enter %s: %s", "/opt/q/", "Permission denied"),
                ::testing::ExitedWithCode(VARN_EXIT_FATAL), "^quarrymoth: cannot enter /opt/q/: Permission denied\n$");
    EXPECT_EXIT(varnFatal("data/soundtrack.ogg not found"), ::testing::ExitedWithCode(VARN_EXIT_FATAL),
                "^data/soundtrack.ogg not found\n$");
    // A fixed text with a value in it stays a fixed text: no name in front.
    EXPECT_EXIT(varnFatalFixedf("%s not found", "data/soundtrack.ogg"), ::testing::ExitedWithCode(VARN_EXIT_FATAL),
                "^data/soundtrack.ogg not found\n$");
}

// A text longer than the buffer is cut, never written past it.
TEST(FatalDeathTest, LongTextIsCut) {
    const std::string path(VARN_FATAL_TEXT_MAX * 2, 'p');
    const std::string kept(VARN_FATAL_TEXT_MAX - 1 - 19, 'p');  // "quarrymoth: cannot " comes first
    EXPECT_EXIT(varnFatalf("cannot %s", path.c_str()), ::testing::ExitedWithCode(VARN_EXIT_FATAL),
                "^quarrymoth: cannot " + kept + "\n$");
}

// What the hooks are given: the box shows the text without the program's
// name (its caption names the show); stderr has the whole line. A note is
// the line alone: no box.
std::string box_text;
int box_fatal = -1;
void catch_box(int fatal, const char *text) {
    box_fatal = fatal;
    box_text = text;
}

TEST(Fatal, WarningsPrintOneLineAndTheBoxLeavesTheNameOut) {
    struct Case { void (*warn)(); const char *line, *box; } cases[] = {
        {[] { varnWarn("Your shitty 3d card doesnt support GL_ARB_multisample, turning it off"); },
         "Your shitty 3d card doesnt support GL_ARB_multisample, turning it off\n",
         "Your shitty 3d card doesnt support GL_ARB_multisample, turning it off"},
        {[] { varnWarnf("cannot create %s: %s", "/x/ticks.inc", "No such file or directory"); },
         "quarrymoth: cannot create /x/ticks.inc: No such file or directory\n",
         "cannot create /x/ticks.inc: No such file or directory"},
        // Written with the name already: it is not doubled.
        {[] { varnWarnf("quarrymoth: cannot write %s", "path.inc"); }, "quarrymoth: cannot write path.inc\n",
         "cannot write path.inc"},
        {[] { varnNotef("no sound device (%s); playing silently", "no such device"); },
         "quarrymoth: no sound device (no such device); playing silently\n", nullptr},
    };
    varnSetReportHooks(catch_box, nullptr);
    for (const Case &c : cases) {
        box_fatal = -1;
        box_text.clear();
        ::testing::internal::CaptureStderr();
        c.warn();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(box_fatal, c.box ? 0 : -1);
        EXPECT_EQ(box_text, c.box ? c.box : "");
    }
    varnSetReportHooks(nullptr, nullptr);
}

TEST(Fatal, OwnMessagesComposedAheadAreCutToTheirBuffer) {
    char text[32];
    varnOwnMessagef(text, sizeof text, "cannot decode %s: %s", "data/light.jpg", "Empty input file");
    EXPECT_STREQ(text, "quarrymoth: cannot decode data/");
    char tiny[4];
    varnOwnMessagef(tiny, sizeof tiny, "x");
    EXPECT_STREQ(tiny, "qua");
    EXPECT_STREQ(varnBoxText("quarrymoth: a"), "a");
    EXPECT_STREQ(varnBoxText("Init failed!"), "Init failed!");
}

}  // namespace
