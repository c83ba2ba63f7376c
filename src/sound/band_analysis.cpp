// FFT of the analysis window, and the band sums.
#include "sound/band_analysis.h"

#include <kiss_fftr.h>

#include <cmath>

#include "core/vecmath.h"
#include "sound/music_player.h"
#include "sound/sound_stream.h"
#include "sound/stream_clock.h"
#include "sound/stream_window.h"

float music_bands[4];

// Periodic Hann window: its mean is exactly 0.5, so a full-scale sine on a
// bin gives a magnitude of 0.5 * N/2 = N/4 there.
struct HannTable {
    float w[SPECTRUM_WINDOW];
    HannTable() {
        for (int i = 0; i < SPECTRUM_WINDOW; i++)
            w[i] = static_cast<float>(0.5 - 0.5 * cos(2.0 * VARN_PI * i / SPECTRUM_WINDOW));
    }
};

static const float magnitude_scale = 4.0f / SPECTRUM_WINDOW;

void varnSpectrumAt(const float *pcm, int64_t frames, int channels, int64_t position,
                    float bins[SPECTRUM_BINS]) {
    static const HannTable hann;
    // kiss_fftr keeps scratch space in its configuration: one per thread.
    static thread_local kiss_fftr_cfg fft = kiss_fftr_alloc(SPECTRUM_WINDOW, 0, nullptr, nullptr);
    float in[SPECTRUM_WINDOW];
    kiss_fft_cpx out[SPECTRUM_WINDOW / 2 + 1];
    int64_t start = position - SPECTRUM_WINDOW;
    for (int i = 0; i < SPECTRUM_WINDOW; i++) {
        int64_t f = start + i;
        float v = 0.0f;
        if (f >= 0 && f < frames) {
            const float *frame = pcm + f * channels;
            for (int c = 0; c < channels; c++) v += frame[c];
            v /= static_cast<float>(channels);
        }
        in[i] = v * hann.w[i];
    }
    kiss_fftr(fft, in, out);
    for (int k = 0; k < SPECTRUM_BINS; k++) {
        float m = sqrtf(out[k].r * out[k].r + out[k].i * out[k].i) * magnitude_scale;
        bins[k] = m < 1.0f ? m : 1.0f;
    }
}

void varnSpectrumBands(const float bins[SPECTRUM_BINS], float bands[4]) {
    static const int first_bin[5] = {0, 16, 64, 128, SPECTRUM_BINS};
    for (int b = 0; b < 4; b++) {
        bands[b] = 0.0f;
        for (int k = first_bin[b]; k < first_bin[b + 1]; k++) bands[b] += bins[k];
    }
}

void varnAnalyseReset() {
    for (float &band : music_bands) band = 0.0f;
}

void varnAnalyse() {
    if (!music_stream) {
        varnAnalyseReset();
        return;
    }
    // Where the clock last said the music is (or where a seek put it), not a
    // fresh reading: the spectrum belongs to the frame's show time, and a
    // render stepped by varnSeekMs analyses exactly the positions it asks for.
    int64_t position = varnStreamGetReportedFrame(music_stream);
    float window[SPECTRUM_WINDOW];
    float bins[SPECTRUM_BINS];
    varnStreamWindow(music_stream, position, SPECTRUM_WINDOW, window);
    varnSpectrumAt(window, SPECTRUM_WINDOW, 1, SPECTRUM_WINDOW, bins);
    varnSpectrumBands(bins, music_bands);
}
