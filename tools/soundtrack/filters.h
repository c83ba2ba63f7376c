// Filters used by the voices, the bus effects and the loudness meter.
//
// Svf: a trapezoidal state-variable filter (low, band and high outputs from
// one state); stable for any cutoff below Nyquist, so cutoffs can be swept
// per block without clicks. The setter clamps the cutoff to 20 Hz .. 0.45 fs.
// OnePole: a one-pole low-pass (its complement is the matching high-pass).
// Biquad: direct form I, used where exact textbook responses matter
// (K-weighting of the loudness meter, the tests' zero-phase low-pass).
#pragma once

struct Svf {
    float ic1 = 0.0f, ic2 = 0.0f;  // integrator states
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, k = 1.0f;
};

struct SvfOut {
    float low, band, high;
};

// q is the resonance (0.5 = no peak, 0.707 = Butterworth, higher rings).
void svf_set(Svf &f, float cutoff_hz, float q);

inline SvfOut svf_tick(Svf &f, float v0) {
    float v3 = v0 - f.ic2;
    float v1 = f.a1 * f.ic1 + f.a2 * v3;
    float v2 = f.ic2 + f.a2 * f.ic1 + f.a3 * v3;
    f.ic1 = 2.0f * v1 - f.ic1;
    f.ic2 = 2.0f * v2 - f.ic2;
    return {v2, v1, v0 - f.k * v1 - v2};
}

struct OnePole {
    float z = 0.0f;
    float a = 0.0f;  // share of the new input per sample
};

void onepole_set(OnePole &f, float cutoff_hz);

inline float onepole_lowpass(OnePole &f, float x) {
    f.z += f.a * (x - f.z);
    return f.z;
}

inline float onepole_highpass(OnePole &f, float x) { return x - onepole_lowpass(f, x); }

struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;  // normalised by a0
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Cookbook (RBJ) low-pass at the soundtrack's sample rate.
void biquad_set_lowpass(Biquad &f, double cutoff_hz, double q);

inline double biquad_tick(Biquad &f, double x) {
    double y = f.b0 * x + f.b1 * f.x1 + f.b2 * f.x2 - f.a1 * f.y1 - f.a2 * f.y2;
    f.x2 = f.x1;
    f.x1 = x;
    f.y2 = f.y1;
    f.y1 = y;
    return y;
}
