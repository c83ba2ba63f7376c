// Fuzz target: an Ogg Vorbis file image through the sound stream, the way
// the soundtrack player uses it: the page check and the opener
// (varnStreamOpen), then playback decoding in the mix (varnSoundMix on a
// manual device: the first second and a half, a seek to the middle, a seek
// past the end), and the analysis window's own decoder at a few positions.
//
// Input: the whole file image. Its length's lowest bit picks a looping or a
// one-shot stream, so a mutation tries both.
//
// Refusal of a bad image (an error code) is a handled outcome. Findings are
// crashes, sanitizer reports, leaks, hangs (-timeout), allocations over
// -malloc_limit_mb, an error code outside the layer's set, and non-finite
// samples in the mix.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "sound/sound_device.h"
#include "sound/sound_stream.h"
#include "sound/stream_window.h"

namespace {

// The mixes after the open: 64 buffers of 1024 frames, 1.5 s at 44100 Hz.
const int play_buffers = 64;
const int buffer_frames = 1024;
float out[2 * buffer_frames];
float mono[8192];

void check_samples(const float *samples, int count, const char *where) {
    for (int i = 0; i < count; i++)
        if (!std::isfinite(samples[i])) {
            fprintf(stdout, "non-finite sample %d in %s\n", i, where);
            abort();
        }
}

void mix(SoundStream *stream, int buffers) {
    for (int i = 0; i < buffers; i++) {
        varnSoundMix(out, buffer_frames);
        check_samples(out, 2 * buffer_frames, "the mix");
        varnStreamNotifyEnd(stream);
    }
}

void window_at(SoundStream *stream, int64_t end) {
    varnStreamWindow(stream, end, 2048, mono);
    check_samples(mono, 2048, "the analysis window");
}

signed char on_end(SoundStream *, void *, int, void *) { return 1; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    if (!varnSoundInit(SOUND_RATE, SOUND_OUTPUT_MANUAL)) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SoundStream *stream = varnStreamOpen(data, size, size & 1 ? SOUND_STREAM_LOOP : SOUND_STREAM_ONCE);
    if (!stream) {
        const int code = varnSoundGetError();
        if (code != SOUND_ERR_FILE_FORMAT && code != SOUND_ERR_FILE_BAD && code != SOUND_ERR_FILE_VERSION &&
            code != SOUND_ERR_MEMORY) {
            fprintf(stdout, "refused with error code %d\n", code);
            abort();
        }
        return 0;
    }
    varnStreamSetEndCallback(stream, on_end, nullptr);
    if (varnStreamPlay(stream, 0) < 0) abort();
    mix(stream, play_buffers);
    const int64_t total = stream->total_frames;
    window_at(stream, 0);
    window_at(stream, total / 2);
    window_at(stream, total + 4096);
    varnStreamSetFrame(stream, total / 2);
    mix(stream, 4);
    varnStreamSetFrame(stream, total + 1);
    mix(stream, 4);
    varnStreamClose(stream);
    return 0;
}
