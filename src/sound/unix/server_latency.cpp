// The stream latency from a PulseAudio server (PipeWire's included), through
// libpulse's introspection on a threaded main loop of its own.
#include "sound/server_latency.h"

#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

// How often the server is asked, and how soon a lost connection is retried.
static const pa_usec_t ask_every_usec = 200 * 1000;
static const pa_usec_t reconnect_usec = 300 * 1000;

// Null means stopped: start does nothing while it is set, and stop or forming a new loop depends
// on it.
static pa_threaded_mainloop *latency_loop = nullptr;
static pa_context *latency_context = nullptr;  // loop thread only (or under its lock)
// The repeating ask timer, made when the context becomes ready and freed with it. The one-shot
// timer behind retry is not kept here.
static pa_time_event *latency_timer = nullptr;
static char own_pid[32];

// Guards the four answer fields below, so a reader on another thread gets a latency, time and
// serial of the same answer. The sink state is atomic and stands outside it.
static std::mutex answer_lock;
static int answer_known = 0;
static int64_t answer_usec = 0;
static int64_t answer_ns = 0;
static unsigned answer_serial = 0;
static std::atomic<int> sink_state{-1};

static void connect_server();

// With known at 0 the old latency, time and serial stay in place, and reads return 0 until the
// next answer. The serial moves on even when the latency is unchanged, so a repeated value still
// counts as new.
static void set_answer(int known, int64_t usec) {
    std::lock_guard<std::mutex> hold(answer_lock);
    answer_known = known;
    if (known) {
        answer_usec = usec;
        answer_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
        answer_serial++;
    }
}

// Our stream among the server's: the newest sink input of this process.
static void on_sink_input(pa_context *, const pa_sink_input_info *info, int eol, void *userdata) {
    int64_t *best = static_cast<int64_t *>(userdata);  // [index, latency]
    // A positive eol ends the list, a negative one is an error, which leaves the previous answer
    // standing. The array from ask is freed in both cases.
    if (eol) {
        if (eol > 0) set_answer(best[0] >= 0, best[1]);
        delete[] best;
        return;
    }
    const char *pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    if (!pid || strcmp(pid, own_pid) != 0) return;
    // The highest index wins: with 12, 15 and 9 from this process, 15 is kept. Starting from -1
    // lets the first match in.
    if (static_cast<int64_t>(info->index) < best[0]) return;
    best[0] = info->index;
    // Server buffer plus sink: 40000 and 20000 give 60000 microseconds.
    best[1] = static_cast<int64_t>(info->buffer_usec + info->sink_usec);
}

static void on_server(pa_context *, const pa_server_info *info, void *) {
    // A failed query has no info and leaves the state as it was; a missing or empty default name
    // counts as no sink.
    if (info) sink_state = info->default_sink_name && info->default_sink_name[0] ? 1 : 0;
}

static void ask(pa_mainloop_api *, pa_time_event *event, const struct timeval *, void *) {
    if (latency_context && pa_context_get_state(latency_context) == PA_CONTEXT_READY) {
        pa_operation *server = pa_context_get_server_info(latency_context, on_server, nullptr);
        if (server) pa_operation_unref(server);
        // On the heap because the replies come after this function has returned.
        int64_t *best = new int64_t[2]{-1, 0};
        pa_operation *op = pa_context_get_sink_input_info_list(latency_context, on_sink_input, best);
        if (op) pa_operation_unref(op);
        else delete[] best;
    }
    // A time event fires once, so it is set again here for the next round.
    pa_context_rttime_restart(latency_context, event, pa_rtclock_now() + ask_every_usec);
}

static void retry(pa_mainloop_api *api, pa_time_event *event, const struct timeval *, void *) {
    api->time_free(event);
    connect_server();
}

