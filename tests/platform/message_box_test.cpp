// Message boxes: none where nobody can answer them.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <cstdlib>

#include "platform/message_box.h"

namespace {

// Checks varnMessageBoxesAllowed() against a table of environments, rewriting the same four
// process-wide variables before each call, so the rows run in sequence and share that state.
TEST(Fatal, NoMessageBoxesWhereNobodyCanAnswer) {
    // The refusing rows with ":0" keep a display present, so only the switch or the driver can
    // explain their 0.
    struct Case { const char *no_boxes, *driver, *display, *wayland; int allowed; const char *why; } cases[] = {
        {nullptr, nullptr, ":0", nullptr, 1, "an X display"},
        {nullptr, nullptr, nullptr, "wayland-0", 1, "a Wayland display"},
        {"1", nullptr, ":0", nullptr, 0, "switched off by the environment"},
        {"0", nullptr, ":0", nullptr, 1, "0 does not switch them off"},
        {nullptr, "offscreen", ":0", nullptr, 0, "offscreen driver"},
        {nullptr, nullptr, nullptr, nullptr, 0, "no display at all"},
        {nullptr, nullptr, "", "", 0, "empty display variables"},
    };
    // Through SDL, which reads its own copy of the environment.
    auto set = [](const char *name, const char *value) {
        // The 1 overwrites: row four's "0" must replace the "1" left by row three. Null unsets
        // instead, which keeps the last two rows distinct.
        if (value) SDL_setenv_unsafe(name, value, 1);
        else SDL_unsetenv_unsafe(name);
    };
    for (const Case &c : cases) {
        set("QUARRYMOTH_NO_MESSAGE_BOXES", c.no_boxes);
        set("SDL_VIDEODRIVER", c.driver);
        set("DISPLAY", c.display);
        set("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(varnMessageBoxesAllowed(), c.allowed) << c.why;
    }
    // The last row unset this variable.
    setenv("QUARRYMOTH_NO_MESSAGE_BOXES", "1", 1);
}

}  // namespace
