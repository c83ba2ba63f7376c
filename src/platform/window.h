// Platform layer: the show window and its OpenGL context, over SDL 3.
//
// The first window always exists; with FSAA a second, multisampled window
// replaces it (a pixel format is the window's for good). Windowed, the
// drawable opens at exactly the chosen size in pixels at the desktop's
// top-left with the cursor visible; full screen covers the desktop as it is,
// without changing the display's mode, and hides the cursor. Either way the
// window may take any size (dragged, toggled to or from full screen, high
// DPI): the show keeps rendering at screen_width x screen_height and the swap
// scales its picture onto the drawable (platform/present.h).
// varnCloseWindow releases every context and window that exists, shows the
// cursor and shuts SDL's video down; it is safe at any time, also twice. No
// display mode is ever changed, so none needs restoring, however the program
// ends.
#pragma once

union SDL_Event;
struct SDL_Window;

// The window title and every message-box caption.
#define SHOW_TITLE "\"Quarrymoth\" - Tarnfest 2005 Invitation by Ozl & Prunkel."
// The same without the final full stop: the multisample window's title.
#define SHOW_TITLE_SHORT "\"Quarrymoth\" - Tarnfest 2005 Invitation by Ozl & Prunkel"

// The window procedure: receives every event the main loop polls
// (platform/event_loop.h).
typedef void (*VarnWindowProc)(const SDL_Event *event);

extern int depth_bits;  // depth bits of the pixel format in use

// Window and double-buffered compatibility GL context; null on failure (the
// caller reports "Init failed!"). Sleeps one second once the context is current.
SDL_Window *varnOpenWindow(int fullscreen, int width, int height, int colour_bits, int depth,
                           const char *title, int x, int y, VarnWindowProc proc);
// Replaces the first window with a 4-sample one of size screen_width x
// screen_height. Where the driver has no multisampled pixel format, says so
// in one line and opens a plain window again: the picture without FSAA, and
// `fsaa` cleared. 1 on success, 0 when no window could be opened
// ("Multisample init failed!").
int varnOpenMultisampleWindow(int fullscreen, int depth, const char *title, int x, int y,
                              VarnWindowProc proc);
void varnCloseWindow();
// Counts the GL contexts made: a new value means a new context (and window)
// whose GL objects are new too.
unsigned varnContextSerial();
// 1 when a compositor could show the window's alpha: its framebuffer has an
// alpha channel and the surface is not presented as opaque (SDL asks EGL for
// that where EGL_EXT_present_opaque is offered; X11 windows are opaque).
int varnWindowShowsAlpha();
// The rule of it: alpha bits in the framebuffer, on SDL's Wayland driver,
// whose EGL display's extension list lacks EGL_EXT_present_opaque (null:
// no list could be read).
int varnSurfaceShowsAlpha(int alpha_bits, int on_wayland, const char *egl_extensions);
// Shows the frame drawn on the back buffer.
void varnSwapWindow();

// Reads the drawable's size of the window in use into window_width x
// window_height; the swap does, before it binds the next frame's surface.
void varnRefreshDrawableSize();
// Full screen on the desktop as it is, or back to the window as it was, from
// the state the window is in now; updates `fullscreen` and the cursor. 0
// (with a line on stderr) when the system refuses.
int varnToggleFullscreen();
// Sets `fullscreen` (and the cursor) to the window's state, also when the
// window manager or the compositor switched it: called on window events.
void varnFollowFullscreen();
// Gives a window its drawable of the asked pixels back where a compositor at
// a fractional scale rounded it through its points (platform/window_fit.h):
// called when the drawable's size changes.
void varnFollowDrawableSize();

// The window in use (the multisample one once it exists), or null.
SDL_Window *varnCurrentWindow();
// The window procedure of the window in use (the multisample window takes over
// the first window's).
VarnWindowProc varnCurrentWindowProc();
// 0 on success, -1 when the driver refuses the interval.
int varnSetSwapInterval(int interval);
// Refreshes per second of the display the window is on; 0 when the system
// does not tell (or there is no window).
int varnDisplayRefreshRate();
