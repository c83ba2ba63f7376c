// The choice between SDL's Wayland and X11 drivers.
#include "platform/video_driver.h"

static int set(const char *value) { return value && *value; }

VideoDriverChoice varnChooseVideoDriver(const char *sdl_videodriver, const char *x11_display,
                                        const WaylandOffer *offer) {
    if (set(sdl_videodriver) || !offer->reached) return VIDEO_DRIVER_AS_SET;
    int decorations = offer->server_decorations || offer->libdecor;
    if (offer->seat && offer->shell && decorations) return VIDEO_DRIVER_WAYLAND;
    if (set(x11_display)) return VIDEO_DRIVER_X11;
    if (!offer->seat) return VIDEO_DRIVER_NO_SEAT;
    return VIDEO_DRIVER_WAYLAND;  // no title bar is better than no window
}
