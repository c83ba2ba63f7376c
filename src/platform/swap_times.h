// When frames reach the screen: the moments the latest swaps returned, and
// from them the moment the frame being drawn now will.
//
// varnSwapBuffers notes each swap; the estimate is the latest swap plus the
// median of the latest intervals between swaps (a frame that stalls once
// does not move it), never before now, and at most `swap_lead_limit_ns`
// ahead of now (the first frames after the loading screen, a long pause).
// Times are on the monotonic (steady) clock in nanoseconds. Main thread only.
#pragma once

#include <cstdint>

extern const int64_t swap_lead_limit_ns;

// Notes a swap that returned at `at_ns`.
void varnNoteSwap(int64_t at_ns);
// When the frame being drawn now will reach the screen, estimated at `now_ns`.
int64_t varnNextSwapNs(int64_t now_ns);
// Forgets the swaps noted (tests; a window opened anew).
void varnForgetSwaps();
