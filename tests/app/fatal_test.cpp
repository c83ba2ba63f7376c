// Fatal errors and warnings: exit code 0 and the text on stderr, no box
// where nobody can answer it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/fatal.h"

namespace {

// Checks how errors and warnings reach the user. The fatal call must end the process, so it runs
// in a death test's child, while the warning returns and its stderr is captured in this process.
// The last test drives the message box decision through environment variables.
TEST(FatalDeathTest, ExitsWithCodeZeroAndPrintsTheText) {
    EXPECT_EXIT(varnFatal("Init failed!"), ::testing::ExitedWithCode(0), "Init failed!");
}

TEST(Fatal, WarningReturnsAndPrints) {
    ::testing::internal::CaptureStderr();
    varnWarn("Your shitty 3d card doesnt support GL_ARB_multisample, turning it off");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Your shitty 3d card doesnt support GL_ARB_multisample, turning it off\n");
}

TEST(Fatal, NoMessageBoxesWhereNobodyCanAnswer) {
    // Null means the variable is unset, an empty string that it is set but empty; the last two
    // rows expect the same answer for both.
    struct Case { const char *no_boxes, *driver, *display, *wayland; int allowed; const char *why; } cases[] = {
        {nullptr, nullptr, ":0", nullptr, 1, "an X display"},
        {nullptr, nullptr, nullptr, "wayland-0", 1, "a Wayland display"},
        {"1", nullptr, ":0", nullptr, 0, "switched off by the environment"},
        {"0", nullptr, ":0", nullptr, 1, "0 does not switch them off"},
        {nullptr, "offscreen", ":0", nullptr, 0, "offscreen driver"},
        {nullptr, nullptr, nullptr, nullptr, 0, "no display at all"},
        {nullptr, nullptr, "", "", 0, "empty display variables"},
    };
    auto set = [](const char *name, const char *value) {
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    };
    for (const Case &c : cases) {
        set("QUARRYMOTH_NO_MESSAGE_BOXES", c.no_boxes);
        set("SDL_VIDEODRIVER", c.driver);
        set("DISPLAY", c.display);
        set("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(varnMessageBoxesAllowed(), c.allowed) << c.why;
    }
    // The environment outlives the test, so this leaves boxes switched off for whatever runs later
    // in the process.
    setenv("QUARRYMOTH_NO_MESSAGE_BOXES", "1", 1);
}

}  // namespace
