// The soundtrack's clock: 44,100 Hz stereo, 138 beats per minute, 16 beats
// to a pattern, 40 patterns (278.26 s).
//
// Invariants callers rely on: every event of the arrangement is placed in
// beats and turned into a sample index by beat_sample(), which rounds the
// exact beat position to the nearest sample. Positions never accumulate
// rounding, so beat 640 lands within half a sample of 278.26 s.
#pragma once

#include <cmath>

constexpr int SAMPLE_RATE = 44100;
constexpr double TEMPO_BPM = 138.0;
constexpr int BEATS_PER_PATTERN = 16;
constexpr int TRACK_PATTERNS = 40;
constexpr int TRACK_BEATS = TRACK_PATTERNS * BEATS_PER_PATTERN;
constexpr double SAMPLES_PER_BEAT = SAMPLE_RATE * 60.0 / TEMPO_BPM;  // 19173.91
constexpr double SAMPLES_PER_PATTERN = SAMPLES_PER_BEAT * BEATS_PER_PATTERN;

// Sample frame at which a beat (fractional beats allowed) starts.
inline long beat_sample(double beat) { return std::lround(beat * SAMPLES_PER_BEAT); }

// Sample frame at which a show time in patterns starts.
inline long pattern_sample(double pattern) { return beat_sample(pattern * BEATS_PER_PATTERN); }

// Frames per channel in the whole track: 12,271,304.
inline long track_frames() { return pattern_sample(TRACK_PATTERNS); }

inline long seconds_to_samples(double s) { return std::lround(s * SAMPLE_RATE); }
