// Starting SDL's video on the driver the show window goes on.
#include "platform/video.h"

#include <SDL3/SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/fatal.h"
#include "platform/video_driver.h"

static int video_started = 0;

// Chosen once, before SDL's video first starts.
static WaylandOffer wayland_offer;
static VideoDriverChoice driver_choice = VIDEO_DRIVER_AS_SET;
static int driver_chosen = 0;

static int set(const char *value) { return value && *value; }

static void use_driver(VideoDriverChoice choice) {
    driver_choice = choice;
    if (choice == VIDEO_DRIVER_WAYLAND || choice == VIDEO_DRIVER_NO_SEAT)
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "wayland");
    if (choice == VIDEO_DRIVER_X11) SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "x11");
}

static VideoDriverChoice choose_driver() {
    if (driver_chosen) return driver_choice;
    driver_chosen = 1;
    const char *requested = getenv("SDL_VIDEODRIVER");
    // Asked also when the user chose Wayland: the display scaling below wants
    // to know what the compositor has.
    if (!set(requested) || strcmp(requested, "wayland") == 0) varnProbeWayland(&wayland_offer);
    use_driver(varnChooseVideoDriver(requested, getenv("DISPLAY"), &wayland_offer));
    return driver_choice;
}

int varnStartVideo() {
    if (video_started) return 1;
    choose_driver();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Closing the window is the window procedure's to answer.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Window sizes and display modes in the output's pixels, so that a scaled
    // output (1.25, 1.5 and 2 alike) gets exactly the pixels asked for; SDL
    // needs the two protocols for it (and says so on stderr without them).
    if (wayland_offer.viewporter && wayland_offer.xdg_output)
        SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_SCALE_TO_DISPLAY, "1");
    if (!SDL_InitSubSystem(SDL_INIT_VIDEO)) return 0;
    video_started = 1;
    varnWatchDisplay();
    return 1;
}

void varnStopVideo() {
    if (!video_started) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_started = 0;
}

int varnDesktopSize(int *width, int *height) {
    int started = video_started;
    if (!varnStartVideo()) return 0;
    SDL_DisplayID display = SDL_GetPrimaryDisplay();
    const SDL_DisplayMode *mode = display ? SDL_GetDesktopDisplayMode(display) : nullptr;
    int found = mode && mode->w > 0 && mode->h > 0;
    if (found) {
        float density = mode->pixel_density > 0 ? mode->pixel_density : 1.0f;
        *width = (int)lroundf(mode->w * density);
        *height = (int)lroundf(mode->h * density);
    }
    if (!started) varnStopVideo();
    return found;
}

// Whether SDL's driver `name` can start on the display its variable names.
static int driver_reaches_display(const char *name, const char *variable) {
    if (!set(getenv(variable))) return 0;
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, name);
    if (!SDL_InitSubSystem(SDL_INIT_VIDEO)) return 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 1;
}

int varnDisplayFound() {
    if (varnDesktopAlwaysThere()) return 1;
    if (set(getenv("SDL_VIDEODRIVER"))) return 1;
    switch (choose_driver()) {
        case VIDEO_DRIVER_NO_SEAT:
            if (!driver_reaches_display("wayland", "WAYLAND_DISPLAY")) return 0;
            varnNotef("the Wayland compositor at %s offers no seat (no keyboard, no pointer): the show plays, but "
                      "keys will not work",
                      getenv("WAYLAND_DISPLAY"));
            return 1;
        case VIDEO_DRIVER_WAYLAND:
            if (driver_reaches_display("wayland", "WAYLAND_DISPLAY")) return 1;
            if (!driver_reaches_display("x11", "DISPLAY")) return 0;
            use_driver(VIDEO_DRIVER_X11);
            return 1;
        case VIDEO_DRIVER_X11: return driver_reaches_display("x11", "DISPLAY");
        case VIDEO_DRIVER_AS_SET: break;
    }
    // No compositor answered: Wayland is out of reach, whatever WAYLAND_DISPLAY says.
    if (!driver_reaches_display("x11", "DISPLAY")) return 0;
    use_driver(VIDEO_DRIVER_X11);
    return 1;
}

// SDL's own reading of its driver hint, which falls back to SDL_VIDEODRIVER
// in SDL's copy of the environment.
static const char *driver_asked() { return SDL_GetHint(SDL_HINT_VIDEO_DRIVER); }

int varnHeadlessVideoDriver() {
    const char *driver = driver_asked();
    return driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0);
}

void varnUseOffscreenVideo() { SDL_SetHintWithPriority(SDL_HINT_VIDEO_DRIVER, "offscreen", SDL_HINT_OVERRIDE); }

int varnVideoOnWayland() {
    const char *driver = video_started ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver && strcmp(driver, "wayland") == 0;
}
