// When the frame being drawn reaches the screen, from the swaps before it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/swap_times.h"

namespace {
// Nanoseconds in a millisecond: the table is written in milliseconds, while the calls take and
// return nanoseconds.
const int64_t ms = 1000000;
}

// In the stalled row the gaps are 20, 20, 20, 80 and 20, so the median stays 20 and the answer is
// 160 + 20 = 180.
TEST(SwapTimes, TheNextSwapFromTheMedianFrame) {
    struct Case {
        const char *what;
        std::vector<int64_t> swaps_ms;
        int64_t now_ms;
        int64_t expected_ms;
    } cases[] = {
        {"no swaps yet: now", {}, 5, 5},
        {"one swap: now", {10}, 12, 12},
        {"steady 60 Hz", {0, 17, 33, 50, 67}, 70, 84},
        {"one stalled frame does not move it", {0, 20, 40, 60, 140, 160}, 162, 180},
        {"late already: now", {0, 20, 40}, 75, 75},
        {"the loading screen's long wait is no frame", {0, 2000, 2020}, 2021, 2040},
        {"slow frames: at most the lead limit ahead", {0, 200, 400, 600}, 601, 601 + swap_lead_limit_ns / ms},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The swaps noted outlive a row, so without this the previous row's gaps would enter the
        // next median.
        varnForgetSwaps();
        for (int64_t t : c.swaps_ms) varnNoteSwap(t * ms);
        EXPECT_EQ(varnNextSwapNs(c.now_ms * ms), c.expected_ms * ms);
    }
    varnForgetSwaps();
}
