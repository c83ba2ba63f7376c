// The latest swaps and the next one estimated from them.
#include "platform/swap_times.h"

#include <algorithm>

const int64_t swap_lead_limit_ns = 100 * 1000000LL;

// Intervals longer than this are not frames of the show (loading, a pause).
static const int64_t longest_frame_ns = 250 * 1000000LL;

#define SWAPS_KEPT 16
static int64_t swaps[SWAPS_KEPT];
static int swap_count = 0;  // noted so far (the ring keeps the latest)

void varnNoteSwap(int64_t at_ns) { swaps[swap_count++ % SWAPS_KEPT] = at_ns; }

void varnForgetSwaps() { swap_count = 0; }

int64_t varnNextSwapNs(int64_t now_ns) {
    if (swap_count < 2) return now_ns;
    int64_t intervals[SWAPS_KEPT];
    int n = 0;
    int first = swap_count > SWAPS_KEPT ? swap_count - SWAPS_KEPT : 0;
    for (int i = first + 1; i < swap_count; i++) {
        int64_t d = swaps[i % SWAPS_KEPT] - swaps[(i - 1) % SWAPS_KEPT];
        if (d > 0 && d <= longest_frame_ns) intervals[n++] = d;
    }
    if (n == 0) return now_ns;
    std::nth_element(intervals, intervals + n / 2, intervals + n);
    int64_t next = swaps[(swap_count - 1) % SWAPS_KEPT] + intervals[n / 2];
    if (next < now_ns) return now_ns;
    if (next > now_ns + swap_lead_limit_ns) return now_ns + swap_lead_limit_ns;
    return next;
}
