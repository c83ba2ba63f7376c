// One render of the soundtrack per test process, shared by every test in
// tests/soundtrack (a render takes seconds), plus the measurements the
// tests share: the show's 512-bin spectrum, the pulse cloud's music energy
// and a low-band onset detector.
#pragma once

#include <vector>

#include "soundtrack.h"

const Soundtrack& shared_soundtrack();

// Mono mix (mean of both channels) of the shared render.
const std::vector<float>& shared_mono();

// 512 spectrum bins of the 1024 mono samples ending at frame `end`: Hann
// window, magnitudes scaled so that a full-scale sine centred on a bin reads
// 1.0 there, each bin clamped to 0..1.
void spectrum_bins(const std::vector<float>& mono, long end, float bins[512]);

// The pulse cloud's music energy from a spectrum:
// clamp01(0.66 (0.5 band0)^3 + 0.33 (0.5 band1)^3), band0 = bins 0-15,
// band1 = bins 16-63.
float pulse_energy(const float bins[512]);

// Frames where the energy below ~200 Hz jumps up (kicks, impacts), found
// without reference to the beat grid.
std::vector<long> low_band_onsets(const std::vector<float>& mono);
