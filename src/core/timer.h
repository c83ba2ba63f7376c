// Profiling timers: nested sections of work measured with the process clock.
//
// `varnTimerStart` pushes a node on the timer stack; `varnTimerStop` pops the
// node it is given and prints "<name> in <seconds>s" on stderr. The name is
// not copied. Main thread only.
#pragma once

struct TimerNode {
    const char *name;
    TimerNode *next;
    double start;  // clock ticks (milliseconds) at start
};

extern TimerNode *timer_stack;

TimerNode *varnTimerStart(const char *name);
void varnTimerStop(TimerNode *node);

// Milliseconds of the process clock (the C library's clock() scaled to ms).
double varnClockMs();
