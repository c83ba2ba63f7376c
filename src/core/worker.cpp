// The background job thread.
#include "core/worker.h"

// Runs the jobs in index order on a second thread, which meets the caller through two counters,
// done and taken, guarded by one lock. One condition variable serves both directions, so each side
// rechecks its own counter on waking.
static void worker_main(Worker *w) {
    for (int i = 0; i < w->count; i++) {
        {
            std::unique_lock<std::mutex> guard(w->lock);
            // With ahead = 2 and nothing taken, jobs 0 and 1 run; job 2 waits until job 0 is
            // taken.
            w->changed.wait(guard, [w, i] { return i < w->taken + w->ahead; });
        }
        // Runs without the lock, so varnWorkerTake is not held up for a whole job.
        w->run(w->ctx, i);
        {
            std::lock_guard<std::mutex> guard(w->lock);
            w->done = i + 1;
        }
        w->changed.notify_all();
    }
}

void varnWorkerStart(Worker *worker, void (*run)(void *ctx, int index), void *ctx, int count, int ahead) {
    worker->run = run;
    worker->ctx = ctx;
    worker->count = count;
    // With 0 the thread would wait for a take and the take for job 0, forever.
    worker->ahead = ahead < 1 ? 1 : ahead;
    worker->done = 0;
    worker->taken = 0;
    worker->thread = std::thread(worker_main, worker);
}

void varnWorkerTake(Worker *worker, int index) {
    {
        std::unique_lock<std::mutex> guard(worker->lock);
        worker->changed.wait(guard, [worker, index] { return worker->done > index; });
        if (worker->taken < index + 1) worker->taken = index + 1;
    }
    worker->changed.notify_all();
}

void varnWorkerJoin(Worker *worker) {
    if (worker->thread.joinable()) worker->thread.join();
}
