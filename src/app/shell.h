// Application shell: the quit counter and the developer overlay switches.
//
// `quit_requested` is incremented (never set) by Escape, closing the window,
// SIGINT or SIGTERM, and the end of the soundtrack: show_music_end, which the
// start-up hands to the soundtrack player, runs on the audio thread, hence the
// atomic counter. The main loop ends once it is non-zero. Everything else
// runs on the main thread.
#pragma once

#include <atomic>

struct SoundStream;

extern std::atomic<int> quit_requested;
extern int show_stats;     // statistics overlay; 0, no key or setting changes it
extern int show_messages;  // message overlay; 0, no key or setting changes it

// The end of the soundtrack (the player's music_end_callback): increments
// quit_requested. Always returns 1.
signed char show_music_end(SoundStream *stream, void *data, int length, void *user);
