// Watching the display SDL's video runs on: X11 through the X library's
// fatal-error handler, Wayland through the state of SDL's connection.
#include <SDL3/SDL.h>
#include <dlfcn.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>

#include "core/fatal.h"
#include "platform/video.h"

static wl_display *wayland_connection() {
    if (!varnVideoOnWayland()) return nullptr;
    return static_cast<wl_display *>(
        SDL_GetPointerProperty(SDL_GetGlobalProperties(), SDL_PROP_GLOBAL_VIDEO_WAYLAND_WL_DISPLAY_POINTER, nullptr));
}

static int wayland_lost() {
    wl_display *display = wayland_connection();
    return display && wl_display_get_error(display) != 0;
}

// No call into the display can work any more, so no teardown either.
[[noreturn]] static void display_gone(const char *what, const char *variable) {
    const char *name = getenv(variable);
    fprintf(stderr, VARN_MESSAGE_PREFIX "the %s %s went away; the show ends\n", what, name ? name : "");
    fflush(stderr);
    _Exit(VARN_EXIT_FATAL);
}

void varnEndIfDisplayLost() {
    if (wayland_lost()) display_gone("Wayland compositor", "WAYLAND_DISPLAY");
}

// The X library calls this when the connection breaks (and ends the process
// itself if it returns).
static int x_display_gone(void *) { display_gone("X display", "DISPLAY"); }

// The part of the X library's XErrorEvent read here (its layout is that
// library's ABI; its headers are not needed for it).
struct XErrorRecord {
    int type;
    void *display;
    unsigned long resource_id;
    unsigned long serial;
    unsigned char error_code;
    unsigned char request_code;
    unsigned char minor_code;
};
typedef int (*XErrorHandler)(void *, XErrorRecord *);
static XErrorHandler x_error_before = nullptr;

// A window gone while a request about it was on its way (the window
// manager's frame, as full screen changes or the window closes): SDL 3.2's
// X11 events ask about the frame unguarded, and the X library's default
// handler would end the program with exit code 1 at that. Every other error
// goes to the handler that was there.
static int x_error(void *display, XErrorRecord *error) {
    const unsigned char bad_window = 3;
    if (error->error_code == bad_window) return 0;
    return x_error_before ? x_error_before(display, error) : 0;
}

// SDL's own lines about the connection it lost: the program says it in one.
static SDL_LogOutputFunction sdl_output = nullptr;
static void *sdl_output_data = nullptr;

static void SDLCALL log_output(void *, int category, SDL_LogPriority priority, const char *message) {
    if (category == SDL_LOG_CATEGORY_VIDEO && wayland_lost()) return;
    if (sdl_output) sdl_output(sdl_output_data, category, priority, message);
}

void varnWatchDisplay() {
    static int watching = 0;
    if (watching) return;
    watching = 1;
    SDL_GetLogOutputFunction(&sdl_output, &sdl_output_data);
    SDL_SetLogOutputFunction(log_output, nullptr);
    // The library SDL loaded for its X11 driver (never loaded here).
    void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11) return;
    typedef int (*IOErrorHandler)(void *);
    typedef IOErrorHandler (*SetIOErrorHandler)(IOErrorHandler);
    SetIOErrorHandler set = reinterpret_cast<SetIOErrorHandler>(dlsym(x11, "XSetIOErrorHandler"));
    if (set) set(x_display_gone);
    typedef XErrorHandler (*SetErrorHandler)(XErrorHandler);
    SetErrorHandler set_error = reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler"));
    if (set_error) x_error_before = set_error(x_error);
    dlclose(x11);
}
