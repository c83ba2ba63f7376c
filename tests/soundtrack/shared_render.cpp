#include "shared_render.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>

#include "filters.h"

const Soundtrack& shared_soundtrack() {
  static Soundtrack track = [] {
    Soundtrack t;
    render_soundtrack(t);
    return t;
  }();
  return track;
}

const std::vector<float>& shared_mono() {
  static std::vector<float> mono = [] {
    const Soundtrack& t = shared_soundtrack();
    std::vector<float> m(t.frames);
    for (long i = 0; i < t.frames; ++i) m[i] = 0.5f * (t.samples[2 * i] + t.samples[2 * i + 1]);
    return m;
  }();
  return mono;
}

void spectrum_bins(const std::vector<float>& mono, long end, float bins[512]) {
  constexpr int N = 1024;
  static kiss_fftr_cfg cfg = kiss_fftr_alloc(N, 0, nullptr, nullptr);
  static std::vector<float> window = [] {
    std::vector<float> w(N);
    for (int i = 0; i < N; ++i) w[i] = 0.5f - 0.5f * std::cos(2.0f * float(M_PI) * i / N);
    return w;
  }();
  float in[N];
  kiss_fft_cpx out[N / 2 + 1];
  for (int i = 0; i < N; ++i) {
    long k = end - N + i;
    in[i] = (k >= 0 && k < long(mono.size()) ? mono[k] : 0.0f) * window[i];
  }
  kiss_fftr(cfg, in, out);
  // A Hann-windowed sine of amplitude A peaks at A * N / 4.
  for (int b = 0; b < 512; ++b) {
    float m = std::hypot(out[b].r, out[b].i) * 4.0f / N;
    bins[b] = std::min(m, 1.0f);
  }
}

float pulse_energy(const float bins[512]) {
  float band0 = 0.0f, band1 = 0.0f;
  for (int b = 0; b < 16; ++b) band0 += bins[b];
  for (int b = 16; b < 64; ++b) band1 += bins[b];
  float e = 0.66f * std::pow(0.5f * band0, 3.0f) + 0.33f * std::pow(0.5f * band1, 3.0f);
  return std::clamp(e, 0.0f, 1.0f);
}

std::vector<long> low_band_onsets(const std::vector<float>& mono) {
  // Zero-phase low-pass (forward, then backward) so the filter adds no delay.
  long n = long(mono.size());
  std::vector<float> low(mono);
  for (int pass = 0; pass < 2; ++pass) {
    Biquad f;
    biquad_set_lowpass(f, 200.0, 0.7071);
    if (pass == 0) {
      for (long i = 0; i < n; ++i) low[i] = float(biquad_tick(f, low[i]));
    } else {
      for (long i = n - 1; i >= 0; --i) low[i] = float(biquad_tick(f, low[i]));
    }
  }
  // Peak envelope (instant attack, 30 ms release: slow enough to ride over
  // the half periods of a 30 Hz tone, fast enough to clear between
  // sixteenth-note kicks); an onset is where it
  // reaches 2.5 times its value 10 ms earlier.
  const long lag = 441, refractory = 1764;  // 10 ms, 40 ms
  const float release = std::exp(-1.0f / (0.03f * 44100.0f));
  std::vector<float> env(n);
  float e = 0.0f;
  for (long i = 0; i < n; ++i) {
    e = std::max(std::fabs(low[i]), e * release);
    env[i] = e;
  }
  std::vector<long> onsets;
  for (long i = 0; i < n; ++i) {
    float earlier = i >= lag ? env[i - lag] : 0.0f;
    if (env[i] >= 0.05f && env[i] >= 2.5f * earlier &&
        (onsets.empty() || i - onsets.back() >= refractory)) {
      onsets.push_back(i);
    }
  }
  return onsets;
}
