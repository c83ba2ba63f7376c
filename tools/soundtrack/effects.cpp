/*
 * Each effect makes one pass over a full-length bus: reverb and echo read a mono send and add
 * their wet sound to a target, while ducking and the sweep rewrite their bus in place. The reverb
 * runs eight parallel combs into four all-passes in series, once per side. Delay lines and filters
 * start silent in every call, so splitting a bus over several calls would cut the tails at each
 * seam.
 */
#include "effects.h"

#include <algorithm>
#include <cmath>

#include "filters.h"
#include "soundtrack_timing.h"

namespace {

// Comb and all-pass lengths of a classic Schroeder-Moorer hall tuned for
// 44.1 kHz; the right channel's are 23 frames longer for width.
constexpr int COMB_LENGTHS[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int ALLPASS_LENGTHS[4] = {556, 441, 341, 225};
constexpr int STEREO_SPREAD = 23;

struct Comb {
    std::vector<float> line;
    size_t pos = 0;
    float store = 0.0f;
};

struct Allpass {
    std::vector<float> line;
    size_t pos = 0;
};

inline float comb_tick(Comb &c, float x, float feedback, float damp) {
    // This sample was written line.size() frames ago. The damping low-pass never amplifies, so the
    // loop decays as long as feedback stays below 1.
    float y = c.line[c.pos];
    c.store = y * (1.0f - damp) + c.store * damp;
    c.line[c.pos] = x + c.store * feedback;
    if (++c.pos == c.line.size()) c.pos = 0;
    return y;
}

inline float allpass_tick(Allpass &a, float x) {
    float buffered = a.line[a.pos];
    a.line[a.pos] = x + buffered * 0.5f;
    if (++a.pos == a.line.size()) a.pos = 0;
    return buffered - x;
}

void reverb_channel(const std::vector<float> &in, std::vector<float> &out, int spread, float wet) {
    Comb combs[8];
    Allpass passes[4];
    for (int c = 0; c < 8; ++c) combs[c].line.assign(COMB_LENGTHS[c] + spread, 0.0f);
    for (int a = 0; a < 4; ++a) passes[a].line.assign(ALLPASS_LENGTHS[a] + spread, 0.0f);
    OnePole low_cut;  // the tail stays out of the kick's band
    onepole_set(low_cut, 300.0f);
    // A steady input settles at 1 / (1 - 0.86) = 7.1 times its level in each comb, 57 times over
    // all eight; input_gain brings that to about 0.86.
    const float feedback = 0.86f, damp = 0.3f, input_gain = 0.015f;
    size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        float x = in[i] * input_gain;
        float y = 0.0f;
        for (Comb &c : combs) y += comb_tick(c, x, feedback, damp);
        for (Allpass &a : passes) y = allpass_tick(a, y);
        out[i] += onepole_highpass(low_cut, y) * wet;
    }
}

}  // namespace

void reverb_return(const std::vector<float> &send, Bus &target, float wet) {
    reverb_channel(send, target.left, 0, wet);
    reverb_channel(send, target.right, STEREO_SPREAD, wet);
}

void echo_return(const std::vector<float> &send, Bus &target, long delay, float feedback, float wet) {
    // Repeats alternate sides: left hears the input, right hears left's echo.
    long n = long(send.size());
    std::vector<float> left(delay, 0.0f), right(delay, 0.0f);
    OnePole dark_l, dark_r;
    onepole_set(dark_l, 3500.0f);
    onepole_set(dark_r, 3500.0f);
    OnePole cut_l, cut_r;
    onepole_set(cut_l, 300.0f);
    onepole_set(cut_r, 300.0f);
    for (long i = 0; i < n; ++i) {
        long k = i % delay;
        float out_l = left[k], out_r = right[k];
        // Both slots are read before they are overwritten. A click sounds left after one delay,
        // right after two and left again after three, scaled by feedback once per round trip.
        left[k] = onepole_lowpass(dark_l, send[i] + out_r * feedback);
        right[k] = onepole_lowpass(dark_r, out_l);
        target.left[i] += onepole_highpass(cut_l, out_l) * wet;
        target.right[i] += onepole_highpass(cut_r, out_r) * wet;
    }
}

void duck_under_kicks(Bus &bus, const std::vector<long> &kicks, float depth, float release_s) {
    long n = bus_frames(bus);
    float step = std::exp(-1.0f / (release_s * SAMPLE_RATE));
    float carry = 0.0f;  // duck left over from the previous kick when the next one comes early
    long carry_end = 0;
    for (size_t k = 0; k < kicks.size(); ++k) {
        long from = std::max(0L, kicks[k]);
        long to = k + 1 < kicks.size() ? kicks[k + 1] : n;
        // After eight time constants the duck is down to 0.03% of depth, so the remaining frames
        // can be skipped.
        to = std::min({to, n, from + seconds_to_samples(release_s * 8.0)});
        if (from > carry_end) carry = 0.0f;
        float env = depth;
        for (long i = from; i < to; ++i) {
            float attack = std::min(1.0f, float(i - from) / 88.0f);  // 2 ms, no click
            float duck = std::max(carry, attack * env);
            float g = 1.0f - duck;
            env *= step;
            carry *= step;
            bus.left[i] *= g;
            bus.right[i] *= g;
        }
        // If the next kick comes one release_s later at depth 0.6, it starts from 0.6 / e = 0.22
        // instead of jumping back to full volume.
        carry = std::max(carry, env);
        carry_end = to;
    }
}

void lowpass_sweep(Bus &bus, long from, long to, float from_hz, float to_hz) {
    Svf fl, fr;
    long n = std::min(to, bus_frames(bus));
    for (long i = std::max(0L, from); i < n; ++i) {
        if ((i - from) % 32 == 0) {
            float x = float(i - from) / float(to - from);
            // Equal times cover equal ratios: halfway from 200 to 12800 Hz the cutoff is 1600 Hz.
            float hz = from_hz * std::pow(to_hz / from_hz, x);
            svf_set(fl, hz, 0.9f);
            svf_set(fr, hz, 0.9f);
        }
        bus.left[i] = svf_tick(fl, bus.left[i]).low;
        bus.right[i] = svf_tick(fr, bus.right[i]).low;
    }
}
