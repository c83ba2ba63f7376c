#include "mastering.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "filters.h"
#include "soundtrack_timing.h"

namespace {

// K-weighting (a +4 dB shelf above ~1.7 kHz for the head, and a high-pass at
// 38 Hz) re-derived for 44.1 kHz from the analogue prototype of the 48 kHz
// reference coefficients; at 48 kHz these formulas reproduce them exactly.
void k_weighting(Biquad &shelf, Biquad &high) {
    const double shelf_hz = 1681.974450955533, shelf_db = 3.999843853973347;
    const double shelf_q = 0.7071752369554196;
    double k = std::tan(M_PI * shelf_hz / SAMPLE_RATE);
    double vh = std::pow(10.0, shelf_db / 20.0);
    double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / shelf_q + k * k;
    shelf.b0 = (vh + vb * k / shelf_q + k * k) / a0;
    shelf.b1 = 2.0 * (k * k - vh) / a0;
    shelf.b2 = (vh - vb * k / shelf_q + k * k) / a0;
    shelf.a1 = 2.0 * (k * k - 1.0) / a0;
    shelf.a2 = (1.0 - k / shelf_q + k * k) / a0;

    const double high_hz = 38.13547087602444, high_q = 0.5003270373238773;
    k = std::tan(M_PI * high_hz / SAMPLE_RATE);
    a0 = 1.0 + k / high_q + k * k;
    high.b0 = 1.0;
    high.b1 = -2.0;
    high.b2 = 1.0;
    high.a1 = 2.0 * (k * k - 1.0) / a0;
    high.a2 = (1.0 - k / high_q + k * k) / a0;
}

}  // namespace

double loudness_lufs(const float *x, long frames) {
    Biquad shelf[2], high[2];
    for (int c = 0; c < 2; ++c) k_weighting(shelf[c], high[c]);
    const long block = SAMPLE_RATE * 4 / 10, hop = block / 4;  // 400 ms, 75 % overlap
    std::vector<double> hop_power;                             // summed channel power per 100 ms hop
    double acc = 0.0;
    long in_hop = 0;
    for (long i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            double y = biquad_tick(high[c], biquad_tick(shelf[c], x[2 * i + c]));
            acc += y * y;
        }
        if (++in_hop == hop) {
            hop_power.push_back(acc);
            acc = 0.0;
            in_hop = 0;
        }
    }
    std::vector<double> blocks;
    for (size_t h = 3; h < hop_power.size(); ++h) {
        blocks.push_back((hop_power[h] + hop_power[h - 1] + hop_power[h - 2] + hop_power[h - 3]) / block);
    }
    auto lufs = [](double power) { return -0.691 + 10.0 * std::log10(std::max(power, 1e-20)); };
    double sum = 0.0;
    long count = 0;
    for (double p : blocks) {
        if (lufs(p) > -70.0) sum += p, ++count;
    }
    if (count == 0) return -70.0;
    double relative_gate = lufs(sum / count) - 10.0;
    sum = 0.0;
    count = 0;
    for (double p : blocks) {
        if (lufs(p) > -70.0 && lufs(p) > relative_gate) sum += p, ++count;
    }
    return count ? lufs(sum / count) : -70.0;
}

double peak_dbfs(const float *x, long frames) {
    float peak = 0.0f;
    for (long i = 0; i < 2 * frames; ++i) peak = std::max(peak, std::fabs(x[i]));
    return peak > 0.0f ? 20.0 * std::log10(double(peak)) : -200.0;
}

void limit_peaks(std::vector<float> &x, float ceiling) {
    const long frames = long(x.size() / 2);
    const long ahead = SAMPLE_RATE * 3 / 1000;
    const float release = std::exp(-1.0f / (0.08f * SAMPLE_RATE));
    // Gain each frame may have at most.
    std::vector<float> need(frames);
    for (long i = 0; i < frames; ++i) {
        float p = std::max(std::fabs(x[2 * i]), std::fabs(x[2 * i + 1]));
        need[i] = p > ceiling ? ceiling / p : 1.0f;
    }
    // Minimum over the next `ahead` frames (sliding window with a deque), with
    // an exponential recovery once the window has passed a peak.
    std::vector<float> held(frames);
    std::deque<long> window;
    float g = 1.0f;
    for (long i = frames - 1 + ahead; i >= 0; --i) {
        // walk backwards so the window [i, i + ahead) is "future" frames
        if (i < frames) {
            while (!window.empty() && need[window.back()] >= need[i]) window.pop_back();
            window.push_back(i);
        }
        while (!window.empty() && window.front() >= i + ahead) window.pop_front();
        if (i < frames) held[i] = window.empty() ? 1.0f : need[window.front()];
    }
    for (long i = 0; i < frames; ++i) {
        g = std::min(held[i], 1.0f - (1.0f - g) * release);
        held[i] = g;
    }
    // A moving average over `ahead` frames smooths the steps; every frame it
    // covers lies within the look-ahead, so the average never exceeds `need`.
    double sum = 0.0;
    for (long i = 0; i < frames; ++i) {
        sum += held[i];
        if (i >= ahead) sum -= held[i - ahead];
        long n = std::min(i + 1, ahead);
        float smooth = float(sum / n);
        if (i < ahead) smooth = std::min(smooth, held[i]);
        x[2 * i] *= smooth;
        x[2 * i + 1] *= smooth;
    }
    // Rounding can leave the odd sample a hair over: pin it.
    for (float &s : x) s = std::clamp(s, -ceiling, ceiling);
}

double master_to_target(std::vector<float> &left, std::vector<float> &right, std::vector<float> &out) {
    long frames = long(left.size());
    out.resize(2 * frames);
    auto interleave = [&](float g) {
        for (long i = 0; i < frames; ++i) {
            out[2 * i] = left[i] * g;
            out[2 * i + 1] = right[i] * g;
        }
    };
    interleave(1.0f);
    double gain_db = TARGET_LOUDNESS_LUFS - loudness_lufs(out.data(), frames);
    for (int pass = 0; pass < 3; ++pass) {
        interleave(float(std::pow(10.0, gain_db / 20.0)));
        limit_peaks(out, LIMITER_CEILING);
        double miss = TARGET_LOUDNESS_LUFS - loudness_lufs(out.data(), frames);
        if (std::fabs(miss) < 0.05) break;
        gain_db += miss;
    }
    std::vector<float>().swap(left);
    std::vector<float>().swap(right);
    return gain_db;
}
