// The music as the show hears it: low-band onsets on the beat grid, and the
// pulse cloud's music energy pulsing with the kick where the cloud is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shared_render.h"
#include "soundtrack_timing.h"

namespace {

struct KickRun {
  double from, to, step;  // beats
};

// Where the arrangement promises a kick, read off the show's timeline.
constexpr KickRun KICK_RUNS[] = {
    {0, 30, 1},     {32, 60, 1},       // intro; gaps under the card fade-outs
    {64, 92, 1},                       // first drop
    {96, 160, 1},                      // main groove
    {168, 224, 2},                     // breakdown: every second beat
    {224, 228, 1},  {228, 230, 0.5},   // ... speeding up into 14.5
    {230, 232, 0.25},
    {232, 324, 1},                     // second groove, up to the roll
    {328, 356, 1},                     // pulse cloud build-up
    {360, 584, 1},                     // peak and finale
    {584, 616, 4},                     // outro heartbeat
};

std::vector<double> expected_kicks() {
  std::vector<double> beats;
  for (const KickRun& r : KICK_RUNS) {
    for (double b = r.from; b < r.to - 1e-9; b += r.step) beats.push_back(b);
  }
  return beats;
}

constexpr long TOLERANCE = 220;  // 5 ms at 44.1 kHz

double ms(long frames) { return frames * 1000.0 / 44100.0; }

// The detector itself: thumps at known frames over a steady 34 Hz hum and
// a swelling bass note are found within 3 ms, and nothing else is.
TEST(SoundtrackOnsetDetector, FindsThumpsOverSteadyLowTones) {
  const long thumps[] = {11025, 30000, 34800, 60001};  // the 2nd and 3rd 109 ms apart
  std::vector<float> x(88200);
  for (long i = 0; i < long(x.size()); ++i) {
    float hum = 0.15f * std::min(1.0f, i / 4410.0f);
    x[i] = hum * float(std::sin(2.0 * M_PI * 34.0 * i / 44100.0));
    if (i >= 40000 && i < 50000) {
      float swell = 0.2f * std::min(1.0f, (i - 40000) / 2205.0f);
      x[i] += swell * float(std::sin(2.0 * M_PI * 55.0 * i / 44100.0));
    }
  }
  for (long s : thumps) {
    for (long i = 0; i < 4000; ++i) {
      float t = i / 44100.0f;
      x[s + i] += 0.7f * std::exp(-t / 0.02f) * std::sin(2.0f * float(M_PI) * 70.0f * t);
    }
  }
  std::vector<long> found = low_band_onsets(x);
  ASSERT_EQ(found.size(), 4u);
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(found[k], thumps[k], 132) << k;
}

void expect_onsets_on_kicks() {
  std::vector<long> onsets = low_band_onsets(shared_mono());
  std::vector<double> kicks = expected_kicks();
  ASSERT_FALSE(onsets.empty());
  long worst = 0;
  for (double k : kicks) {
    long at = beat_sample(k);
    auto it = std::lower_bound(onsets.begin(), onsets.end(), at - TOLERANCE);
    bool found = it != onsets.end() && *it <= at + TOLERANCE;
    EXPECT_TRUE(found) << "no onset within 5 ms of the kick on beat " << k;
    if (found) worst = std::max(worst, std::labs(*it - at));
  }
  // ... and no low-band onset anywhere else, kick or not: everything that
  // hits the low band is on the grid.
  for (long o : onsets) {
    double beat = o / SAMPLES_PER_BEAT;
    double nearest = std::round(beat * 4.0) / 4.0;  // sixteenth grid
    EXPECT_LE(std::labs(o - beat_sample(nearest)), TOLERANCE) << "onset off the grid at beat " << beat;
  }
  printf("onsets: %zu found, %zu kicks expected, worst kick offset %.2f ms\n", onsets.size(),
         kicks.size(), ms(worst));
}

struct Source {
  const char* name;
  const float* stereo;
  long frames;
};

// Counts how the energy behaves around every kick of the two windows where
// the pulse cloud follows the music; fails per kick.
void expect_energy_pulses(const Source& src) {
  std::vector<double> kicks = expected_kicks();
  struct Window {
    double from, to;  // beats: patterns 10.5-14.5 and 20.5-22.5
  };
  const Window windows[] = {{168, 232}, {328, 360}};
  float weakest_peak = 1.0f, highest_trough = 0.0f, shortest_above = 1e9f;
  int checked = 0;
  for (const Window& w : windows) {
    for (size_t i = 0; i < kicks.size(); ++i) {
      double k = kicks[i];
      if (k < w.from || k >= w.to) continue;
      double next = i + 1 < kicks.size() ? std::min(kicks[i + 1], k + 2.0) : k + 2.0;
      next = std::min(next, w.to);
      long from = beat_sample(k), to = beat_sample(next);
      float peak = 0.0f, trough = 1.0f;
      long above = 0;
      // The show reads the 1024 frames ending at the playback position;
      // positions step every 64 frames here (1.5 ms).
      for (long p = from; p < to; p += 64) {
        float e = pulse_energy_at(src.stereo, src.frames, p);
        if (p - from < 4410) peak = std::max(peak, e);  // within 100 ms of the kick
        trough = std::min(trough, e);
        if (e >= 0.5f) above += 64;
      }
      EXPECT_GE(peak, 0.5f) << src.name << ": kick on beat " << k;
      EXPECT_LT(trough, 0.2f) << src.name << ": after the kick on beat " << k;
      // held long enough for a 60 Hz frame to see it
      EXPECT_GE(ms(above), 17.0) << src.name << ": kick on beat " << k;
      weakest_peak = std::min(weakest_peak, peak);
      highest_trough = std::max(highest_trough, trough);
      shortest_above = std::min(shortest_above, float(ms(above)));
      ++checked;
    }
  }
  EXPECT_EQ(checked, 28 + 4 + 4 + 8 + 28);
  printf("%s: pulse energy over %d kicks: weakest peak %.3f, highest trough %.3f, "
         "shortest time >= 0.5 %.1f ms\n",
         src.name, checked, weakest_peak, highest_trough, shortest_above);
}

// One test for one render (a test is a process of its own under CTest).
TEST(SoundtrackBeat, KicksSitOnTheGridAndPulseTheCloud) {
  expect_onsets_on_kicks();
  const Soundtrack& t = shared_soundtrack();
  expect_energy_pulses({"render", t.samples.data(), t.frames});
}

// What the show will analyse: the encoded file, decoded.
TEST(SoundtrackFile, KicksPulseTheCloud) {
  const DecodedFile& d = shared_decoded_file();
  ASSERT_EQ(d.channels, 2) << "data/soundtrack.ogg missing or not Vorbis";
  expect_energy_pulses({"soundtrack.ogg", d.samples.data(), d.frames});
}

}  // namespace
