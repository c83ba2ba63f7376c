// Platform layer over SDL 3: the window, its GL context, full screen, events.
#include "platform/window.h"

#include <SDL3/SDL.h>

#include <cmath>
#include <cstring>

#include "core/fatal.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "platform/video.h"
#include "platform/window_fit.h"

int depth_bits = 0;

// One set of handles per window: the first, and the multisample one that
// replaces it.
struct WindowSet {
    SDL_Window *window;
    SDL_GLContext context;
    VarnWindowProc proc;
    int want_width, want_height;  // the drawable's pixels asked for, windowed
    int fitted;                   // 1 once the window was fitted windowed
};
static WindowSet first_set, multisample_set;
static unsigned context_serial = 0;
static int shows_alpha = 0;

// The multisample set once its window exists, else the first: between the
// FSAA request and the multisample window, fsaa is set while only the first
// window (and its window procedure) exists.
static WindowSet *set_in_use() { return multisample_set.window ? &multisample_set : &first_set; }

SDL_Window *varnCurrentWindow() { return set_in_use()->window; }

VarnWindowProc varnCurrentWindowProc() { return set_in_use()->proc; }

unsigned varnContextSerial() { return context_serial; }

int varnWindowShowsAlpha() { return shows_alpha; }

// Starting SDL's video stands in for registering the window class.
static int start_video() {
    if (varnStartVideo()) return 1;
    varnWarn("RegisterClass failed, you suck");
    return 0;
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

// Hidden is a blank cursor made the current one, beside SDL's hiding: SDL
// hides the cursor only while it counts the pointer in one of its windows
// and shows the system's arrow otherwise, and on X11 (XWayland, after the
// dialog) it may not hear the pointer come in: the arrow stayed over the
// full-screen show. The blank one is SDL's until its video stops.
static SDL_Cursor *blank_cursor = nullptr;

static void show_cursor(int show) {
    if (show) {
        SDL_ShowCursor();
        SDL_SetCursor(SDL_GetDefaultCursor());
        return;
    }
    SDL_HideCursor();  // the arrow, where SDL counts the pointer out: set before the blank one
    if (!blank_cursor) {
        SDL_Surface *clear = SDL_CreateSurface(1, 1, SDL_PIXELFORMAT_ARGB8888);
        if (clear && SDL_ClearSurface(clear, 0, 0, 0, 0)) blank_cursor = SDL_CreateColorCursor(clear, 0, 0);
        SDL_DestroySurface(clear);
    }
    if (blank_cursor) SDL_SetCursor(blank_cursor);
}

// The window itself: full screen on the desktop as it is (no mode is set, so
// none changes), or a plain window at (x, y) of width x height; resizable
// either way (full screen toggles back to a window), with drawables in full
// pixels. Null with SDL's reason kept when SDL cannot make it.
static SDL_Window *create_window(int full, int width, int height, const char *title, int x, int y) {
    SDL_WindowFlags flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY;
    if (full) flags |= SDL_WINDOW_FULLSCREEN;
    SDL_PropertiesID props = SDL_CreateProperties();
    SDL_SetStringProperty(props, SDL_PROP_WINDOW_CREATE_TITLE_STRING, title);
    SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_X_NUMBER, x);
    SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_Y_NUMBER, y);
    SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_WIDTH_NUMBER, width);
    SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_HEIGHT_NUMBER, height);
    SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_FLAGS_NUMBER, (Sint64)flags);
    SDL_Window *w = SDL_CreateWindowWithProperties(props);
    SDL_DestroyProperties(props);
    return w;
}

// Asks the window of set s for the size that gives its drawable the show's
// pixels (platform/window_fit.h), where it is windowed and needs another.
// The first time it is windowed, it still has the size it was made at, in
// SDL's units.
static void fit_drawable(WindowSet *s) {
    SDL_Window *w = s->window;
    if (!w || (SDL_GetWindowFlags(w) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) return;
    int just_made = !s->fitted;
    s->fitted = 1;
    int dw = 0, dh = 0, ww = 0, wh = 0;
    SDL_GetWindowSizeInPixels(w, &dw, &dh);
    SDL_GetWindowSize(w, &ww, &wh);
    WindowFit fit = varnFitWindow(s->want_width, s->want_height, dw, dh, SDL_GetWindowPixelDensity(w),
                                  SDL_GetWindowDisplayScale(w), just_made);
    if (!fit.resize || (fit.width == ww && fit.height == wh)) return;
    SDL_SetWindowSize(w, fit.width, fit.height);
    SDL_SyncWindow(w);
}

void varnFollowDrawableSize() { fit_drawable(set_in_use()); }

void varnRefreshDrawableSize() {
    SDL_Window *w = set_in_use()->window;
    if (!w) return;
    SDL_GetWindowSizeInPixels(w, &window_width, &window_height);
}

void varnFollowFullscreen() {
    SDL_Window *w = varnCurrentWindow();
    if (!w) return;
    int full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0;
    if (full == fullscreen) return;
    fullscreen = full;
    show_cursor(!full);
}

int varnToggleFullscreen() {
    SDL_Window *w = varnCurrentWindow();
    if (!w) return 0;
    varnFollowFullscreen();
    int full = !fullscreen;
    if (!SDL_SetWindowFullscreen(w, full)) {
        varnNotef("cannot switch %s full screen: %s", full ? "to" : "from", SDL_GetError());
        return 0;
    }
    fullscreen = full;
    show_cursor(!full);
    return 1;  // the next swap reads the new drawable's size
}

// What the new context has: its depth bits, and whether a compositor could
// show its alpha (only SDL's Wayland surfaces without EGL's opaque
// presentation can).
static void read_pixel_format() {
    int bits = 0, alpha = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &bits);
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alpha);
    depth_bits = bits;
    int wayland = varnVideoOnWayland();
    const char *list = nullptr;
    if (alpha > 0 && wayland) {
        typedef const char *(*QueryString)(void *display, int name);
        QueryString query = reinterpret_cast<QueryString>(SDL_EGL_GetProcAddress("eglQueryString"));
        SDL_EGLDisplay display = SDL_EGL_GetCurrentDisplay();
        const int egl_extensions = 0x3055;  // EGL_EXTENSIONS
        list = query && display ? query(display, egl_extensions) : nullptr;
    }
    shows_alpha = varnSurfaceShowsAlpha(alpha, wayland, list);
}

