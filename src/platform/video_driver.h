// Platform layer: which of SDL's video drivers the show window goes on.
//
// A Wayland session usually offers both: WAYLAND_DISPLAY for the compositor
// and DISPLAY for its XWayland server. Native Wayland gives full pixels on a
// scaled output (XWayland renders at the logical size and the compositor
// upscales it), so it is preferred where the compositor offers what the show
// needs: a seat (keyboard and pointer), xdg-shell and decorations (libdecor,
// or the compositor's own through zxdg_decoration_manager_v1). Otherwise X11
// through XWayland. SDL_VIDEODRIVER, when set, is the user's choice and
// stands. A compositor without a seat gets the show on X11 where there is a
// display (XWayland has its keyboard), else on Wayland without keys.
#pragma once

// What one wl_registry round trip found on the compositor.
struct WaylandOffer {
    int reached;                      // the compositor answered
    int seat;                         // wl_seat
    int shell;                        // xdg_wm_base
    int server_decorations;           // zxdg_decoration_manager_v1
    int libdecor;                     // libdecor can be loaded: it draws the title bar itself
    int viewporter, xdg_output;       // wp_viewporter, zxdg_output_manager_v1: sizes in the output's pixels
};

enum VideoDriverChoice {
    VIDEO_DRIVER_AS_SET,   // SDL_VIDEODRIVER, or SDL's own order (no Wayland to weigh)
    VIDEO_DRIVER_WAYLAND,  // SDL's wayland driver
    VIDEO_DRIVER_X11,      // SDL's x11 driver (XWayland on a Wayland session)
    VIDEO_DRIVER_NO_SEAT,  // SDL's wayland driver on a compositor without a seat, and no X display
};

// The rule above, from the environment's values (null or empty: unset) and
// what the compositor offered (offer->reached 0 when WAYLAND_DISPLAY is unset
// or nobody answers there).
VideoDriverChoice varnChooseVideoDriver(const char *sdl_videodriver, const char *x11_display,
                                        const WaylandOffer *offer);

// Asks the compositor WAYLAND_DISPLAY names for its globals (one round trip)
// and disconnects; a zeroed offer when it is unset or unreachable (and always
// where there is no Wayland).
void varnProbeWayland(WaylandOffer *offer);
