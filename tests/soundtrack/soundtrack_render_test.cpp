// The rendered soundtrack and the encoded file: length, level, loudness,
// silence at the end, reproducibility.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "mastering.h"
#include "shared_render.h"
#include "show/frame_plan.h"
#include "soundtrack_timing.h"

namespace {

// The length the show plans with (and gives in --help and the manual page):
// 40 patterns of 16 beats at 138 BPM.
constexpr double TRACK_SECONDS = SHOW_SOUNDTRACK_END * 16 * 60.0 / SHOW_TEMPO;

// Each test below runs in a process of its own under CTest and a render
// takes seconds, so the checks of one render share a test.
TEST(SoundtrackRender, FortyPatternsMasteredSilentAtTheEnd) {
  const Soundtrack& t = shared_soundtrack();
  ASSERT_EQ(t.samples.size(), size_t(2 * t.frames));
  EXPECT_NEAR(double(t.frames) / 44100.0, TRACK_SECONDS, 0.05);

  for (float s : t.samples) ASSERT_TRUE(std::isfinite(s));
  double peak = peak_dbfs(t.samples.data(), t.frames);
  EXPECT_LE(peak, -1.0);
  EXPECT_GT(peak, -3.0) << "the limiter should be working near its ceiling";

  double lufs = loudness_lufs(t.samples.data(), t.frames);
  EXPECT_NEAR(lufs, -14.0, 1.0);

  // The end card fades out by 39.5; the last half pattern is silence.
  float tail = 0.0f, before = 0.0f;
  for (long i = 2 * pattern_sample(39.5); i < 2 * t.frames; ++i) {
    tail = std::max(tail, std::fabs(t.samples[i]));
  }
  for (long i = 2 * pattern_sample(37.0); i < 2 * pattern_sample(37.5); ++i) {
    before = std::max(before, std::fabs(t.samples[i]));
  }
  EXPECT_EQ(tail, 0.0f);
  EXPECT_GT(before, 0.1f) << "the outro should still sound before the fade";
  printf("render: %.3f s, peak %.2f dBFS, loudness %.2f LUFS, master gain %+.2f dB\n",
         t.frames / 44100.0, peak, lufs, t.master_gain_db);
}

TEST(SoundtrackRender, TwoRendersAreIdentical) {
  const Soundtrack& first = shared_soundtrack();
  Soundtrack second;
  render_soundtrack(second);
  ASSERT_EQ(second.frames, first.frames);
  ASSERT_EQ(second.samples.size(), first.samples.size());
  EXPECT_EQ(0, std::memcmp(first.samples.data(), second.samples.data(),
                           first.samples.size() * sizeof(float)));
}

TEST(SoundtrackLoudnessMeter, ReadsReferenceSineAndSilence) {
  // A 1 kHz sine at -20 dBFS in both channels reads -20 LUFS.
  long frames = 10 * 44100;
  std::vector<float> x(2 * frames);
  for (long i = 0; i < frames; ++i) {
    x[2 * i] = x[2 * i + 1] = 0.1f * std::sin(2.0 * M_PI * 1000.0 * i / 44100.0);
  }
  EXPECT_NEAR(loudness_lufs(x.data(), frames), -20.0, 0.2);
  std::fill(x.begin(), x.end(), 0.0f);
  EXPECT_EQ(loudness_lufs(x.data(), frames), -70.0);
}

TEST(SoundtrackLimiter, HoldsCeilingWithoutTouchingQuietPassages) {
  // Quiet sine, then a burst far over the ceiling, then quiet again.
  long frames = 44100;
  std::vector<float> x(2 * frames), original;
  for (long i = 0; i < frames; ++i) {
    float a = (i >= 20000 && i < 22000) ? 3.0f : 0.2f;
    x[2 * i] = x[2 * i + 1] = a * float(std::sin(2.0 * M_PI * 220.0 * i / 44100.0));
  }
  original = x;
  limit_peaks(x, LIMITER_CEILING);
  float peak = 0.0f;
  for (float s : x) peak = std::max(peak, std::fabs(s));
  EXPECT_LE(peak, LIMITER_CEILING);
  EXPECT_GT(peak, 0.95f * LIMITER_CEILING);
  // Before the burst (beyond the look-ahead) the signal is untouched; half a
  // second after it the gain has recovered.
  for (long i : {1000L, 19000L}) EXPECT_EQ(x[2 * i], original[2 * i]) << i;
  for (long i = 42000; i < 42200; ++i) EXPECT_NEAR(x[2 * i], original[2 * i], 0.005f * 0.2f) << i;
}

TEST(SoundtrackFile, IsStereo44kFortyPatternsBelowMinusOneDbfs) {
  const DecodedFile& d = shared_decoded_file();
  ASSERT_EQ(d.channels, 2) << "data/soundtrack.ogg missing or not Vorbis";
  EXPECT_EQ(d.rate, 44100);
  EXPECT_NEAR(double(d.frames) / 44100.0, TRACK_SECONDS, 0.05);
  float peak = 0.0f;
  for (float s : d.samples) peak = std::max(peak, std::fabs(s));
  EXPECT_LE(20.0 * std::log10(peak), -1.0);
}

}  // namespace
