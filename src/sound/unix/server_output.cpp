// The sound server's stream: a playback stream of our own on a PulseAudio
// server (PipeWire's pipewire-pulse speaks the same protocol), through
// libpulse's asynchronous API on a threaded main loop of its own.
//
// The server asks for samples when its buffer has room (the write callback
// pulls them); the stream's own timing says which frame is heard now. That
// is read from the timing reports as they come, not through libpulse's
// interpolation: PipeWire's PulseAudio server moves the read index a whole
// graph cycle at a time (186 ms at a quantum of 8192), which throws
// libpulse's smoothing off by up to a quarter of a second. Each report gives
// when frame 0 is heard (its time, less the read index, plus the sink's
// latency); the index can only be ahead of the sound, by up to a cycle, so
// the latest of those moments over the last two seconds is the one heard
// (PulseAudio's reports all give the same). The reports are asked for every
// 40 ms, which samples a cycle often enough. The connection to the
// server stays while the show plays: when it fails (the server killed) a new
// one is made about every 300 ms, and whether the server has a sink tells
// when a stream is worth opening again.
#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "sound/sound_output.h"

// How long start-up waits for the server to answer, and for the stream.
static const int answer_wait_ms = 2000;
// How soon a lost connection is retried, and how often the sinks are asked.
static const pa_usec_t reconnect_usec = 300 * 1000;
static const pa_usec_t ask_every_usec = 250 * 1000;
// How often the stream's timing is asked, and how long a report counts.
static const pa_usec_t timing_every_usec = 40 * 1000;
static const int64_t origin_window_ns = 2000 * 1000 * 1000LL;
static const int origins_kept = 64;
// The buffer asked of the server (its target length): 46 ms at 44100 Hz.
// PULSE_LATENCY_MSEC, read by libpulse itself, stands instead where it is set.
static const int target_frames = 2048;
// What the desktop's mixer shows for the stream.
static const char application_name[] = "Quarrymoth";
static const char icon_name[] = "quarrymoth";
static const char stream_name[] = "Soundtrack";

// One timing report: when frame 0 of the stream is heard by it, on the
// monotonic clock, and when the report came.
struct HeardOrigin {
    int64_t seen_ns;
    int64_t origin_ns;
};

enum ContextState { CONTEXT_NONE, CONTEXT_CONNECTING, CONTEXT_READY, CONTEXT_FAILED };
enum StreamState { STREAM_NONE, STREAM_CONNECTING, STREAM_READY, STREAM_FAILED };

struct ServerOutput {
    pa_threaded_mainloop *loop;
    pa_context *context;     // under the loop's lock
    pa_stream *stream;       // under the loop's lock
    pa_time_event *ask_timer;
    pa_time_event *timing_timer;
    std::atomic<int> context_state{CONTEXT_NONE};
    std::atomic<int> sink_state{-1};  // 1 a default sink, 0 none, -1 not known
    std::atomic<int> stream_state{STREAM_NONE};
    int rate;
    SoundPull pull;
    unsigned generation;
    int64_t written;         // frames handed to this stream (loop thread)
    // The stream's timing reports (under the loop's lock).
    HeardOrigin origins[origins_kept];
    int origins_count;
    int origins_next;
    int64_t last_stamp_us;
};
static ServerOutput &server = *new ServerOutput();  // never destroyed: its thread may outlive main

static void connect_context();

// --- the stream's timing (loop thread, or under its lock) ------------------------

// The stream's latest timing report taken in, when it is a new one.
static void take_timing(pa_stream *s) {
    const pa_timing_info *info = pa_stream_get_timing_info(s);
    if (!info || !info->playing || info->read_index_corrupt || info->read_index <= 0) return;
    int64_t stamp_us = static_cast<int64_t>(info->timestamp.tv_sec) * 1000000 + info->timestamp.tv_usec;
    if (stamp_us == server.last_stamp_us) return;
    server.last_stamp_us = stamp_us;
    // The report's time is the wall clock's (the server's, when the two
    // agree): moved onto the monotonic clock.
    int64_t now_ns = varnSoundNowNs();
    int64_t wall_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    int64_t stamp_ns = stamp_us * 1000 - (wall_ns - now_ns);
    const size_t frame_bytes = 2 * sizeof(float);
    int64_t read_ns = info->read_index / static_cast<int64_t>(frame_bytes) * 1000000000LL / server.rate;
    HeardOrigin &o = server.origins[server.origins_next];
    o.seen_ns = now_ns;
    o.origin_ns = stamp_ns - read_ns + static_cast<int64_t>(info->sink_usec) * 1000;
    server.origins_next = (server.origins_next + 1) % origins_kept;
    if (server.origins_count < origins_kept) server.origins_count++;
}

