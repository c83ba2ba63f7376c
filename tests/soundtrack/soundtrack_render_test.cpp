// The rendered soundtrack and the encoded file: length, level, loudness,
// silence at the end, reproducibility.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "mastering.h"
#include "shared_render.h"
#include "soundtrack_timing.h"

namespace {

// 40 patterns of 16 beats at 138 BPM.
constexpr double TRACK_SECONDS = 40 * 16 * 60.0 / 138.0;

TEST(SoundtrackRender, LastsFortyPatterns) {
  const Soundtrack& t = shared_soundtrack();
  ASSERT_EQ(t.samples.size(), size_t(2 * t.frames));
  EXPECT_NEAR(double(t.frames) / 44100.0, TRACK_SECONDS, 0.05);
}

TEST(SoundtrackRender, PeaksStayBelowMinusOneDbfs) {
  const Soundtrack& t = shared_soundtrack();
  for (float s : t.samples) ASSERT_TRUE(std::isfinite(s));
  double peak = peak_dbfs(t.samples.data(), t.frames);
  EXPECT_LE(peak, -1.0);
  EXPECT_GT(peak, -3.0) << "the limiter should be working near its ceiling";
}

TEST(SoundtrackRender, LoudnessIsAroundMinus14Lufs) {
  const Soundtrack& t = shared_soundtrack();
  double lufs = loudness_lufs(t.samples.data(), t.frames);
  EXPECT_NEAR(lufs, -14.0, 1.0);
}

TEST(SoundtrackRender, SilentFromPattern39AndAHalf) {
  const Soundtrack& t = shared_soundtrack();
  long from = pattern_sample(39.5);
  float tail = 0.0f, before = 0.0f;
  for (long i = 2 * from; i < 2 * t.frames; ++i) tail = std::max(tail, std::fabs(t.samples[i]));
  for (long i = 2 * pattern_sample(37.0); i < 2 * pattern_sample(37.5); ++i) {
    before = std::max(before, std::fabs(t.samples[i]));
  }
  EXPECT_EQ(tail, 0.0f);
  EXPECT_GT(before, 0.1f) << "the outro should still sound before the fade";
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

TEST(LoudnessMeter, ReadsReferenceSineAndSilence) {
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

TEST(Limiter, HoldsCeilingWithoutTouchingQuietPassages) {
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

struct Decoded {
  int channels = 0;
  long rate = 0;
  long frames = 0;
  float peak = 0.0f;
};

Decoded decode_ogg(const std::string& path) {
  Decoded d;
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return d;
  vorbis_info* info = ov_info(&vf, -1);
  d.channels = info->channels;
  d.rate = info->rate;
  float** pcm;
  int section = 0;
  long got;
  while ((got = ov_read_float(&vf, &pcm, 4096, &section)) > 0) {
    for (int c = 0; c < d.channels; ++c) {
      for (long i = 0; i < got; ++i) d.peak = std::max(d.peak, std::fabs(pcm[c][i]));
    }
    d.frames += got;
  }
  ov_clear(&vf);
  return d;
}

TEST(SoundtrackFile, IsStereo44kFortyPatternsBelowMinusOneDbfs) {
  Decoded d = decode_ogg(std::string(QUARRYMOTH_DATA_DIR) + "/soundtrack.ogg");
  ASSERT_EQ(d.channels, 2) << "data/soundtrack.ogg missing or not Vorbis";
  EXPECT_EQ(d.rate, 44100);
  EXPECT_NEAR(double(d.frames) / 44100.0, TRACK_SECONDS, 0.05);
  EXPECT_LE(20.0 * std::log10(d.peak), -1.0);
}

}  // namespace