// The connection failed or ended: no answer until a new one is made, a
// second from now.
static void drop_and_retry() {
    set_answer(0, 0);
    sink_state = -1;
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(latency_loop);
    if (latency_timer) api->time_free(latency_timer);
    latency_timer = nullptr;
    if (latency_context) {
        // Cleared before the release, so that the old context cannot call on_state and set up a
        // second retry.
        pa_context_set_state_callback(latency_context, nullptr, nullptr);
        pa_context_unref(latency_context);
        latency_context = nullptr;
    }
    struct timeval when;
    pa_timeval_add(pa_gettimeofday(&when), reconnect_usec);
    api->time_new(api, &when, retry, nullptr);
}

static void on_state(pa_context *context, void *) {
    if (context != latency_context) return;
    pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) latency_timer = pa_context_rttime_new(context, pa_rtclock_now(), ask, nullptr);
    else if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) drop_and_retry();
}

// Loop thread (or under its lock): a new connection, never spawning a server.
static void connect_server() {
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(latency_loop);
    pa_proplist *props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "quarrymoth latency");
    latency_context = pa_context_new_with_proplist(api, "quarrymoth latency", props);
    pa_proplist_free(props);
    if (!latency_context) {
        drop_and_retry();
        return;
    }
    pa_context_set_state_callback(latency_context, on_state, nullptr);
    // The connect call can report failure through on_state before it returns. That has already
    // dropped the context and set the retry, so the null check keeps a second one from being made.
    if (pa_context_connect(latency_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 && latency_context)
        drop_and_retry();
}

void varnServerLatencyStart() {
    if (latency_loop) return;
    // Filled before the loop thread starts, since on_sink_input compares against it there.
    snprintf(own_pid, sizeof own_pid, "%ld", static_cast<long>(getpid()));
    latency_loop = pa_threaded_mainloop_new();
    if (!latency_loop) return;
    pa_threaded_mainloop_lock(latency_loop);
    connect_server();
    pa_threaded_mainloop_unlock(latency_loop);
    // On failure everything is undone and the loop is null again, so a later call can start
    // afresh.
    if (pa_threaded_mainloop_start(latency_loop) < 0) {
        if (latency_context) pa_context_unref(latency_context);
        latency_context = nullptr;
        pa_threaded_mainloop_free(latency_loop);
        latency_loop = nullptr;
    }
}

void varnServerLatencyStop() {
    if (!latency_loop) return;
    pa_threaded_mainloop_lock(latency_loop);
    if (latency_context) {
        // Disconnecting ends the context, which would otherwise reach on_state and schedule a
        // reconnect during the shutdown.
        pa_context_set_state_callback(latency_context, nullptr, nullptr);
        if (latency_timer) pa_threaded_mainloop_get_api(latency_loop)->time_free(latency_timer);
        pa_context_disconnect(latency_context);
        pa_context_unref(latency_context);
    }
    latency_context = nullptr;
    latency_timer = nullptr;
    // Released before the stop, which waits for the loop thread; that thread needs this lock to
    // finish.
    pa_threaded_mainloop_unlock(latency_loop);
    // The loop thread only waits in poll() or runs the short callbacks above.
    pa_threaded_mainloop_stop(latency_loop);
    pa_threaded_mainloop_free(latency_loop);
    latency_loop = nullptr;
    // Cleared after the thread has ended, when no late reply can store an answer again.
    set_answer(0, 0);
    sink_state = -1;
}

// The connection stays up, so a later reply can fill both in again.
void varnServerLatencyForget() {
    set_answer(0, 0);
    sink_state = -1;
}

int varnServerSinkState() { return sink_state; }

// Returns 0 and leaves the outputs untouched while no answer is known.
int varnServerLatencyRead(int64_t *usec, int64_t *at_ns, unsigned *serial) {
    std::lock_guard<std::mutex> hold(answer_lock);
    if (!answer_known) return 0;
    *usec = answer_usec;
    *at_ns = answer_ns;
    *serial = answer_serial;
    return 1;
}
