// Application shell: start-up order, the main loop and shutdown.
//
// Owns the quit counter (incremented by Escape, closing the window, SIGINT or
// SIGTERM, and the end of the soundtrack from the sound thread: hence atomic),
// and the developer overlay switches. Everything else runs on the main thread.
#pragma once

#include <atomic>

extern std::atomic<int> quit_requested;
extern int show_stats;
extern int show_messages;

// Engine start-up: dialog (unless --no-dialog), window and context, render-texture
// sizes, capability checks, framebuffer check.
struct Options;
void varnInit(const Options *options);
void show_init(const Options *options);
void show_frame();
void show_shutdown();
// One event or one frame per iteration until quit_requested is non-zero.
void show_main_loop();
