// One render of the soundtrack per test process, shared by every test in
// tests/soundtrack (a render takes seconds), plus the measurements the
// tests share: the pulse cloud's music energy from the show's own spectrum
// bands, and a low-band onset detector.
#pragma once

#include <vector>

#include "soundtrack.h"

const Soundtrack& shared_soundtrack();

// data/soundtrack.ogg as the show decodes it (channels 0 when missing).
struct DecodedFile {
  int channels = 0;
  long rate = 0;
  long frames = 0;
  std::vector<float> samples;  // interleaved
};

const DecodedFile& shared_decoded_file();

// Mono mix (mean of both channels) of the shared render.
const std::vector<float>& shared_mono();

// The pulse cloud's music energy as the show computes it at playback frame
// `position` of interleaved stereo: the show's spectrum of the 1024 frames
// ending there, its band sums, then
// clamp01(0.66 (0.5 band0)^3 + 0.33 (0.5 band1)^3).
float pulse_energy_at(const float* stereo, long frames, long position);

// Frames where the energy below ~200 Hz jumps up (kicks, impacts), found
// without reference to the beat grid.
std::vector<long> low_band_onsets(const std::vector<float>& mono);