// When frame 0 is heard, from the reports of the last two seconds; 0 when
// there is none.
static int heard_origin(int64_t now_ns, int64_t *origin_ns) {
    int found = 0;
    for (int i = 0; i < server.origins_count; i++) {
        const HeardOrigin &o = server.origins[i];
        if (now_ns - o.seen_ns > origin_window_ns) continue;
        if (!found || o.origin_ns > *origin_ns) *origin_ns = o.origin_ns;
        found = 1;
    }
    return found;
}

// The frame heard at `now_ns`, 0 before any is known.
static double heard_frame(int64_t now_ns) {
    int64_t origin_ns = 0;
    if (!heard_origin(now_ns, &origin_ns) || now_ns <= origin_ns) return 0;
    return static_cast<double>(now_ns - origin_ns) * server.rate / 1e9;
}

static void on_latency_update(pa_stream *s, void *) {
    if (s == server.stream) take_timing(s);
}

static void ask_timing(pa_mainloop_api *, pa_time_event *event, const struct timeval *, void *) {
    if (server.stream && server.stream_state == STREAM_READY) {
        pa_operation *op = pa_stream_update_timing_info(server.stream, nullptr, nullptr);
        if (op) pa_operation_unref(op);
    }
    pa_context_rttime_restart(server.context, event, pa_rtclock_now() + timing_every_usec);
}

// --- the stream (loop thread) ----------------------------------------------------

