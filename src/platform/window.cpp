// Platform layer over SDL2: window, GL context, swap, events, teardown.
#include "platform/window.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "core/fatal.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "platform/present.h"
#include "platform/swap_times.h"
#include "platform/video_driver.h"

int depth_bits = 0;
int destroying_window = 0;

// One set of handles per window; fsaa selects the set in use.
struct WindowSet {
    SDL_Window *window;
    SDL_GLContext context;
    VarnWindowProc proc;
};
static WindowSet first_set, multisample_set;
static int video_started = 0;

// The multisample set once its window exists, else the first: between the
// FSAA request and the multisample window, fsaa is set while only the first
// window (and its window procedure) exists.
static WindowSet *set_in_use() { return multisample_set.window ? &multisample_set : &first_set; }

SDL_Window *varnCurrentWindow() { return set_in_use()->window; }

VarnWindowProc varnCurrentWindowProc() { return set_in_use()->proc; }

// SDL's driver for the show window, chosen once, before its video first
// starts, by the rule of platform/video_driver.h, and handed to SDL as its
// driver hint (SDL_VIDEODRIVER, when set, stands as it is).
static WaylandOffer wayland_offer;
static VideoDriverChoice driver_choice = VIDEO_DRIVER_AS_SET;
static int driver_chosen = 0;

static void use_driver(VideoDriverChoice choice) {
    driver_choice = choice;
    if (choice == VIDEO_DRIVER_WAYLAND) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    if (choice == VIDEO_DRIVER_X11) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
}

static VideoDriverChoice choose_driver() {
    if (driver_chosen) return driver_choice;
    driver_chosen = 1;
    const char *requested = getenv("SDL_VIDEODRIVER");
    if (!(requested && *requested)) varnProbeWayland(&wayland_offer);
    use_driver(varnChooseVideoDriver(requested, getenv("DISPLAY"), &wayland_offer));
    return driver_choice;
}

// SDL's video and events, started once with the show's hints (its own
// signal handlers, no minimising on focus loss); 0 when SDL cannot start them.
static int init_video() {
    if (video_started) return 1;
    if (choose_driver() == VIDEO_DRIVER_NO_SEAT) return 0;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 0;
    video_started = 1;
    return 1;
}

static void quit_video() {
    if (!video_started) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    video_started = 0;
}

// Starting SDL's video stands in for registering the window class.
static int start_video() {
    if (init_video()) return 1;
    varnWarn("RegisterClass failed, you suck");
    return 0;
}

int varnDesktopSize(int *width, int *height) {
    // SDL's Wayland driver tells the output's size in logical points: a
    // scaled output has more pixels than that, and the compositor says how many.
    if (choose_driver() == VIDEO_DRIVER_WAYLAND && wayland_offer.output_width > 0) {
        *width = wayland_offer.output_width;
        *height = wayland_offer.output_height;
        return 1;
    }
    int started = video_started;
    if (!init_video()) return 0;
    SDL_DisplayMode mode;
    int found = SDL_GetNumVideoDisplays() > 0 && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0;
    if (found) {
        *width = mode.w;
        *height = mode.h;
    }
    if (!started) quit_video();
    return found;
}

static void set_pixel_format(int colour_bits, int depth, int samples) {
    int channel = colour_bits >= 24 ? 8 : 5;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, colour_bits >= 24 ? 8 : 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, colour_bits >= 32 ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
}

// The window itself: full screen on the desktop as it is (never a mode
// change), or a plain window at (x, y) of width x height; resizable either way
// (full screen toggles back to a window), with high-DPI drawables.
static SDL_Window *create_window(int full, int width, int height, const char *title, int x, int y) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (full) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window *w = SDL_CreateWindow(title, x, y, width, height, flags);
    if (!w) varnWarn("CreateWindow failed, you suck");
    return w;
}

// A window's drawable opens at the show's size: where the desktop counts
// drawable pixels in larger points (high DPI), the window is made smaller in
// points to match.
static void fit_drawable(SDL_Window *w, int full, int width, int height) {
    if (full) return;
    int pw = 0, ph = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(w, &pw, &ph);
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    if (dw <= 0 || dh <= 0 || (dw == width && dh == height)) return;
    SDL_SetWindowSize(w, (int)((long long)width * pw / dw), (int)((long long)height * ph / dh));
}

