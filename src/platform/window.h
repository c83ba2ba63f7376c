// Platform layer: the show window and its OpenGL context, over SDL2.
//
// The first window always exists; with FSAA a second, multisampled window
// replaces it (the first is destroyed with `destroying_window` set, so that
// destroying it does not quit). Windowed, the drawable opens at exactly the
// chosen size at the desktop's top-left with the cursor visible; full screen
// covers the desktop as it is, without changing the display's mode, and hides
// the cursor. Either way the window may take any size (dragged, toggled to or
// from full screen, high DPI): the show keeps rendering at screen_width x
// screen_height and the swap scales its picture onto the drawable
// (platform/present.h). varnCloseWindow releases every context and window
// that exists (the first window too when FSAA was asked for but the
// multisample window was never made), shows the cursor and shuts SDL's video
// down; it is safe at any time, also twice. No display mode is ever changed,
// so none needs restoring, however the program ends.
#pragma once

union SDL_Event;
struct SDL_Window;

// The window title and every message-box caption.
#define SHOW_TITLE "\"Quarrymoth\" - Tarnfest 2005 Invitation by Ozl & Prunkel."
// The same without the final full stop: the multisample window's title.
#define SHOW_TITLE_SHORT "\"Quarrymoth\" - Tarnfest 2005 Invitation by Ozl & Prunkel"

// The window procedure: receives every event polled by the main loop.
typedef void (*VarnWindowProc)(const SDL_Event *event);

extern int depth_bits;         // depth bits of the pixel format in use
extern int destroying_window;  // 1 while the first window is destroyed for FSAA

// Window and double-buffered compatibility GL context; null on failure (the
// caller reports "Init failed!"). Sleeps one second once the context is current.
SDL_Window *varnOpenWindow(int fullscreen, int width, int height, int colour_bits, int depth,
                           const char *title, int x, int y, VarnWindowProc proc);
// Replaces the first window with a 4-sample one of size screen_width x
// screen_height; 1 on success, 0 on failure ("Multisample init failed!").
int varnOpenMultisampleWindow(int fullscreen, int depth, const char *title, int x, int y,
                              VarnWindowProc proc);
// Presents the frame (scaled onto the drawable where its size differs) and
// flushes the GL command stream.
void varnSwapBuffers();
void varnCloseWindow();

// 1 when the window has a screen to go on: SDL_VIDEODRIVER is set (the user's
// choice stands, whatever it finds), or the driver chosen by the rule of
// platform/video_driver.h (Wayland where the compositor offers a seat,
// xdg-shell and decorations, else X11) reaches its display, X11 standing in
// when SDL's Wayland start fails. Without one SDL would fall back to its
// offscreen driver and play the show where nobody sees it; a compositor
// without a seat and no X display gives a line on stderr saying so. Call
// before any window opens; nothing is left initialised but the choice. On
// Windows the desktop is always there.
int varnDisplayFound();
// 1 where the system's own desktop is always there to open windows on
// (Windows); 0 where a display has to be found (X11, Wayland). In
// unix/display_found.cpp and win32/display_found.cpp.
int varnDesktopAlwaysThere();
// The current display mode of the first display in pixels: 1 with its size, 0
// when SDL cannot start its video or tell the mode. On native Wayland the
// size is the one the compositor gives for its first output's mode (SDL
// tells a scaled output's size in logical points). Asked before any window opens,
// SDL's video is started for the question as the window starts it and shut
// down again. Under the offscreen and dummy drivers the size is the one they
// report (SDL 2 says 1024x768).
int varnDesktopSize(int *width, int *height);
// 1 when SDL_VIDEODRIVER asks for the offscreen or the dummy driver: a window
// nobody sees, so nothing may wait for an answer on screen.
int varnHeadlessVideoDriver();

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
void varnSleep(int ms);
// Polls at most one event; 1 if one was taken.
int varnPollEvent(SDL_Event *event);
// Hands an event to the window procedure of the window in use.
void varnDispatchEvent(const SDL_Event *event);
// Asks the main loop to quit the way closing the window does.
void varnPostQuit();
