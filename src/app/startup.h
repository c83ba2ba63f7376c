// Start-up order, the main loop, one frame and shutdown.
//
// varnInit is the engine part of start-up: without a reachable display (and
// no SDL_VIDEODRIVER chosen) one line on stderr and exit VARN_EXIT_FATAL;
// then the desktop's size (for --mode desktop and the dialog), the settings
// dialog (unless
// --no-dialog; its Exit ends the process with 0; its Run's choices become the
// saved settings), the window and GL context
// ("Init failed!" when they cannot be made), the capability checks (which
// may re-create the window with multisampling), the settings file written
// when the dialog or the swap-control box changed it, the render target by the
// rule of gfx/render_target.h (with --stats, one line on stderr with the
// render size, the render target and the window's drawable in pixels) and
// the framebuffer check. show_init
// then loads (printing "precalc in <s>s" on stderr with --timers), shows one
// black frame, waits two seconds, sets loading_done and
// starts the soundtrack (at --start's pattern), handing it show_music_end for
// its end. An offline render (--video, --capture) is checked before the
// window opens, skips the wait, keeps the music silent and quits after its
// last frame, and shows no message box; show_shutdown then lets the video
// encoder finish the file.
// Fatal conditions end the process through varnFatal. Main thread only.
#pragma once

struct Options;

void varnInit(const Options *options);
void show_init(const Options *options);
// The timeline, the developer overlays when switched on, the buffer swap
// (with --stats, a line on stderr each time the drawable's size changes) and
// the end-of-frame GL error check.
void show_frame();
// Saves the settings when the volume keys changed them, finishes the video
// file if one is being made, closes the soundtrack, then the window.
void show_shutdown();
// One event or one frame per iteration until quit_requested is non-zero.
void show_main_loop();