void varnRefreshDrawableSize() {
    SDL_Window *w = set_in_use()->window;
    if (!w) return;
    SDL_GL_GetDrawableSize(w, &window_width, &window_height);
}

// Whether the window covers its display as a full-screen window: SDL's flag,
// or (where the window manager or compositor switched it and SDL did not
// follow: XWayland under weston) exactly the display's size without being
// maximised. SDL's idea of the position is not to be trusted then.
static int window_is_fullscreen(SDL_Window *w) {
    Uint32 flags = SDL_GetWindowFlags(w);
    if (flags & SDL_WINDOW_FULLSCREEN) return 1;
    if (flags & SDL_WINDOW_MAXIMIZED) return 0;
    SDL_Rect bounds;
    int display = SDL_GetWindowDisplayIndex(w);
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return 0;
    int width = 0, height = 0;
    SDL_GetWindowSize(w, &width, &height);
    return width == bounds.w && height == bounds.h;
}

// The window's size when its state was last followed: only a new size can
// mean a switch (a window opened at the display's size stays a window).
static int followed_width = 0, followed_height = 0;

static void remember_size(SDL_Window *w) { SDL_GetWindowSize(w, &followed_width, &followed_height); }

void varnFollowFullscreen() {
    SDL_Window *w = varnCurrentWindow();
    if (!w) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(w, &width, &height);
    if (width == followed_width && height == followed_height) return;
    followed_width = width, followed_height = height;
    int full = window_is_fullscreen(w);
    if (full == fullscreen) return;
    fullscreen = full;
    SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
}

int varnToggleFullscreen() {
    SDL_Window *w = varnCurrentWindow();
    if (!w) return 0;
    varnFollowFullscreen();
    int full = !fullscreen;
    // Switched by somebody else, the window is full screen while SDL's flag
    // says it is not: SDL would take the switch back as no change at all.
    if (!full && !(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN))
        SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (SDL_SetWindowFullscreen(w, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        varnNotef("cannot switch %s full screen: %s", full ? "to" : "from", SDL_GetError());
        return 0;
    }
    fullscreen = full;
    SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
    return 1;  // the next swap reads the new drawable's size
}

static void read_depth_bits() {
    int bits = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &bits);
    depth_bits = bits;
}

SDL_Window *varnOpenWindow(int full, int width, int height, int colour_bits, int depth,
                           const char *title, int x, int y, VarnWindowProc proc) {
    if (!start_video()) return nullptr;
    set_pixel_format(colour_bits, depth, 0);
    SDL_Window *w = create_window(full, width, height, title, x, y);
    if (!w) return nullptr;
    first_set.window = w;
    first_set.proc = proc;
    SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
    SDL_ShowWindow(w);
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx || SDL_GL_MakeCurrent(w, ctx) != 0) {
        if (ctx) SDL_GL_DeleteContext(ctx);
        SDL_DestroyWindow(w);
        first_set.window = nullptr;
        return nullptr;
    }
    first_set.context = ctx;
    fit_drawable(w, full, width, height);
    remember_size(w);
    read_depth_bits();
    varnPresentStart();
    varnSleep(1000);
    return w;
}

int varnOpenMultisampleWindow(int full, int depth, const char *title, int x, int y, VarnWindowProc proc) {
    varnPresentForget();
    SDL_GL_MakeCurrent(first_set.window, nullptr);
    if (first_set.context) SDL_GL_DeleteContext(first_set.context);
    destroying_window = 1;
    if (first_set.window) SDL_DestroyWindow(first_set.window);
    destroying_window = 0;
    first_set = WindowSet{};

    set_pixel_format(32, depth, 4);
    SDL_Window *w = create_window(full, screen_width, screen_height, title, x, y);
    if (!w) return 0;
    multisample_set.window = w;
    multisample_set.proc = proc;
    SDL_ShowWindow(w);
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    int samples = 0;
    if (ctx) SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    if (!ctx || samples < 1)
        varnFatal("Did not find any suitable pixelformats for multisampling for your POS 3d-card");
    multisample_set.context = ctx;
    if (SDL_GL_MakeCurrent(w, ctx) != 0) return 0;
    fit_drawable(w, full, screen_width, screen_height);
    remember_size(w);
    read_depth_bits();
    varnPresentStart();
    return 1;
}

