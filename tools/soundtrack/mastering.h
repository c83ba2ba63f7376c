// Mastering of the finished mix: loudness measurement, gain to the target
// loudness, and a look-ahead peak limiter.
//
// Audio here is interleaved stereo float, full scale = 1.0. After
// master_to_target() no sample exceeds LIMITER_CEILING, and the integrated
// loudness lies within a few tenths of a LU of the target (the limiter takes
// a little back, which the second pass restores).
#pragma once

#include <vector>

// -2 dBFS: a decibel under the -1 dBFS limit, room for the overshoot of
// the lossy encoding (up to about 0.6 dB on the saturated kicks).
constexpr float LIMITER_CEILING = 0.7943f;
constexpr float TARGET_LOUDNESS_LUFS = -14.0f;

// Integrated loudness (K-weighted, 400 ms blocks, absolute and relative
// gates) of interleaved stereo; -70 for silence.
double loudness_lufs(const float *interleaved, long frames);

// Largest absolute sample, in dBFS (-200 for silence).
double peak_dbfs(const float *interleaved, long frames);

// Scales the gain so that, after limiting to LIMITER_CEILING, the loudness
// meets the target. `left`/`right` hold the mix (consumed); the result goes
// to `out` interleaved. Returns the gain applied, in dB.
double master_to_target(std::vector<float> &left, std::vector<float> &right, std::vector<float> &out);

// Look-ahead limiter in place over interleaved stereo: the gain reaches its
// floor before the peak that needs it (3 ms ahead) and recovers within about
// 80 ms.
void limit_peaks(std::vector<float> &interleaved, float ceiling);
