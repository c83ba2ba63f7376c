// Profiling timers and the millisecond clock.
#include "core/timer.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

// Times nested sections with a linked stack of heap nodes: start pushes one, stop prints the
// elapsed time and frees it, so a node must not be used after its stop.
TimerNode *timer_stack = nullptr;
int timer_reports = 0;

int64_t varnClockMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Both parts are cut to whole milliseconds: 2 s and 345678901 ns give 2345.
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

TimerNode *varnTimerStart(const char *name) {
    TimerNode *node = static_cast<TimerNode *>(malloc(sizeof(TimerNode)));
    node->name = name;
    node->next = timer_stack;
    node->start = static_cast<double>(varnClockMs());
    timer_stack = node;
    return node;
}

void varnTimerStop(TimerNode *node) {
    timer_stack = node->next;  // the node passed in is taken off, head or not
    double elapsed = static_cast<double>(varnClockMs() - static_cast<int64_t>(node->start)) / 1000.0;
    if (timer_reports) fprintf(stderr, "%s in %.4fs\n", node->name, elapsed);
    free(node);
}
