// The show clock on the dummy audio driver, in real time: start, rate,
// seeking, pause, the clock keys; and the pattern conversions.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "app/events.h"
#include "app/shell.h"
#include "sound/music_player.h"
#include "sound/show_clock.h"
#include "sound/sound_stream.h"
#include "sound/sound_test_env.h"
#include "sound/stream_clock.h"
#include "sound/vorbis_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// How far behind real time the clock may lag: the device buffer being played
// (23 ms) plus the wait for the first mix and some scheduling slack.
const double lag_ms = 120;

class ShowClock : public ::testing::Test {
protected:
    void SetUp() override {
        paused_at = 0.0f;
        quit_requested = 0;
        music_end_callback = show_music_end;  // as the start-up sets it
    }
    void TearDown() override {
        varnMusicClose();
        paused_at = 0.0f;
        quit_requested = 0;
        remove(path.c_str());
    }
    void open(const std::vector<float> &pcm, int loop) {
        path = sound_test_path("clock.ogg");
        ASSERT_TRUE(fixture_write(path, fixture_encode_ogg(pcm, 2, 44100, 0.1f)));
        varnMusicOpen(path.c_str(), 138.0f, loop);
        ASSERT_NE(music_stream, nullptr);
    }
    std::string path;
};

// Right after a seek the clock reads the requested millisecond; the real time
// spent between the request and the read may add one.
void expect_reads(int ms) {
    int now = varnStreamGetTime(music_stream);
    EXPECT_GE(now, ms);
    EXPECT_LE(now, ms + 2);
}

void press(SDL_Keycode key) {
    SDL_Event event = {};
    event.type = SDL_EVENT_KEY_DOWN;
    event.key.key = key;
    varnWndProc(&event);
}

}  // namespace

TEST(ClockConversions, PatternsAndMilliseconds) {
    // 10.37 patterns at 138 bpm, truncated; Page Down and Page Up from there.
    EXPECT_EQ(varnPatternsToMs(10.37f, 138.0f), 72139);
    EXPECT_EQ(varnPatternsToMs(floorf(10.37f) + 1, 138.0f), 76521);
    EXPECT_EQ(varnPatternsToMs(floorf(10.37f) - 1, 138.0f), 62608);
    // Page Up at 0.5 asks for -1 pattern: truncated toward zero.
    EXPECT_EQ(varnPatternsToMs(floorf(0.5f) - 1, 138.0f), -6956);
    EXPECT_EQ(varnPatternsToMs(1.0f, 0.0f), 0);
    EXPECT_EQ(varnMsToPatterns(0, 138.0f), 0.0f);
    EXPECT_NEAR(varnMsToPatterns(6957, 138.0f), 1.0f, 1e-4f);
    EXPECT_NEAR(varnMsToPatterns(72139, 138.0f), 10.37f, 1e-4f);
}

TEST_F(ShowClock, StartsAtZeroAndFollowsRealTimeNeverBackwards) {
    std::vector<float> pcm = fixture_tone(220, 2.0, 0.5f);
    path = sound_test_path("clock.ogg");
    ASSERT_TRUE(fixture_write(path, fixture_encode_ogg(pcm, 2, 44100, 0.1f)));
    Clock::time_point before = Clock::now();
    varnMusicOpen(path.c_str(), 138.0f, 0);
    ASSERT_NE(music_stream, nullptr);
    EXPECT_EQ(varnGetTime(), 0.0f);
    int last = 0;
    double elapsed = 0;
    while ((elapsed = ms_since(before)) < 400) {
        int ms = varnStreamGetTime(music_stream);
        ASSERT_GE(ms, last) << "went backwards at " << elapsed << " ms";
        ASSERT_LE(ms, elapsed + 2) << "ahead of real time";
        last = ms;
        sleep_ms(2);
    }
    int ms = varnStreamGetTime(music_stream);
    EXPECT_GE(ms, elapsed - lag_ms);
    EXPECT_NEAR(varnGetTime(), varnMsToPatterns(varnStreamGetTime(music_stream), 138.0f), 1e-3f);
    EXPECT_EQ(quit_requested.load(), 0);
}

TEST_F(ShowClock, SeekLandsOnTheRequestedMillisecondThenRunsOn) {
    open(fixture_tone(220, 3.0, 0.5f), 0);
    sleep_ms(50);
    varnSeekMs(1234);
    Clock::time_point seek = Clock::now();
    expect_reads(1234);
    EXPECT_NEAR(varnGetTime(), varnMsToPatterns(1234, 138.0f), varnMsToPatterns(2, 138.0f));
    // Across the moment the new audio is heard: on, never back, never ahead.
    int last = 1234;
    while (ms_since(seek) < 250) {
        int ms = varnStreamGetTime(music_stream);
        ASSERT_GE(ms, last);
        ASSERT_LE(ms, 1234 + ms_since(seek) + 2);
        last = ms;
        sleep_ms(2);
    }
    EXPECT_GE(last, 1234 + ms_since(seek) - lag_ms);
    // Backwards, and below zero (Page Up in the first pattern): from 0.
    varnSeekMs(100);
    expect_reads(100);
    varnSeek(-1.0f);
    expect_reads(0);
    sleep_ms(150);
    EXPECT_GT(varnStreamGetTime(music_stream), 0);
}

