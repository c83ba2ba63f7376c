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

// The lines are printed only with the developer switch (--timers) on.
struct Timer : ::testing::Test {
    void SetUp() override { timer_reports = 1; }
    void TearDown() override { timer_reports = 0; }
};

TEST(TimerQuiet, NothingPrintedByDefault) {
    EXPECT_EQ(timer_reports, 0);
    ::testing::internal::CaptureStderr();
    TimerNode *node = varnTimerStart("glDrawElements");
    varnTimerStop(node);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(timer_stack, nullptr) << "measured all the same";
}

TEST_F(Timer, LinePrintsNameAndSecondsWithFourDecimals) {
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

TEST_F(Timer, InnerLinePrintedFirstAndStackEmptiedAfterwards) {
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

TEST_F(Timer, NameIsNotCopied) {
    const char *name = "glDrawElements";
    TimerNode *node = varnTimerStart(name);
    EXPECT_EQ(node->name, name);
    ::testing::internal::CaptureStderr();
    varnTimerStop(node);
    ::testing::internal::GetCapturedStderr();
}

TEST(TimerClock, ClockCountsWholeMillisecondsOfRealTime) {
    int64_t before = varnClockMs();
    sleep_ms(50);
    int64_t after = varnClockMs();
    EXPECT_GE(after - before, 49);  // 50 ms of sleep, read at whole milliseconds
}

}  // namespace
