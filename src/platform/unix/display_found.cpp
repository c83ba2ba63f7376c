// Whether the show can reach a screen on Unix: X11 or Wayland.
#include <SDL.h>

#include <cstdlib>

#include "platform/window.h"

// Whether SDL's driver `name` can start on the display its variable names.
static int driver_reaches_display(const char *name, const char *variable) {
    const char *display = getenv(variable);
    if (!display || !*display) return 0;
    if (SDL_VideoInit(name) != 0) return 0;
    SDL_VideoQuit();
    return 1;
}

int varnDisplayFound() {
    const char *driver = getenv("SDL_VIDEODRIVER");
    if (driver && *driver) return 1;
    return driver_reaches_display("x11", "DISPLAY") || driver_reaches_display("wayland", "WAYLAND_DISPLAY");
}
