// Profiling timers.
#include "core/timer.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

TimerNode *timer_stack = nullptr;

double varnClockMs() { return static_cast<double>(clock()) * 1000.0 / CLOCKS_PER_SEC; }

TimerNode *varnTimerStart(const char *name) {
    TimerNode *node = static_cast<TimerNode *>(malloc(sizeof(TimerNode)));
    node->name = name;
    node->next = timer_stack;
    node->start = varnClockMs();
    timer_stack = node;
    return node;
}

void varnTimerStop(TimerNode *node) {
    timer_stack = node->next;  // the node passed in is taken off, head or not
    double elapsed = (varnClockMs() - static_cast<int>(node->start)) / 1000.0;
    fprintf(stderr, "%s in %.4fs\n", node->name, elapsed);
    free(node);
}
