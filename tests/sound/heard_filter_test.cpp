// The heard position's smoothing against what servers do to a stream's
// timing: interpolation noise, a latency that grows or shrinks mid-show (a
// larger quantum, a smaller buffer), a stream starved, a break. Simulated
// time at 60 reads a second.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "sound/heard_filter.h"

namespace {

const int rate = 44100;
const int64_t ms_ns = 1000000;

double frames_ms(double ms) { return ms * rate / 1000.0; }

struct Scenario {
    const char *what;
    // The output's position at t ms (before the ceiling).
    std::function<double(double t)> raw;
    // What was written by t ms.
    std::function<double(double t)> ceiling;
    double settled_by_ms;  // from then on within 1 ms of the target
    bool steps_allowed;    // a break: one step larger than the slew allows
};

double target(const Scenario &s, double t) { return std::min(s.raw(t), s.ceiling(t)); }

}  // namespace

TEST(HeardFilter, FollowsTheServerWithoutStepsOrGoingBack) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> noise(-1.5, 1.5);  // ms
    auto plenty = [](double t) { return frames_ms(t + 200); };
    const Scenario scenarios[] = {
        {"noisy interpolation", [&](double t) { return frames_ms(t + noise(rng)); }, plenty, 0, false},
        {"latency grows by 150 ms at 2 s", [](double t) { return frames_ms(t < 2000 ? t : t - 150); }, plenty,
         2000 + 150 / heard_slew + 200, false},
        {"latency shrinks by 100 ms at 2 s", [](double t) { return frames_ms(t < 2000 ? t : t + 100); },
         [](double t) { return frames_ms(t + 300); }, 2000 + 100 / heard_slew + 200, false},
        // The interpolation runs on while nothing plays; the sound resumes
        // where it stopped.
        {"starved: nothing written past 1 s until 1.5 s",
         [](double t) { return frames_ms(t < 1500 ? t : t - 500); },
         [](double t) { return frames_ms(t < 1500 ? std::min(t + 40, 1000.0) : t - 460); }, 1500, false},
        {"a break: the position a second on at 2 s", [](double t) { return frames_ms(t < 2000 ? t : t + 1000); },
         [](double t) { return frames_ms(t + 1100); }, 2000, true},
    };
    for (const Scenario &s : scenarios) {
        SCOPED_TRACE(s.what);
        HeardFilter f{};
        double last = -1;
        int big_steps = 0;
        for (double t = 0; t < 8000; t += 1000.0 / 60) {
            double raw = s.raw(t);
            double ceiling = s.ceiling(t);
            double pos = varnHeardFilterStep(&f, raw, ceiling, static_cast<int64_t>(t * ms_ns), rate);
            ASSERT_LE(pos, ceiling + 1e-6) << "past what was written at " << t << " ms";
            if (last >= 0) {
                ASSERT_GE(pos, last) << "backwards at " << t << " ms";
                double step = pos - last, real = frames_ms(1000.0 / 60);
                bool held = std::fabs(pos - ceiling) < 1e-6 || step < 1e-6;
                if (!held && (step > real * (1 + heard_slew) + 1 || step < real * (1 - heard_slew) - 1)) big_steps++;
            }
            if (t >= s.settled_by_ms) {
                // The noisy case against the noise's mean.
                double want = s.settled_by_ms ? target(s, t) : frames_ms(t);
                ASSERT_NEAR(pos, want, frames_ms(s.settled_by_ms ? 1 : 2)) << "not settled at " << t << " ms";
            }
            last = pos;
        }
        if (s.steps_allowed) EXPECT_EQ(big_steps, 1);
        else EXPECT_EQ(big_steps, 0) << "steps faster or slower than the slew allows";
    }
}
