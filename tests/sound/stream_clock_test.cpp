// The stream clock against simulated devices: callbacks on time, jittery, in
// bursts, from a device running fast, and seeks whose new audio starts a
// little off. Simulated time, so the cases are exact and repeatable.
#include <gtest/gtest.h>

#include <random>

#include "sound/sound_device.h"
#include "sound/sound_stream.h"
#include "sound/stream_clock.h"

namespace {

const int rate = 44100;
const int buffer = 1024;
const int64_t ms_ns = 1000000;
const int64_t two_ms = 2 * rate / 1000;  // frames

int64_t frames_in(int64_t ns) { return ns * rate / 1000000000; }

// A device with one playing stream; the test plays the audio thread's part.
struct SimulatedDevice {
    SoundStream stream{};
    SoundMixRecord mix{SOUND_OUTPUT_DEVICE, rate, buffer, 0, 0, 0, 0, 0, 0};
    int64_t frames_mixed = 0;
    int64_t stream_next = 0;  // stream frame the next mix starts with
    int64_t seek_error = 0;   // how far off the audio thread starts a seek

    SimulatedDevice() {
        stream.rate = rate;
        stream.total_frames = int64_t(rate) * 3600;
        stream.reader_segment = -1;
        stream.paused = 0;
        stream.mix_advancing = -1;
    }
    void add_segment(int64_t stream_start) {
        SoundSegment seg = {frames_mixed, stream_start, 1, 0, stream.seek_serial};
        stream.segments[stream.segment_count % SOUND_SEGMENTS] = seg;
        stream.segment_count++;
        stream_next = stream_start;
    }
    void run_mix(int64_t now) {
        if (stream.segment_count == 0) add_segment(0);
        if (stream.seek_pending) {
            // As the mix does: where the clock will be once this is heard.
            stream.seek_pending = 0;
            add_segment(stream.seek_target + buffer + frames_in(now - stream.seek_ns) + seek_error);
        }
        mix.mix_start = frames_mixed;
        mix.mix_frames = buffer;
        mix.mix_time_ns = now;
        mix.mixes++;
        frames_mixed += buffer;
        stream_next += buffer;
    }
    // As varnStreamSetFrame does, at a simulated time.
    void seek(int64_t frame, int64_t now) {
        stream.seek_target = frame;
        stream.seek_pending = 1;
        stream.seek_serial++;
        stream.hold_frame = frame;
        stream.reader_segment = -1;
        stream.reader_floor = frame;
        stream.origin_frame = frame;
        stream.origin_ns = now;
        stream.seek_ns = now;
    }
    int64_t read(int64_t now) { return varnStreamPositionAt(&stream, &mix, now); }
};

struct Pattern {
    const char *what;
    double period_ms;  // between callbacks, on average
    double jitter_ms;  // each callback early or late by up to this much
    int burst;         // callbacks come in pairs this far apart (0: no)
};

// Callback times of the pattern, in nanoseconds, up to `until`.
std::vector<int64_t> callback_times(const Pattern &p, int64_t until, std::mt19937 &rng) {
    std::uniform_real_distribution<double> jitter(-p.jitter_ms, p.jitter_ms);
    std::vector<int64_t> times;
    for (int k = 0;; k++) {
        double at = k * p.period_ms;
        if (p.burst) at = (k / 2) * 2 * p.period_ms + (k % 2) * 0.2;
        at += jitter(rng);
        int64_t t = static_cast<int64_t>((at < 0 ? 0 : at) * ms_ns);
        if (t > until) break;
        if (!times.empty() && t < times.back()) t = times.back();
        times.push_back(t);
    }
    return times;
}

}  // namespace

