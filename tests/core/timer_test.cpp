// Profiling timers: the stack discipline and the printed line.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "core/timer.h"

namespace {

// Burns processor time: the timers measure the process clock.
void burn_ms(double ms) {
    clock_t end = clock() + static_cast<clock_t>(ms * CLOCKS_PER_SEC / 1000.0);
    volatile double x = 0;
    while (clock() < end) x = x + 1.0;
}

TEST(Timer, LinePrintsNameAndSecondsWithFourDecimals) {
    ::testing::internal::CaptureStderr();
    TimerNode *node = varnTimerStart("precalc");
    burn_ms(30);
    varnTimerStop(node);
    std::string line = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(::testing::internal::RE::FullMatch(line, "precalc in 0\\.0[0-9]{3}s\n")) << line;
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

}  // namespace
