// One background thread that runs a numbered list of jobs in order, while the
// main thread takes their results in the same order.
//
// varnWorkerStart starts the thread on jobs 0 .. count-1; varnWorkerTake(i)
// waits until job i is done and lets the thread run up to `ahead` jobs
// beyond the last one taken (so finished results never pile up without
// bound); varnWorkerJoin waits for the thread to end. Jobs must not touch
// main-thread state (GL, the temporary arena, the loading screen) and must
// not end the program: they leave their results, failures included, where
// the main thread picks them up. Take every job in order, then join.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

struct Worker {
    void (*run)(void *ctx, int index);
    void *ctx;
    int count;
    int ahead;
    int done;   // jobs finished
    int taken;  // jobs the main thread has taken
    std::mutex lock;
    std::condition_variable changed;
    std::thread thread;
};

void varnWorkerStart(Worker *worker, void (*run)(void *ctx, int index), void *ctx, int count, int ahead);
// Waits until job `index` is done; from then on its results belong to the caller.
void varnWorkerTake(Worker *worker, int index);
void varnWorkerJoin(Worker *worker);
