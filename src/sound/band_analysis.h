// Spectrum analysis: 512 bins of the music at the playback position, and the
// four band sums the scenes follow.
//
// The spectrum is computed from the decoded file, not from what the device
// last consumed: the 1024 samples ending at the position, mixed to mono,
// Hann-windowed, through a real FFT, each bin's magnitude scaled so that a
// full-scale sine gives 1.0 in its bin and clamped to 0..1. The same position
// therefore always gives the same spectrum, which keeps captured renders
// reproducible.
//
// `music_bands` is zero before the first analysis and after varnAnalyseReset;
// varnAnalyse overwrites it, with no smoothing over time.
#pragma once

#include <cstdint>

#define SPECTRUM_WINDOW 1024
#define SPECTRUM_BINS 512

extern float music_bands[4];

// The spectrum of the SPECTRUM_WINDOW frames of `pcm` (interleaved floats,
// `frames` frames of `channels` channels) that end just before frame
// `position`; frames outside 0 .. frames-1 count as silence. Pure: any thread.
void varnSpectrumAt(const float *pcm, int64_t frames, int channels, int64_t position,
                    float bins[SPECTRUM_BINS]);
// Band sums in single precision: bins 0-15, 16-63, 64-127, 128-511.
void varnSpectrumBands(const float bins[SPECTRUM_BINS], float bands[4]);

// Sets `music_bands` to zero.
void varnAnalyseReset();
// Recomputes `music_bands` for the music's current position (zero without music).
void varnAnalyse();
