// Platform layer: SDL's video, started on the screen the show goes on.
//
// SDL_VIDEODRIVER, when set, is the user's choice and stands, whatever it
// finds. Otherwise the rule of platform/video_driver.h picks Wayland or X11
// before SDL's video first starts, and hands it to SDL as its driver hint.
// On Wayland the window is sized in the output's own pixels (SDL's display
// scaling, where the compositor has the viewporter and xdg-output), so that
// a scaled output, fractional scales too, gets the show's exact pixels.
#pragma once

// 1 when the window has a screen to go on: SDL_VIDEODRIVER is set, or the
// chosen driver reaches its display (X11 standing in when SDL's Wayland start
// fails). Without one SDL would fall back to its offscreen driver and play
// the show where nobody sees it. A compositor without a seat is shown on all
// the same, with a line on stderr that keys will not work there. Call before
// any window opens; nothing is left initialised but the choice. On Windows
// the desktop is always there.
int varnDisplayFound();
// 1 where the system's own desktop is always there to open windows on
// (Windows); 0 where a display has to be found (X11, Wayland). In
// unix/display_found.cpp and win32/display_found.cpp.
int varnDesktopAlwaysThere();
// The current mode of the primary display in pixels (its size in points
// times its pixel density): 1 with its size, 0 when SDL cannot start its
// video or tell the mode. Asked before any window opens, SDL's video is
// started for the question as the window starts it and shut down again.
int varnDesktopSize(int *width, int *height);
// 1 when SDL's video driver is the offscreen or the dummy one (chosen by
// SDL_VIDEODRIVER or by --video): a window nobody sees, so nothing may wait
// for an answer on screen.
int varnHeadlessVideoDriver();
// Chooses SDL's offscreen video driver (--video: no window on any screen).
void varnUseOffscreenVideo();
// 1 while SDL's video runs on its Wayland driver.
int varnVideoOnWayland();

// After SDL's video started: a display that goes away under the show (the X
// server or the compositor ended) ends the program with one line on stderr
// and the fatal exit code, never a hang. In unix/display_watch.cpp and
// win32/display_watch.cpp.
void varnWatchDisplay();
// Ends the program that way when the Wayland compositor SDL's video is
// connected to has gone away; returns otherwise.
void varnEndIfDisplayLost();

// Starts SDL's video and events once, with the show's hints; 0 when SDL
// cannot. varnStopVideo shuts them down (safe when not started).
int varnStartVideo();
void varnStopVideo();