static void on_write(pa_stream *s, size_t bytes, void *) {
    if (s != server.stream) return;
    const size_t frame_bytes = 2 * sizeof(float);
    while (bytes >= frame_bytes) {
        void *data = nullptr;
        size_t room = bytes;
        if (pa_stream_begin_write(s, &data, &room) < 0 || !data) return;
        room -= room % frame_bytes;
        if (room == 0) {
            pa_stream_cancel_write(s);
            return;
        }
        int frames = static_cast<int>(room / frame_bytes);
        // What was handed over before and is not heard yet.
        int64_t heard = static_cast<int64_t>(heard_frame(varnSoundNowNs()));
        int64_t queued = server.written - heard;
        server.pull(static_cast<float *>(data), frames, queued > 0 ? queued : 0, varnSoundNowNs(), server.generation);
        if (pa_stream_write(s, data, room, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        server.written += frames;
        bytes -= room;
    }
}

static void on_stream_state(pa_stream *s, void *) {
    if (s != server.stream) return;
    switch (pa_stream_get_state(s)) {
        case PA_STREAM_READY: server.stream_state = STREAM_READY; break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED: server.stream_state = STREAM_FAILED; break;
        default: break;
    }
}

// Under the loop's lock: a new stream on the default sink.
static int connect_stream() {
    pa_sample_spec format = {PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(server.rate), 2};
    pa_proplist *props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
    pa_proplist_sets(props, PA_PROP_MEDIA_ICON_NAME, icon_name);
    pa_stream *s = pa_stream_new_with_proplist(server.context, stream_name, &format, nullptr, props);
    pa_proplist_free(props);
    if (!s) return 0;
    server.stream = s;
    server.written = 0;
    server.origins_count = 0;
    server.origins_next = 0;
    server.last_stamp_us = 0;
    server.stream_state = STREAM_CONNECTING;
    pa_stream_set_state_callback(s, on_stream_state, nullptr);
    pa_stream_set_write_callback(s, on_write, nullptr);
    pa_stream_set_latency_update_callback(s, on_latency_update, nullptr);
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(target_frames * 2 * sizeof(float));
    // Playing starts once the buffer is full: no dropout while it fills.
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    // The reports as they come (the device smooths the clock).
    pa_stream_flags_t flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING |
                                                             PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY |
                                                             PA_STREAM_NOT_MONOTONIC);
    if (pa_stream_connect_playback(s, nullptr, &attr, flags, nullptr, nullptr) < 0) {
        server.stream_state = STREAM_FAILED;
        return 0;
    }
    return 1;
}

// Under the loop's lock.
static void drop_stream() {
    if (!server.stream) return;
    pa_stream_set_state_callback(server.stream, nullptr, nullptr);
    pa_stream_set_write_callback(server.stream, nullptr, nullptr);
    pa_stream_set_latency_update_callback(server.stream, nullptr, nullptr);
    pa_stream_disconnect(server.stream);
    pa_stream_unref(server.stream);
    server.stream = nullptr;
    server.stream_state = STREAM_NONE;
}

// --- the connection (loop thread) ------------------------------------------------

// The server's sinks counted (PipeWire's names a default sink, "@DEFAULT_SINK@",
// also when it has none). One listing at a time (loop thread).
static int sinks_counted = 0;
static pa_operation *sink_listing = nullptr;

static void on_sink(pa_context *, const pa_sink_info *info, int eol, void *) {
    if (!eol) {
        if (info) sinks_counted++;
        return;
    }
    if (eol > 0) server.sink_state = sinks_counted > 0 ? 1 : 0;
}

static void ask_sinks(pa_mainloop_api *, pa_time_event *event, const struct timeval *, void *) {
    if (sink_listing && pa_operation_get_state(sink_listing) != PA_OPERATION_RUNNING) {
        pa_operation_unref(sink_listing);
        sink_listing = nullptr;
    }
    if (!sink_listing && server.context && pa_context_get_state(server.context) == PA_CONTEXT_READY) {
        sinks_counted = 0;
        sink_listing = pa_context_get_sink_info_list(server.context, on_sink, nullptr);
    }
    pa_context_rttime_restart(server.context, event, pa_rtclock_now() + ask_every_usec);
}

// Under the loop's lock.
static void drop_listing() {
    if (!sink_listing) return;
    pa_operation_cancel(sink_listing);
    pa_operation_unref(sink_listing);
    sink_listing = nullptr;
}

static void retry(pa_mainloop_api *api, pa_time_event *event, const struct timeval *, void *) {
    api->time_free(event);
    connect_context();
}

// The connection failed or ended: the stream with it; a new one shortly.
static void drop_and_retry() {
    server.context_state = CONTEXT_FAILED;
    server.sink_state = -1;
    if (server.stream) {
        drop_stream();
        server.stream_state = STREAM_FAILED;
    }
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(server.loop);
    if (server.ask_timer) api->time_free(server.ask_timer);
    if (server.timing_timer) api->time_free(server.timing_timer);
    server.ask_timer = nullptr;
    server.timing_timer = nullptr;
    drop_listing();
    if (server.context) {
        pa_context_set_state_callback(server.context, nullptr, nullptr);
        pa_context_unref(server.context);
        server.context = nullptr;
    }
    struct timeval when;
    pa_timeval_add(pa_gettimeofday(&when), reconnect_usec);
    api->time_new(api, &when, retry, nullptr);
}

static void on_context_state(pa_context *context, void *) {
    if (context != server.context) return;
    pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) {
        server.context_state = CONTEXT_READY;
        server.ask_timer = pa_context_rttime_new(context, pa_rtclock_now(), ask_sinks, nullptr);
        server.timing_timer = pa_context_rttime_new(context, pa_rtclock_now(), ask_timing, nullptr);
    } else if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
        drop_and_retry();
    }
}

// Loop thread (or under its lock): a new connection, never spawning a server.
static void connect_context() {
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(server.loop);
    pa_proplist *props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, application_name);
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, icon_name);
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, icon_name);
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
    server.context = pa_context_new_with_proplist(api, application_name, props);
    pa_proplist_free(props);
    server.context_state = CONTEXT_CONNECTING;
    if (!server.context) {
        drop_and_retry();
        return;
    }
    pa_context_set_state_callback(server.context, on_context_state, nullptr);
    if (pa_context_connect(server.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 && server.context)
        drop_and_retry();
}

// Starts the loop and the first connection; 0 when libpulse cannot.
static int start_loop() {
    if (server.loop) return 1;
    server.loop = pa_threaded_mainloop_new();
    if (!server.loop) return 0;
    pa_threaded_mainloop_lock(server.loop);
    connect_context();
    pa_threaded_mainloop_unlock(server.loop);
    if (pa_threaded_mainloop_start(server.loop) < 0) {
        if (server.context) pa_context_unref(server.context);
        server.context = nullptr;
        pa_threaded_mainloop_free(server.loop);
        server.loop = nullptr;
        return 0;
    }
    return 1;
}

