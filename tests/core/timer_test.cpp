// Profiling timers: the stack discipline and the printed line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "core/timer.h"

namespace {

// Sleeps: the timers measure wall-clock time, which runs on while the process
// waits (a clock of processor time would hardly move).
void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST(Timer, LinePrintsNameAndSecondsWithFourDecimals) {
    ::testing::internal::CaptureStderr();
    TimerNode *node = varnTimerStart("precalc");
    sleep_ms(30);
    varnTimerStop(node);
    std::string line = ::testing::internal::GetCapturedStderr();
    // Whole milliseconds: the fourth decimal is always 0.
    ASSERT_TRUE(::testing::internal::RE::FullMatch(line, "precalc in 0\\.0[0-9]{2}0s\n")) << line;
    double seconds = std::stod(line.substr(strlen("precalc in ")));
    EXPECT_GE(seconds, 0.025);
    EXPECT_LT(seconds, 0.5);
}

TEST(Timer, InnerLinePrintedFirstAndStackEmptiedAfterwards) {
    ::testing::internal::CaptureStderr();
    TimerNode *outer = varnTimerStart("outer");
    TimerNode *inner = varnTimerStart("inner");
    EXPECT_EQ(timer_stack, inner);
    EXPECT_EQ(inner->next, outer);
    varnTimerStop(inner);
    EXPECT_EQ(timer_stack, outer);
    varnTimerStop(outer);
    std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(timer_stack, nullptr);
    size_t i = out.find("inner in "), o = out.find("outer in ");
    ASSERT_NE(i, std::string::npos);
    ASSERT_NE(o, std::string::npos);
    EXPECT_LT(i, o);
}

TEST(Timer, NameIsNotCopied) {
    const char *name = "glDrawElements";
    TimerNode *node = varnTimerStart(name);
    EXPECT_EQ(node->name, name);
    ::testing::internal::CaptureStderr();
    varnTimerStop(node);
    ::testing::internal::GetCapturedStderr();
}

TEST(Timer, ClockCountsWholeMillisecondsOfRealTime) {
    int64_t before = varnClockMs();
    sleep_ms(50);
    int64_t after = varnClockMs();
    EXPECT_GE(after - before, 49);  // 50 ms of sleep, read at whole milliseconds
}

}  // namespace