// Whether SDL's driver `name` can start on the display its variable names.
static int driver_reaches_display(const char *name, const char *variable) {
    const char *display = getenv(variable);
    if (!display || !*display) return 0;
    if (SDL_VideoInit(name) != 0) return 0;
    SDL_VideoQuit();
    return 1;
}

int varnHeadlessVideoDriver() {
    // SDL's own reading: on Windows the C library's copy of the environment
    // misses what SDL_setenv put there (--video chooses the offscreen driver so).
    const char *driver = SDL_getenv("SDL_VIDEODRIVER");
    return driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0);
}

int varnDisplayFound() {
    if (varnDesktopAlwaysThere()) return 1;
    const char *driver = getenv("SDL_VIDEODRIVER");
    if (driver && *driver) return 1;
    switch (choose_driver()) {
        case VIDEO_DRIVER_NO_SEAT:
            varnNotef(
                "the Wayland compositor at %s offers no seat (no keyboard, no pointer), and there is no X "
                "display",
                getenv("WAYLAND_DISPLAY"));
            return 0;
        case VIDEO_DRIVER_WAYLAND:
            if (driver_reaches_display("wayland", "WAYLAND_DISPLAY")) return 1;
            if (!driver_reaches_display("x11", "DISPLAY")) return 0;
            use_driver(VIDEO_DRIVER_X11);
            return 1;
        case VIDEO_DRIVER_X11: return driver_reaches_display("x11", "DISPLAY");
        case VIDEO_DRIVER_AS_SET: break;
    }
    // No compositor answered: Wayland is out of reach, whatever WAYLAND_DISPLAY says.
    return driver_reaches_display("x11", "DISPLAY");
}

void varnSwapBuffers() {
    WindowSet *s = set_in_use();
    varnPresentFrame();
    if (s->window) SDL_GL_SwapWindow(s->window);
    // The frame goes to the rasteriser now. A window's swap flushes by
    // itself; an offscreen surface's does not, and Mesa's software renderer
    // would keep the frames queued until something waits for them (the
    // loader's 151 frames then all at its end, instead of beside its work).
    glFlush();
    varnPresentNext();
    varnNoteSwap(std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count());
}

// Releases the context and destroys the window of one set, where they exist.
static void close_set(WindowSet *s) {
    if (s->context) {
        SDL_GL_MakeCurrent(s->window, nullptr);
        SDL_GL_DeleteContext(s->context);
        s->context = nullptr;
    }
    if (s->window) {
        SDL_DestroyWindow(s->window);
        s->window = nullptr;
    }
}

void varnCloseWindow() {
    varnPresentForget();
    // Both sets, whichever exist: a fatal error between the FSAA request and
    // the multisample window leaves fsaa set while only the first window is open.
    close_set(&multisample_set);
    close_set(&first_set);
    if (!video_started) return;
    SDL_ShowCursor(SDL_ENABLE);
    // Fatal errors end the process with _Exit, which skips SDL's own clean-up.
    quit_video();
}

int varnSetSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval); }

int varnDisplayRefreshRate() {
    SDL_Window *w = set_in_use()->window;
    int display = w ? SDL_GetWindowDisplayIndex(w) : -1;
    SDL_DisplayMode mode = {};
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

void varnSleep(int ms) { SDL_Delay(ms > 0 ? static_cast<Uint32>(ms) : 0); }

int varnPollEvent(SDL_Event *event) { return SDL_PollEvent(event); }

void varnDispatchEvent(const SDL_Event *event) {
    WindowSet *s = set_in_use();
    if (s->proc) s->proc(event);
}

void varnPostQuit() {
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}
