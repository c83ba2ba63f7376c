/*
 * Coefficient setters for the filters whose per-sample ticks are inline in the header; they leave
 * the running state alone, so a filter can be retuned while it sounds.
 */
#include "filters.h"

#include <algorithm>
#include <cmath>

#include "soundtrack_timing.h"

void svf_set(Svf &f, float cutoff_hz, float q) {
    // tan() grows without bound towards half the sample rate, so the clamp keeps g finite and
    // positive.
    float hz = std::clamp(cutoff_hz, 20.0f, 0.45f * SAMPLE_RATE);
    float g = std::tan(float(M_PI) * hz / SAMPLE_RATE);
    f.k = 1.0f / q;
    f.a1 = 1.0f / (1.0f + g * (g + f.k));
    f.a2 = g * f.a1;
    f.a3 = g * f.a2;
}

void onepole_set(OnePole &f, float cutoff_hz) {
    f.a = 1.0f - std::exp(-2.0f * float(M_PI) * cutoff_hz / SAMPLE_RATE);
}

static void biquad_normalise(Biquad &f, double b0, double b1, double b2, double a0, double a1, double a2) {
    f.b0 = b0 / a0;
    f.b1 = b1 / a0;
    f.b2 = b2 / a0;
    f.a1 = a1 / a0;
    f.a2 = a2 / a0;
}

void biquad_set_lowpass(Biquad &f, double cutoff_hz, double q) {
    double w0 = 2.0 * M_PI * cutoff_hz / SAMPLE_RATE;
    double alpha = std::sin(w0) / (2.0 * q);
    double c = std::cos(w0);
    biquad_normalise(f, (1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}
