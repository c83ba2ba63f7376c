// The choice between SDL's Wayland and X11 drivers, as a table.
#include <gtest/gtest.h>

#include "platform/video_driver.h"

namespace {

// The rows fix an order of precedence. A non-empty SDL_VIDEODRIVER wins over everything, even a
// missing seat; next, an offer that is all zero leaves the choice to SDL. After that a missing
// seat gives X11 with a display and NO_SEAT without one, while missing decorations give X11 only
// if there is a display, and otherwise Wayland still.
TEST(VideoDriver, NativeWaylandWhereTheCompositorOffersWhatTheShowNeeds) {
    // reached, seat, shell, server decorations, libdecor
    const WaylandOffer full = {1, 1, 1, 1, 1, 0, 0}, libdecor_only = {1, 1, 1, 0, 1, 0, 0},
                       compositor_decorates = {1, 1, 1, 1, 0, 0, 0}, undecorated = {1, 1, 1, 0, 0, 0, 0},
                       no_seat = {1, 0, 1, 1, 1, 0, 0}, no_shell = {1, 1, 0, 1, 1, 0, 0}, none = {};
    struct Case {
        const char *why;
        // nullptr is a variable that is not set and "" one set to nothing; the rows expect both to
        // count as unset, so an empty DISPLAY without a seat ends in NO_SEAT, not X11.
        const char *sdl_videodriver, *display;
        const WaylandOffer *offer;
        VideoDriverChoice choice;
    } cases[] = {
        {"a full compositor beside XWayland", nullptr, ":1", &full, VIDEO_DRIVER_WAYLAND},
        {"libdecor draws the title bar", nullptr, ":1", &libdecor_only, VIDEO_DRIVER_WAYLAND},
        {"the compositor draws it", nullptr, ":1", &compositor_decorates, VIDEO_DRIVER_WAYLAND},
        {"no decorations at all: XWayland's window manager gives them", nullptr, ":1", &undecorated,
         VIDEO_DRIVER_X11},
        {"no decorations and no X display: a window without a title bar", nullptr, nullptr, &undecorated,
         VIDEO_DRIVER_WAYLAND},
        {"no xdg-shell: X11", nullptr, ":1", &no_shell, VIDEO_DRIVER_X11},
        {"no seat: X11 where there is a display", nullptr, ":1", &no_seat, VIDEO_DRIVER_X11},
        {"no seat and no display", nullptr, nullptr, &no_seat, VIDEO_DRIVER_NO_SEAT},
        {"no seat and an empty DISPLAY", nullptr, "", &no_seat, VIDEO_DRIVER_NO_SEAT},
        {"SDL_VIDEODRIVER stands", "x11", ":1", &full, VIDEO_DRIVER_AS_SET},
        {"SDL_VIDEODRIVER stands, also without a seat", "wayland", nullptr, &no_seat, VIDEO_DRIVER_AS_SET},
        {"an empty SDL_VIDEODRIVER is unset", "", ":1", &full, VIDEO_DRIVER_WAYLAND},
        {"no compositor answered: SDL's own order", nullptr, ":1", &none, VIDEO_DRIVER_AS_SET},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the row's text tells which one
    // failed.
    for (const Case &c : cases)
        EXPECT_EQ(varnChooseVideoDriver(c.sdl_videodriver, c.display, c.offer), c.choice) << c.why;
}

}  // namespace
