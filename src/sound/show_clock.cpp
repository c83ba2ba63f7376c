// Show time, seeking and the pause.
#include "sound/show_clock.h"

#include <cmath>

#include "core/timer.h"
#include "platform/event_loop.h"
#include "sound/music_player.h"
#include "sound/sound_stream.h"
#include "sound/stream_clock.h"

float music_tempo = 0.0f;
float paused_at = 0.0f;

// Deliberately not pi: the sine of a whole number of milliseconds times this
// wanders, so the sleep while paused varies between 1 and 201 ms per frame
// (with pi the sine would be nearly 0 and the sleep a constant 100 or 101 ms).
static const double pause_wander = 3.141582653589793;

float varnMsToPatterns(int ms, float tempo) {
    return static_cast<float>(ms / 60000.0 * tempo / 16.0);
}

int varnPatternsToMs(float t, float tempo) {
    if (tempo == 0.0f) return 0;
    return static_cast<int>(static_cast<double>(t) * 16.0 / tempo * 60000.0);
}

float varnGetTime() {
    if (paused_at != 0.0f) {
        // Wall-clock milliseconds: the processor time of a sleeping process
        // hardly moves, and the sleep would stop wandering.
        int64_t c = varnClockMs();
        varnSleep(static_cast<int>(sin(c * pause_wander) * 100 + 101));
        varnSeek(paused_at);
        return paused_at;
    }
    if (!music_stream) return 0.0f;
    varnMusicCheck();
    return varnMsToPatterns(varnStreamGetTime(music_stream), music_tempo);
}

void varnSeek(float t) { varnSeekMs(varnPatternsToMs(t, music_tempo)); }

void varnSeekMs(int ms) {
    if (music_stream) varnStreamSetTime(music_stream, ms);
}

void varnTogglePause() {
    if (paused_at != 0.0f) paused_at = 0.0f;
    else paused_at = varnGetTime();
}
