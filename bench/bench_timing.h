// The benchmarks' clocks, and a guard that keeps the engine's profiling lines
// off their reports.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>

// Wall-clock milliseconds (steady).
inline double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Processor time of all the process's threads (the rasteriser's too): the
// work a frame costs, less disturbed by other load on the machine than the
// wall clock.
inline double cpu_ms() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Standard error goes to /dev/null while one of these lives: the profiling
// timers print a line per node and would drown the report.
struct QuietStderr {
    int saved;
    QuietStderr() {
        fflush(stderr);
        saved = dup(2);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(null);
    }
    ~QuietStderr() {
        fflush(stderr);
        dup2(saved, 2);
        close(saved);
    }
};