int varnSurfaceShowsAlpha(int alpha_bits, int on_wayland, const char *egl_extensions) {
    if (alpha_bits <= 0 || !on_wayland) return 0;
    if (!egl_extensions) return 1;
    // One whole token of the space-separated list.
    const char *name = "EGL_EXT_present_opaque";
    size_t len = strlen(name);
    for (const char *p = strstr(egl_extensions, name); p; p = strstr(p + 1, name))
        if ((p == egl_extensions || p[-1] == ' ') && (p[len] == ' ' || p[len] == 0)) return 0;
    return 1;
}

// A context made current on window w of set s; 0 (with nothing left of it)
// when the driver refuses.
static int attach_context(WindowSet *s, SDL_Window *w) {
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) return 0;
    if (!SDL_GL_MakeCurrent(w, ctx)) {
        SDL_GL_DestroyContext(ctx);
        return 0;
    }
    s->context = ctx;
    context_serial++;
    read_pixel_format();
    return 1;
}

// Releases the context and destroys the window of one set, where they exist.
// The window is hidden and the display's answers read before it goes: a
// pointer entering it that a compositor sent before it saw the window hidden
// is then taken while the window exists, and destroying it drops that focus.
// Read inside the destroying (SDL's Wayland driver reads the display there),
// it would leave SDL's mouse holding the freed window, which SDL's cursor
// code reads when the video shuts down.
static void close_set(WindowSet *s) {
    if (s->context) {
        SDL_GL_MakeCurrent(s->window, nullptr);
        SDL_GL_DestroyContext(s->context);
    }
    if (s->window) {
        SDL_HideWindow(s->window);
        SDL_SyncWindow(s->window);
        SDL_DestroyWindow(s->window);
    }
    *s = WindowSet{};
}

// Opens set s: the window and its context, current. 0 on failure, with the
// window's failure said in the show's words unless `quiet`.
static int open_set(WindowSet *s, int full, int width, int height, const char *title, int x, int y,
                    VarnWindowProc proc, int quiet) {
    SDL_Window *w = create_window(full, width, height, title, x, y);
    if (!w) {
        if (!quiet) varnWarn("CreateWindow failed, you suck");
        return 0;
    }
    s->window = w;
    s->proc = proc;
    s->want_width = width;
    s->want_height = height;
    show_cursor(!full);
    if (!attach_context(s, w)) {
        close_set(s);
        return 0;
    }
    // The drawable opens at the show's size in pixels: where the desktop
    // counts pixels in larger points (high DPI), the window is made smaller
    // in points to match.
    SDL_SyncWindow(w);
    fit_drawable(s);
    return 1;
}

SDL_Window *varnOpenWindow(int full, int width, int height, int colour_bits, int depth, const char *title, int x,
                           int y, VarnWindowProc proc) {
    if (!start_video()) return nullptr;
    set_pixel_format(colour_bits, depth, 0);
    if (!open_set(&first_set, full, width, height, title, x, y, proc, 0)) return nullptr;
    SDL_Delay(1000);
    return first_set.window;
}

int varnOpenMultisampleWindow(int full, int depth, const char *title, int x, int y, VarnWindowProc proc) {
    close_set(&first_set);
    set_pixel_format(32, depth, 4);
    SDL_ClearError();
    int samples = 0;
    if (open_set(&multisample_set, full, screen_width, screen_height, title, x, y, proc, 1)) {
        SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
        if (samples >= 1) return 1;
        close_set(&multisample_set);
    }
    // Mesa's software GLX, for one, has no multisampled pixel format at all.
    varnNotef("the driver has no multisampled pixel format (%s); showing the picture without FSAA",
              *SDL_GetError() ? SDL_GetError() : "none with samples");
    fsaa = 0;
    set_pixel_format(32, depth, 0);
    return open_set(&multisample_set, full, screen_width, screen_height, title, x, y, proc, 0);
}

void varnSwapWindow() {
    SDL_Window *w = set_in_use()->window;
    if (w) SDL_GL_SwapWindow(w);
}

void varnCloseWindow() {
    // Both sets, whichever exist: a fatal error between the FSAA request and
    // the multisample window leaves fsaa set while only the first window is open.
    close_set(&multisample_set);
    close_set(&first_set);
    context_serial++;
    if (blank_cursor) SDL_DestroyCursor(blank_cursor);
    blank_cursor = nullptr;
    // Fatal errors end the process with _Exit, which skips SDL's own clean-up.
    varnStopVideo();
}

int varnSetSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) ? 0 : -1; }

int varnDisplayRefreshRate() {
    SDL_Window *w = set_in_use()->window;
    SDL_DisplayID display = w ? SDL_GetDisplayForWindow(w) : 0;
    const SDL_DisplayMode *mode = display ? SDL_GetCurrentDisplayMode(display) : nullptr;
    return mode && mode->refresh_rate > 0 ? (int)lroundf(mode->refresh_rate) : 0;
}
