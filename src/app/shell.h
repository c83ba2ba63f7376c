// Application shell: start-up order, the main loop and shutdown.
//
// Owns the quit counter (incremented by Escape, closing the window, SIGINT or
// SIGTERM, and the end of the soundtrack from the sound thread: hence atomic),
// the loading flag, the developer overlay switches and the render-texture
// sizes. Everything else runs on the main thread.
#pragma once

#include <atomic>

// The window title and every message-box caption.
#define SHOW_TITLE "\"Quarrymoth\" - Tarnfest 2005 Invitation by Ozl & Prunkel."
// The same without the final full stop: the multisample window's title.
#define SHOW_TITLE_SHORT "\"Quarrymoth\" - Tarnfest 2005 Invitation by Ozl & Prunkel"

extern std::atomic<int> quit_requested;
extern int loading_done;
extern int show_stats;
extern int show_messages;
extern int rt_tex_width, rt_tex_height;

// Engine start-up: dialog (unless --no-dialog), window and context, render-texture
// sizes, capability checks, framebuffer check.
struct Options;
void varnInit(const Options *options);
void show_init(const Options *options);
void show_frame();
void show_shutdown();
// One event or one frame per iteration until quit_requested is non-zero.
void show_main_loop();
