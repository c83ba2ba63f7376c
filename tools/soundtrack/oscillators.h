// Sound sources: band-limited saw, sine phase, and the seeded noise source.
//
// Every voice owns its oscillators and its Noise, seeded from the voice's
// start sample and a per-instrument constant, so a voice sounds the same
// whatever else is rendered before it: the whole track is reproducible
// sample for sample.
#pragma once

#include <cmath>
#include <cstdint>

// xorshift32; state must never be 0.
struct Noise {
    uint32_t state;
};

inline Noise noise_seeded(uint32_t seed) {
    // splitmix-style scramble so neighbouring seeds give unrelated streams
    uint32_t z = seed * 0x9E3779B9u + 0x7F4A7C15u;
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    z ^= z >> 16;
    return Noise{z ? z : 0x1234567u};
}

inline uint32_t noise_bits(Noise &n) {
    uint32_t x = n.state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    n.state = x;
    return x;
}

// Uniform in [-1, 1).
inline float noise_next(Noise &n) { return float(int32_t(noise_bits(n))) * (1.0f / 2147483648.0f); }

// Uniform in [0, 1).
inline float noise_unit(Noise &n) { return float(noise_bits(n) >> 8) * (1.0f / 16777216.0f); }

// Correction of a naive saw around its jump (polyBLEP); inc is the phase step.
inline float polyblep(float phase, float inc) {
    if (phase < inc) {
        float t = phase / inc;
        return t + t - t * t - 1.0f;
    }
    if (phase > 1.0f - inc) {
        float t = (phase - 1.0f) / inc;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// Saw in [-1, 1]; phase in [0, 1).
struct Saw {
    float phase = 0.0f;
};

inline float saw_next(Saw &s, float inc) {
    float v = 2.0f * s.phase - 1.0f - polyblep(s.phase, inc);
    s.phase += inc;
    if (s.phase >= 1.0f) s.phase -= 1.0f;
    return v;
}

inline float midi_hz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// Constant-power pan, pan in [-1, 1].
inline float pan_left(float pan) { return std::cos((pan + 1.0f) * float(M_PI) / 4.0f); }
inline float pan_right(float pan) { return std::sin((pan + 1.0f) * float(M_PI) / 4.0f); }
