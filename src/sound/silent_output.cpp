// The silent output: a thread of our own that pulls one buffer at each
// multiple of the buffer's duration after its start, by the monotonic clock,
// into nowhere. What it pulls counts as heard at once.
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/sound_output.h"

// Frames per pull: 23 ms at 44100 Hz.
static const int silent_buffer_frames = 1024;

struct SilentThread {
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    int stop;
};
// Never destroyed: a program that ends with the thread still running (a
// fatal error mid-show) must not run std::thread's destructor on it.
static SilentThread &silent = *new SilentThread();

static void silent_run(int rate, int64_t start_ns, SoundPull pull, unsigned generation) {
    std::vector<float> buffer(2 * static_cast<size_t>(silent_buffer_frames));
    int64_t k = 0;
    std::unique_lock<std::mutex> hold(silent.lock);
    while (!silent.stop) {
        int64_t due = start_ns + k * silent_buffer_frames * 1000000000LL / rate;
        if (varnSoundNowNs() < due) {
            silent.wake.wait_until(hold, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(due)));
            continue;
        }
        hold.unlock();
        pull(buffer.data(), silent_buffer_frames, 0, due, generation);
        hold.lock();
        k++;
    }
}

static void silent_close() {
    if (!silent.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(silent.lock);
        silent.stop = 1;
    }
    silent.wake.notify_all();
    silent.thread.join();  // it only waits on the clock or pulls one buffer
}

static int silent_open(int rate, int64_t start_ns, SoundPull pull, unsigned generation, int, char *, size_t) {
    silent_close();
    silent.stop = 0;
    silent.thread = std::thread(silent_run, rate, start_ns, pull, generation);
    return 1;
}

static int silent_playing() { return 1; }
static int silent_ready() { return 1; }
static int silent_heard(double *, int64_t *) { return 0; }

const SoundOutputKind sound_silent_output = {
    "silent", silent_open, silent_close, silent_close, silent_playing, silent_ready, silent_heard,
};