// Waits up to answer_wait_ms for `done` to say yes; 1 if it did.
template <typename Done>
static int wait_for(Done done) {
    for (int waited = 0; waited < answer_wait_ms; waited += 5) {
        if (done()) return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// --- the output (main thread) ----------------------------------------------------

static void server_close() {
    if (!server.loop) return;
    pa_threaded_mainloop_lock(server.loop);
    drop_stream();
    pa_threaded_mainloop_unlock(server.loop);
}

static void server_finish() {
    if (!server.loop) return;
    pa_threaded_mainloop_lock(server.loop);
    drop_stream();
    if (server.context) {
        pa_context_set_state_callback(server.context, nullptr, nullptr);
        pa_mainloop_api *api = pa_threaded_mainloop_get_api(server.loop);
        if (server.ask_timer) api->time_free(server.ask_timer);
        if (server.timing_timer) api->time_free(server.timing_timer);
        drop_listing();
        pa_context_disconnect(server.context);
        pa_context_unref(server.context);
    }
    server.context = nullptr;
    server.ask_timer = nullptr;
    server.timing_timer = nullptr;
    pa_threaded_mainloop_unlock(server.loop);
    // The loop thread only waits in poll() or runs the short callbacks above
    // (a pull decodes one buffer).
    pa_threaded_mainloop_stop(server.loop);
    pa_threaded_mainloop_free(server.loop);
    server.loop = nullptr;
    server.context_state = CONTEXT_NONE;
    server.sink_state = -1;
    server.stream_state = STREAM_NONE;
}

static int server_open(int rate, int64_t, SoundPull pull, unsigned generation, int wait, char *why,
                       size_t why_size) {
    if (!start_loop()) {
        snprintf(why, why_size, "libpulse cannot start its main loop");
        return 0;
    }
    if (wait) {
        // A server answers, or none does (no socket: at once).
        wait_for([] { return server.context_state != CONTEXT_CONNECTING; });
        if (server.context_state != CONTEXT_READY) {
            snprintf(why, why_size, "no sound server answers");
            server_finish();
            return 0;
        }
        if (!wait_for([] { return server.sink_state >= 0; }) || server.sink_state == 0) {
            snprintf(why, why_size, "the sound server has no sink");
            return -1;
        }
    } else if (server.context_state != CONTEXT_READY) {
        snprintf(why, why_size, "no sound server answers");
        return 0;
    }
    pa_threaded_mainloop_lock(server.loop);
    drop_stream();
    server.rate = rate;
    server.pull = pull;
    server.generation = generation;
    int connected = connect_stream();
    pa_threaded_mainloop_unlock(server.loop);
    if (!connected) {
        snprintf(why, why_size, "the sound server refuses a stream");
        server_close();
        return -1;
    }
    if (!wait) return 1;
    wait_for([] { return server.stream_state != STREAM_CONNECTING; });
    if (server.stream_state != STREAM_READY) {
        snprintf(why, why_size, "the sound server's stream %s",
                 server.stream_state == STREAM_FAILED ? "failed" : "does not start");
        server_close();
        return -1;
    }
    return 1;
}

static int server_playing() { return server.stream_state == STREAM_READY || server.stream_state == STREAM_CONNECTING; }

static int server_ready() { return server.context_state == CONTEXT_READY && server.sink_state == 1; }

static int server_heard(double *frame, int64_t *at_ns) {
    if (!server.loop) return 0;
    pa_threaded_mainloop_lock(server.loop);
    *at_ns = varnSoundNowNs();
    int known = server.stream && server.stream_state == STREAM_READY;
    if (known) take_timing(server.stream);
    double heard = known ? heard_frame(*at_ns) : 0;
    int64_t written = server.written;
    pa_threaded_mainloop_unlock(server.loop);
    // 0 until the first frame is heard (while the buffer fills).
    if (heard <= 0) return 0;
    // A starved stream: nothing past what was written can be heard.
    *frame = heard < written ? heard : static_cast<double>(written);
    return 1;
}

const SoundOutputKind sound_server_output = {
    "server", server_open, server_close, server_finish, server_playing, server_ready, server_heard,
};
