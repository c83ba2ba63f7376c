// The sound server's stream on Windows: not built yet; SDL's output plays.
#include <cstdio>

#include "sound/sound_output.h"

static int server_open(int, int64_t, SoundPull, unsigned, int, char *why, size_t why_size) {
    snprintf(why, why_size, "no stream of our own on this system");
    return 0;
}
static void server_close() {}
static int server_playing() { return 0; }
static int server_ready() { return 0; }
static int server_heard(double *, int64_t *) { return 0; }

const SoundOutputKind sound_server_output = {
    "server", server_open, server_close, server_close, server_playing, server_ready, server_heard,
};
