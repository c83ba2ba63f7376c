// Profiling timers: nested sections of work measured in wall-clock seconds.
//
// `varnTimerStart` pushes a node on the timer stack; `varnTimerStop` pops the
// node it is given and, when `timer_reports` is on (the developer switch
// --timers), prints "<name> in <seconds>s" on stderr (four decimals; the
// clock counts whole milliseconds, so the last one is 0). The name is not
// copied. Main thread only.
#pragma once

#include <cstdint>

struct TimerNode {
    const char *name;
    TimerNode *next;
    double start;  // varnClockMs() at start
};

extern TimerNode *timer_stack;
// 0 (the default): the timers measure silently, so that a terminal shows only
// warnings and errors (the particle sections time three blocks a frame);
// 1: varnTimerStop prints its line. The helper processes of a video keep it 0
// (their lines would repeat ours).
extern int timer_reports;

TimerNode *varnTimerStart(const char *name);
void varnTimerStop(TimerNode *node);

// Whole milliseconds of a monotonic wall clock (CLOCK_MONOTONIC): real time,
// whether the process computes or sleeps, never set back. Its zero is arbitrary.
int64_t varnClockMs();