// Reads at about 60 Hz (and some in quick succession) for a minute of play.
TEST(StreamClock, FollowsTheDeviceNeverBackNeverAhead) {
    const Pattern patterns[] = {
        {"on time", 1024.0 * 1000 / rate, 0.0, 0},
        {"jittery", 1024.0 * 1000 / rate, 4.0, 0},
        {"in bursts", 1024.0 * 1000 / rate, 0.5, 1},
        {"device clock 1% fast", 1024.0 * 1000 / rate / 1.01, 1.0, 0},
    };
    for (const Pattern &p : patterns) {
        SCOPED_TRACE(p.what);
        std::mt19937 rng(7);
        const int64_t minute = 60000 * ms_ns;
        std::vector<int64_t> callbacks = callback_times(p, minute, rng);
        SimulatedDevice d;
        d.stream.origin_ns = 0;  // playback starts at time 0
        std::uniform_real_distribution<double> gap(0.5, 17.0);
        size_t next = 0;
        int64_t last = 0;
        EXPECT_EQ(d.read(0), 0);
        for (int64_t now = 0; now < minute; now += static_cast<int64_t>(gap(rng) * ms_ns)) {
            while (next < callbacks.size() && callbacks[next] <= now) d.run_mix(callbacks[next++]);
            int64_t pos = d.read(now);
            ASSERT_GE(pos, last) << "backwards at " << now / ms_ns << " ms";
            ASSERT_LE(pos, frames_in(now) + two_ms) << "ahead of real time at " << now / ms_ns << " ms";
            // Behind by no more than the buffer being played and one more.
            ASSERT_GE(pos, frames_in(now) - 2 * buffer - frames_in(5 * ms_ns)) << "lagging at " << now / ms_ns;
            last = pos;
        }
    }
}

TEST(StreamClock, SeeksReadBackAtOnceAndRunOnSmoothly) {
    // The audio thread starting the new audio early, exactly, or late.
    for (int64_t error : {int64_t(-600), int64_t(0), int64_t(600)}) {
        SCOPED_TRACE(error);
        std::mt19937 rng(11);
        Pattern p = {"jittery", 1024.0 * 1000 / rate, 3.0, 0};
        const int64_t span = 20000 * ms_ns;
        std::vector<int64_t> callbacks = callback_times(p, span, rng);
        SimulatedDevice d;
        d.seek_error = error;
        std::uniform_int_distribution<int64_t> anywhere(0, int64_t(rate) * 600);
        std::uniform_real_distribution<double> gap(0.5, 17.0);
        size_t next = 0;
        int64_t last = 0, seek_frame = 0, seek_time = 0;
        int reads_since_seek = 0;
        for (int64_t now = 0; now < span; now += static_cast<int64_t>(gap(rng) * ms_ns)) {
            while (next < callbacks.size() && callbacks[next] <= now) d.run_mix(callbacks[next++]);
            if (reads_since_seek == 40) {
                seek_frame = anywhere(rng);
                seek_time = now;
                d.seek(seek_frame, now);
                ASSERT_EQ(d.read(now), seek_frame);
                last = seek_frame;
                reads_since_seek = 0;
            }
            int64_t pos = d.read(now);
            int64_t elapsed = frames_in(now - seek_time);
            ASSERT_GE(pos, last) << "backwards at " << now / ms_ns << " ms";
            if (seek_time > 0) {
                ASSERT_LE(pos, seek_frame + elapsed + two_ms) << "ahead at " << now / ms_ns << " ms";
                ASSERT_GE(pos, seek_frame + elapsed - 2 * buffer - 700) << "lagging at " << now / ms_ns;
            }
            last = pos;
            reads_since_seek++;
        }
    }
}

// With the output's own timing the clock reads what it says is heard, also
// when that runs ahead of the real time since the start (a latency that
// shrank), where the mixes' count alone would be held to real time.
TEST(StreamClock, TheOutputsOwnTimingIsReadAsItIs) {
    SimulatedDevice d;
    d.stream.origin_ns = 0;
    d.run_mix(0);
    d.run_mix(20 * ms_ns);
    d.mix.timed = 1;
    struct Case {
        int64_t now_ms;
        int64_t heard;  // device frame the output says is heard
    } cases[] = {
        {10, 0}, {20, frames_in(15 * ms_ns)}, {30, frames_in(40 * ms_ns)}, {40, frames_in(50 * ms_ns)},
    };
    int64_t last = 0;
    for (const Case &c : cases) {
        d.mix.heard_frame = c.heard;
        int64_t pos = d.read(c.now_ms * ms_ns);
        EXPECT_EQ(pos, c.heard) << "at " << c.now_ms << " ms";
        EXPECT_GE(pos, last);
        last = pos;
    }
}
