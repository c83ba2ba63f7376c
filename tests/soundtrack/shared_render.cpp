#include "shared_render.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

#include <vorbis/vorbisfile.h>

#include "core/vecmath.h"
#include "filters.h"
#include "sound/band_analysis.h"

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

const DecodedFile& shared_decoded_file() {
  static DecodedFile file = [] {
    DecodedFile d;
    OggVorbis_File vf;
    std::string path = std::string(QUARRYMOTH_DATA_DIR) + "/soundtrack.ogg";
    if (ov_fopen(path.c_str(), &vf) != 0) return d;
    vorbis_info* info = ov_info(&vf, -1);
    d.channels = info->channels;
    d.rate = info->rate;
    float** pcm;
    int section = 0;
    long got;
    while ((got = ov_read_float(&vf, &pcm, 4096, &section)) > 0) {
      for (long i = 0; i < got; ++i) {
        for (int c = 0; c < d.channels; ++c) d.samples.push_back(pcm[c][i]);
      }
      d.frames += got;
    }
    ov_clear(&vf);
    return d;
  }();
  return file;
}

float pulse_energy_at(const float* stereo, long frames, long position) {
  float bins[SPECTRUM_BINS], bands[4];
  varnSpectrumAt(stereo, frames, 2, position, bins);
  varnSpectrumBands(bins, bands);
  float e = 0.66f * std::pow(0.5f * bands[0], 3.0f) + 0.33f * std::pow(0.5f * bands[1], 3.0f);
  return varnClamp01(e);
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
  // Peak envelope (instant attack, 30 ms release). An onset is where it
  // reaches 2.5 times the highest it was between 30 and 5 ms earlier: a
  // window longer than the period of the lowest tone (the 34 Hz impact), so
  // a steady tone never counts, yet short enough to clear between
  // sixteenth-note kicks.
  const long near = 220, far = 1323, refractory = 1764;  // 5, 30, 40 ms
  const float release = std::exp(-1.0f / (0.03f * 44100.0f));
  std::vector<float> env(n);
  float e = 0.0f;
  for (long i = 0; i < n; ++i) {
    e = std::max(std::fabs(low[i]), e * release);
    env[i] = e;
  }
  std::vector<long> onsets;
  std::deque<long> window;  // indices of env in [i - far, i - near], values descending
  for (long i = 0; i < n; ++i) {
    long entering = i - near;
    if (entering >= 0) {
      while (!window.empty() && env[window.back()] <= env[entering]) window.pop_back();
      window.push_back(entering);
    }
    while (!window.empty() && window.front() < i - far) window.pop_front();
    float earlier = window.empty() ? 0.0f : env[window.front()];
    if (env[i] >= 0.05f && env[i] >= 2.5f * earlier &&
        (onsets.empty() || i - onsets.back() >= refractory)) {
      onsets.push_back(i);
    }
  }
  return onsets;
}