TEST_F(ShowClock, PauseHoldsTheTimeAndPutsTheStreamBackOnEveryRead) {
    open(fixture_tone(220, 3.0, 0.5f), 0);
    sleep_ms(150);
    varnTogglePause();
    float held = paused_at;
    ASSERT_GT(held, 0.0f);
    int held_ms = varnPatternsToMs(held, 138.0f);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(varnGetTime(), held);
        expect_reads(held_ms);
        sleep_ms(100);
        EXPECT_GT(varnStreamGetTime(music_stream), held_ms) << "the stream itself keeps playing";
    }
    // A seek while paused lasts until the next read only.
    varnSeek(floorf(held) + 2);
    EXPECT_EQ(varnGetTime(), held);
    expect_reads(held_ms);
    varnTogglePause();
    EXPECT_EQ(paused_at, 0.0f);
    sleep_ms(200);
    EXPECT_GT(varnGetTime(), held);
}

TEST_F(ShowClock, PauseAtExactlyZeroDoesNotHold) {
    open(fixture_tone(220, 2.0, 0.5f), 0);
    ASSERT_EQ(varnGetTime(), 0.0f);
    varnTogglePause();
    EXPECT_EQ(paused_at, 0.0f);
    sleep_ms(200);
    EXPECT_GT(varnGetTime(), 0.0f);
}

TEST_F(ShowClock, EndOfTheSoundtrackRequestsQuitExactlyOnce) {
    open(fixture_tone(220, 0.25, 0.5f), 0);
    Clock::time_point start = Clock::now();
    while (quit_requested.load() == 0 && ms_since(start) < 2000) sleep_ms(5);
    EXPECT_EQ(quit_requested.load(), 1);
    EXPECT_GE(ms_since(start), 200) << "ended well before the music did";
    sleep_ms(200);
    EXPECT_EQ(quit_requested.load(), 1);
    EXPECT_EQ(varnStreamGetTime(music_stream), 250);
}

namespace {
std::atomic<int> end_calls{0};
std::atomic<bool> end_on_main_thread{false};
std::thread::id main_thread;
signed char record_end(SoundStream *, void *data, int, void *) {
    if (!data) end_calls++;
    if (std::this_thread::get_id() == main_thread) end_on_main_thread = true;
    return 1;
}
}  // namespace

TEST_F(ShowClock, EndIsReportedFromTheAudioThread) {
    main_thread = std::this_thread::get_id();
    end_calls = 0;
    open(fixture_tone(220, 0.2, 0.5f), 0);
    varnStreamSetEndCallback(music_stream, record_end, nullptr);
    Clock::time_point start = Clock::now();
    while (end_calls.load() == 0 && ms_since(start) < 2000) sleep_ms(5);
    EXPECT_EQ(end_calls.load(), 1);
    EXPECT_FALSE(end_on_main_thread.load());
}

TEST_F(ShowClock, LoopingWrapsToZeroWithoutRequestingQuit) {
    open(fixture_tone(220, 0.25, 0.5f), 1);
    int last = 0, wraps = 0;
    Clock::time_point start = Clock::now();
    while (ms_since(start) < 700) {
        int ms = varnStreamGetTime(music_stream);
        ASSERT_LE(ms, 250);
        if (ms < last) wraps++;
        last = ms;
        sleep_ms(3);
    }
    EXPECT_GE(wraps, 1);
    EXPECT_EQ(quit_requested.load(), 0);
}

TEST_F(ShowClock, ClockKeys) {
    // Three patterns of quiet: 20.9 s at 138 bpm.
    open(fixture_silence(21.0), 0);
    struct Case {
        SDL_Keycode key;
        int ms;
    } cases[] = {
        {SDLK_PAGEDOWN, 6956},   // floor(0) + 1
        {SDLK_RIGHT, 13913},     // floor(1) + 1
        {SDLK_PAGEUP, 6956},     // floor(2) - 1
        {SDLK_PAGEDOWN, 13913},  //
        {SDLK_HOME, 0},          //
        {SDLK_RIGHT, 6956},      //
        {SDLK_LEFT, 0},          // floor(1) - 1
        {SDLK_PAGEUP, 0},        // -1 pattern: from 0
    };
    // A pattern boundary reads 0.00003 patterns short (the milliseconds are
    // truncated): the keys come an auto-repeat apart, as when a key is held.
    for (const Case &c : cases) {
        sleep_ms(30);
        press(c.key);
        expect_reads(c.ms);
    }
    sleep_ms(30);
    press(SDLK_PAGEDOWN);
    press(SDLK_PAUSE);
    EXPECT_NEAR(paused_at, 1.0f, 1e-3f);
    press(SDLK_SPACE);
    EXPECT_EQ(paused_at, 0.0f);
    press(SDLK_SPACE);
    EXPECT_NE(paused_at, 0.0f);
    press(SDLK_PAUSE);
    EXPECT_EQ(paused_at, 0.0f);
}
