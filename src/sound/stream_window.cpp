// The analysis decoder and its ring of recent mono samples.
#include "sound/stream_window.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstring>

#include "sound/sound_stream.h"

// Serves windows from a ring that holds frames window_lo up to, not including, window_next. A
// request that starts within that span decodes onward from window_next; another one seeks and
// starts an empty span there. Samples are then copied over a zeroed output, so whatever was not
// decoded stays silent.
#define RING_MASK (STREAM_WINDOW_RING - 1)

static int decode_until(SoundStream *s, int64_t frame) {
    while (s->window_next < frame) {
        float **pcm;
        int link;
        long n = ov_read_float(s->window, &pcm, 4096, &link);
        if (n == OV_HOLE) continue;
        if (n <= 0) return 0;
        for (long i = 0; i < n; i++) {
            float v = pcm[0][i];
            if (s->channels > 1) v = 0.5f * (v + pcm[1][i]);
            s->window_ring[(s->window_next + i) & RING_MASK] = v;
        }
        s->window_next += n;
        // The ring has wrapped over its oldest frames: with window_lo 0 and window_next 20000,
        // frames below 3616 are gone.
        if (s->window_next - s->window_lo > STREAM_WINDOW_RING) s->window_lo = s->window_next - STREAM_WINDOW_RING;
    }
    return 1;
}

void varnStreamWindow(SoundStream *s, int64_t end, int count, float *mono) {
    memset(mono, 0, sizeof(float) * static_cast<size_t>(count));
    int64_t start = end - count;
    int64_t a = start < 0 ? 0 : start;
    int64_t b = end > s->total_frames ? s->total_frames : end;
    if (a >= b) return;
    int usable = a >= s->window_lo && a <= s->window_next && b - s->window_next <= STREAM_WINDOW_FORWARD;
    if (!usable) {
        if (ov_pcm_seek(s->window, a) != 0) {
            // Where the decoder stands is unknown now: seek again next time.
            s->window_lo = INT64_MAX;
            s->window_next = 0;
            return;
        }
        s->window_lo = s->window_next = a;
    }
    decode_until(s, b);
    // Decoding can stop early, and slots from window_next on do not hold this window's samples.
    if (b > s->window_next) b = s->window_next;
    for (int64_t f = a; f < b; f++) mono[f - start] = s->window_ring[f & RING_MASK];
}
