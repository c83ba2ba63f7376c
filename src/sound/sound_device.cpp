// The audio device over SDL 3 and the per-buffer mix.
#include "sound/sound_device.h"

#include <SDL3/SDL.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "core/fatal.h"
#include "sound/driver_messages.h"
#include "sound/server_latency.h"
#include "sound/sound_stream.h"
#include "sound/stream_clock.h"

SoundDevice sound_device;

// How long closing a device may take before it is left behind.
static const int close_wait_ms = 300;
// Between attempts to reopen a lost device.
static const int reopen_every_ms = 1000;
// The applied latency follows the server's answers by at most this share of
// the time that passes (2%: no one sees the picture run that much faster or
// slower), except in the first second after the first answer, where each
// answer is taken at once.
static const double latency_slew = 0.02;
static const int64_t latency_settle_ns = 1000000000;
// A new stream's answers are left out for this long after the device opens
// (the clock counts one buffer meanwhile): while SDL fills the server's
// buffer, they count silence that is never heard before the music.
static const int64_t latency_ignore_ns = 1000000000;

// Serialises the mixes (the SDL device's thread, the silent thread) with
// detaching; the mixer allowed to touch the stream is the one whose
// generation is active (0: the silent thread).
static std::mutex mix_lock;
static std::atomic<unsigned> active_generation{0};
static unsigned last_generation = 0;
static char device_driver[64];  // the SDL driver the real device was opened with
// The real device's stream (its device's id is sound_device.id), and the
// device whose removal SDL's events report as the sound lost.
static SDL_AudioStream *device_stream = nullptr;
static std::atomic<SDL_AudioDeviceID> watched_device{0};
static std::atomic<int> device_removed{0};
static std::atomic<SDL_AudioDeviceID> removed_device{0};

// The applied latency and the server's answers (under sound_device.lock).
struct LatencyFollow {
    int known;             // an answer was taken since the device opened
    unsigned serial;
    double measured;       // frames, smoothed
    double applied;        // frames, what the mix record carries
    int64_t first_ns;      // when the first answer was taken
    int64_t opened_ns;     // when the device opened
};
static LatencyFollow latency_follow;
// The latest mixes of the real device: when each ran and up to which device
// frame the server had been given by then (under sound_device.lock).
struct MixMoment {
    int64_t time_ns;
    int64_t end;
};
#define LATENCY_MIXES 64
static MixMoment latency_mixes[LATENCY_MIXES];
static int latency_mix_next = 0;

static int sound_error = SOUND_OK;

float varnSoundGetVersion() { return SOUND_LAYER_VERSION; }

int varnSoundGetError() { return sound_error; }

void varnSoundSetError(int code) { sound_error = code; }

int64_t varnSoundNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

static void mix_at(float *out, int frames, int64_t now, unsigned generation);

// SDL asks for `additional` more bytes of the stream: mixed here in pieces
// of at most one device buffer, all at the moment of the request.
static void SDLCALL device_callback(void *user, SDL_AudioStream *stream, int additional, int) {
    unsigned generation = static_cast<unsigned>(reinterpret_cast<uintptr_t>(user));
    float buffer[2 * 4096];
    int frames = additional / static_cast<int>(2 * sizeof(float));
    int64_t now = varnSoundNowNs();
    while (frames > 0) {
        int n = std::min(frames, 4096);
        mix_at(buffer, n, now, generation);
        SDL_PutAudioStreamData(stream, buffer, n * static_cast<int>(2 * sizeof(float)));
        frames -= n;
    }
}

// SDL's word that a playback device went away (the server gone, the sink
// removed). The stream opened on the default device stays on it until SDL
// finds another default, and SDL names the device it was on: the main
// thread's next check loses the sound where no playback device is left.
static bool SDLCALL watch_devices(void *, SDL_Event *event) {
    if (event->type == SDL_EVENT_AUDIO_DEVICE_REMOVED && !event->adevice.recording && watched_device.load()) {
        removed_device = event->adevice.which;
        device_removed = 1;
    }
    return true;
}

// 1 while SDL still has a playback device to move the default stream to
// (the one just removed may still be listed).
static int playback_device_left() {
    int count = 0, left = 0;
    SDL_AudioDeviceID *devices = SDL_GetAudioPlaybackDevices(&count);
    for (int i = 0; i < count; i++) left += devices[i] != removed_device.load();
    SDL_free(devices);
    return left > 0;
}

// --- the silent thread -------------------------------------------------------
// Mixes one buffer at each multiple of the buffer's duration after its start,
// by the monotonic clock, into nowhere.

struct SilentThread {
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    int stop;
    int64_t start_ns;     // when the device frame `start_frame` was due
};
// Never destroyed: a program that ends with the thread still running (a
// fatal error mid-show) must not run std::thread's destructor on it.
static SilentThread &silent = *new SilentThread();

static void silent_run(int frames) {
    std::vector<float> buffer(2 * static_cast<size_t>(frames));
    int64_t k = 0;
    std::unique_lock<std::mutex> hold(silent.lock);
    while (!silent.stop) {
        int64_t due = silent.start_ns + k * frames * 1000000000LL / sound_device.rate;
        if (varnSoundNowNs() < due) {
            silent.wake.wait_until(hold, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(due)));
            continue;
        }
        hold.unlock();
        mix_at(buffer.data(), frames, due, 0);
        hold.lock();
        k++;
    }
}

// Starts mixing silently from the next device frame on, as if its mix was
// due at `start_ns`.
static void silent_start(int64_t start_ns) {
    silent.stop = 0;
    silent.start_ns = start_ns;
    active_generation = 0;
    int frames = sound_device.buffer_frames > 0 ? sound_device.buffer_frames : SOUND_BUFFER_FRAMES;
    silent.thread = std::thread(silent_run, frames);
}

static void silent_stop() {
    if (!silent.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(silent.lock);
        silent.stop = 1;
    }
    silent.wake.notify_all();
    silent.thread.join();  // it only waits on the clock or mixes one buffer
}

// --- closing without waiting for good ------------------------------------------

struct CloseJob {
    std::mutex lock;
    std::condition_variable finished;
    int done = 0;
};

// Closes the SDL device of `stream` (which joins its thread) and, with
// `quit`, the audio subsystem, on a thread of its own; 1 when that was done
// within close_wait_ms, 0 when it is left behind (the device waits on a
// suspended or stuck server).
static int close_sdl_device(SDL_AudioStream *stream, int quit) {
    std::shared_ptr<CloseJob> job = std::make_shared<CloseJob>();
    std::thread closer([job, stream, quit] {
        if (stream) SDL_DestroyAudioStream(stream);
        if (quit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        std::lock_guard<std::mutex> hold(job->lock);
        job->done = 1;
        job->finished.notify_all();
    });
    std::unique_lock<std::mutex> hold(job->lock);
    int done = job->finished.wait_for(hold, std::chrono::milliseconds(close_wait_ms), [&] { return job->done; });
    hold.unlock();
    if (done) closer.join();
    else closer.detach();
    return done;
}

static void reset_mix_record() {
    std::lock_guard<std::mutex> hold(sound_device.lock);
    sound_device.stream = nullptr;
    sound_device.frames_mixed = 0;
    SoundMixRecord &mix = sound_device.mix;
    mix.output = sound_device.output;
    mix.rate = sound_device.rate;
    mix.latency_frames = sound_device.latency_frames;
    latency_follow = LatencyFollow{0, 0, 0.0, static_cast<double>(sound_device.latency_frames), 0, varnSoundNowNs()};
    mix.mixes = 0;
    mix.mix_start = 0;
    mix.mix_frames = 0;
    mix.mix_time_ns = 0;
}

// Starts SDL's audio with `driver` (null: SDL_AUDIODRIVER or SDL's own choice)
// and opens its default device, paused, with a stream of `rate` stereo
// floats (SDL converts to whatever the hardware takes); the stream with the
// device's buffer in frames, or null with SDL's reason in `why` and the audio
// subsystem stopped.
static SDL_AudioStream *open_sdl_device(const char *driver, int rate, int *buffer_frames, char *why,
                                        size_t why_size) {
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, driver, SDL_HINT_OVERRIDE);
    int started = SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (driver) SDL_ResetHint(SDL_HINT_AUDIO_DRIVER);
    if (!started) {
        snprintf(why, why_size, "%s", SDL_GetError());
        return nullptr;
    }
    varnQuietDriverMessages();
    char frames[16];
    snprintf(frames, sizeof frames, "%d", SOUND_BUFFER_FRAMES);
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_SAMPLE_FRAMES, frames);
    SDL_AudioSpec want = {};
    want.format = SDL_AUDIO_F32;
    want.channels = 2;
    want.freq = rate;
    void *generation = reinterpret_cast<void *>(static_cast<uintptr_t>(++last_generation));
    SDL_AudioStream *stream =
        SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &want, device_callback, generation);
    if (!stream) {
        snprintf(why, why_size, "%s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_AudioSpec have = {};
    int sample_frames = 0;
    SDL_GetAudioDeviceFormat(SDL_GetAudioStreamDevice(stream), &have, &sample_frames);
    *buffer_frames = sample_frames > 0 ? sample_frames : SOUND_BUFFER_FRAMES;
    return stream;
}

// From now on the removal of the device of `stream` counts as the sound lost.
static void watch_device(SDL_AudioStream *stream) {
    static int watching = 0;
    if (!watching) watching = SDL_AddEventWatch(watch_devices, nullptr);
    device_removed = 0;
    watched_device = stream ? SDL_GetAudioStreamDevice(stream) : 0;
}

// --- reopening a lost device ------------------------------------------------
// A thread of its own closes the lost device, then tries to open the driver
// again about once a second; the opened device (paused) waits for the main
// thread to take it. The main thread never waits on it without a bound.

struct Reopen {
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    int stop;
    int done;                  // finished: `id` is the opened device, or 0
    SDL_AudioStream *lost;
    SDL_AudioStream *stream;   // the reopened device's
    unsigned generation;
    int buffer_frames;
    int ask_server;            // the latency thread knows the server's sinks
};
static Reopen &reopen = *new Reopen();  // never destroyed, as `silent`

static void reopen_run() {
    close_sdl_device(reopen.lost, 1);
    std::unique_lock<std::mutex> hold(reopen.lock);
    while (!reopen.stop) {
        // A sound server is left alone until it says it has a sink again
        // (SDL 2.26 crashes starting its audio on a server without one).
        if (reopen.ask_server && varnServerSinkState() != 1) {
            reopen.wake.wait_for(hold, std::chrono::milliseconds(100), [] { return reopen.stop != 0; });
            continue;
        }
        hold.unlock();
        int buffer_frames = 0;
        char why[256];
        SDL_AudioStream *stream = open_sdl_device(device_driver, sound_device.rate, &buffer_frames, why, sizeof why);
        hold.lock();
        if (stream) {
            if (reopen.stop) {
                hold.unlock();
                close_sdl_device(stream, 1);
                hold.lock();
                break;
            }
            reopen.stream = stream;
            reopen.generation = last_generation;
            reopen.buffer_frames = buffer_frames;
            break;
        }
        reopen.wake.wait_for(hold, std::chrono::milliseconds(reopen_every_ms), [] { return reopen.stop != 0; });
    }
    reopen.done = 1;
    reopen.wake.notify_all();
}

// Bounded: 1 when the thread ended (and was joined), 0 when it is left behind.
static int reopen_finish() {
    if (!reopen.thread.joinable()) return 1;
    std::unique_lock<std::mutex> hold(reopen.lock);
    reopen.stop = 1;
    reopen.wake.notify_all();
    int done = reopen.wake.wait_for(hold, std::chrono::milliseconds(close_wait_ms), [] { return reopen.done != 0; });
    hold.unlock();
    if (done) reopen.thread.join();
    else reopen.thread.detach();
    return done;
}

// The device stopped (SDL says so): the silent thread mixes on from where the
// device would have been by now, and the reopening starts.
static void lose_device() {
    int64_t due;
    {
        std::lock_guard<std::mutex> hold(sound_device.lock);
        const SoundMixRecord &m = sound_device.mix;
        due = m.mixes ? m.mix_time_ns + static_cast<int64_t>(m.mix_frames) * 1000000000LL / m.rate : varnSoundNowNs();
    }
    {
        std::lock_guard<std::mutex> hold(mix_lock);
        silent_start(due);
    }
    varnServerLatencyForget();
    sound_device.lost = 1;
    varnNotef("the sound is lost (the sound device or its server went away); playing silently until it comes back");
    reopen.stop = reopen.done = 0;
    reopen.ask_server = strcmp(device_driver, "pulseaudio") == 0 || strcmp(device_driver, "pipewire") == 0;
    reopen.lost = device_stream;
    reopen.stream = nullptr;
    watch_device(nullptr);
    device_stream = nullptr;
    sound_device.id = 0;
    reopen.thread = std::thread(reopen_run);
}

// A reopened device takes over from the silent thread; the attached stream
// resumes where the clock is, in step.
static void take_back_device() {
    reopen.thread.join();  // it has finished
    SDL_AudioStream *reopened = reopen.stream;
    if (!reopened) return;
    silent_stop();
    SoundStream *stream;
    {
        std::lock_guard<std::mutex> hold(sound_device.lock);
        stream = sound_device.stream;
    }
    int64_t at = stream ? varnStreamGetFrame(stream) : 0;
    {
        std::lock_guard<std::mutex> hold(mix_lock);
        std::lock_guard<std::mutex> hold2(sound_device.lock);
        device_stream = reopened;
        sound_device.id = SDL_GetAudioStreamDevice(reopened);
        sound_device.buffer_frames = reopen.buffer_frames;
        sound_device.base_latency_frames = reopen.buffer_frames;
        sound_device.latency_frames = reopen.buffer_frames + sound_device.delay_frames;
        sound_device.mix.latency_frames = sound_device.latency_frames;
        latency_follow = LatencyFollow{0, 0, 0.0, static_cast<double>(sound_device.latency_frames), 0, varnSoundNowNs()};
        active_generation = reopen.generation;
        sound_device.lost = 0;
    }
    if (stream) varnStreamSetFrame(stream, at);
    watch_device(reopened);
    SDL_ResumeAudioStreamDevice(reopened);
    varnNotef("the sound is back");
}

void varnSoundCheck() {
    if (!sound_device.initialised || sound_device.output != SOUND_OUTPUT_DEVICE) return;
    if (!sound_device.lost) {
        if (device_removed.exchange(0) && !playback_device_left()) lose_device();
        return;
    }
    int done;
    {
        std::lock_guard<std::mutex> hold(reopen.lock);
        done = reopen.done;
    }
    if (done) take_back_device();
}

int varnSoundInit(int rate, int output) {
    if (sound_device.initialised) {
        sound_error = SOUND_ERR_INITIALISED;
        return 0;
    }
    if (rate <= 0) {
        sound_error = SOUND_ERR_INVALID_PARAM;
        return 0;
    }
    sound_device.output = output;
    sound_device.rate = rate;
    sound_device.id = 0;
    sound_device.lost = 0;
    if (output == SOUND_OUTPUT_MANUAL) {
        // Nothing is queued ahead: what was mixed is what counts as heard.
        sound_device.buffer_frames = 0;
        sound_device.latency_frames = 0;
        sound_device.base_latency_frames = 0;
        reset_mix_record();
        active_generation = 0;  // the caller mixes
        sound_device.initialised = 1;
        sound_error = SOUND_OK;
        return 1;
    }
    SDL_AudioStream *stream = nullptr;
    int buffer_frames = 0;
    char why[256];
    if (output == SOUND_OUTPUT_DEVICE) {
        stream = open_sdl_device(nullptr, rate, &buffer_frames, why, sizeof why);
        if (!stream) {
            varnNotef("no sound device (%s); playing silently in real time", why);
            sound_device.output = SOUND_OUTPUT_SILENT;
        }
    }
    sound_device.initialised = 1;
    sound_error = SOUND_OK;
    if (!stream) {
        // Heard nowhere: what was mixed is heard at once, on the monotonic clock.
        sound_device.buffer_frames = SOUND_BUFFER_FRAMES;
        sound_device.latency_frames = 0;
        sound_device.base_latency_frames = 0;
        reset_mix_record();
        silent_start(varnSoundNowNs());
        return 1;
    }
    const char *driver = SDL_GetCurrentAudioDriver();
    snprintf(device_driver, sizeof device_driver, "%s", driver ? driver : "");
    device_stream = stream;
    sound_device.id = SDL_GetAudioStreamDevice(stream);
    sound_device.buffer_frames = buffer_frames;
    // While a mix runs, the buffer filled by the previous one is being
    // played: the count until the server tells its own.
    sound_device.base_latency_frames = buffer_frames;
    sound_device.latency_frames = buffer_frames + sound_device.delay_frames;
    reset_mix_record();  // the device starts paused: nothing mixed yet
    active_generation = last_generation;
    // PulseAudio, or PipeWire's server behind SDL's own driver for it.
    if (strcmp(device_driver, "pulseaudio") == 0 || strcmp(device_driver, "pipewire") == 0) {
        varnServerLatencyStart();
    }
    watch_device(stream);
    SDL_ResumeAudioStreamDevice(stream);
    return 1;
}

void varnSoundSetDelayMs(int ms) {
    std::lock_guard<std::mutex> hold(sound_device.lock);
    int frames = static_cast<int>(static_cast<int64_t>(ms) * (sound_device.rate ? sound_device.rate : SOUND_RATE) / 1000);
    if (sound_device.output == SOUND_OUTPUT_DEVICE) {
        sound_device.latency_frames += frames - sound_device.delay_frames;
        latency_follow.applied += frames - sound_device.delay_frames;
    }
    sound_device.delay_frames = frames;
}

void varnSoundClose() {
    if (!sound_device.initialised) return;
    if (sound_device.output != SOUND_OUTPUT_MANUAL) {
        int reopened_ended = reopen_finish();
        silent_stop();
        varnServerLatencyStop();
        watch_device(nullptr);
        SDL_AudioStream *stream = device_stream;
        device_stream = nullptr;
        if (!reopened_ended) {
            sound_device.abandoned = 1;  // SDL's audio is the reopening thread's until the process ends
        } else {
            if (reopen.stream && sound_device.lost) stream = reopen.stream;  // opened, never taken back
            reopen.stream = nullptr;
            if (stream && !close_sdl_device(stream, 1)) sound_device.abandoned = 1;
        }
    }
    active_generation = 0;
    sound_device.id = 0;
    sound_device.initialised = 0;
    sound_device.lost = 0;
    reset_mix_record();
}

int varnSoundAttach(SoundStream *stream) {
    if (!sound_device.initialised) {
        sound_error = SOUND_ERR_NOT_INITIALISED;
        return 0;
    }
    std::lock_guard<std::mutex> hold(sound_device.lock);
    if (sound_device.stream && sound_device.stream != stream) {
        sound_error = SOUND_ERR_PLAY;
        return 0;
    }
    sound_device.stream = stream;
    return 1;
}

void varnSoundDetach(SoundStream *stream) {
    if (!sound_device.initialised) return;
    // Every mix holds mix_lock: taking it waits for a running one, after
    // which the stream is no longer touched.
    std::lock_guard<std::mutex> hold(mix_lock);
    std::lock_guard<std::mutex> hold2(sound_device.lock);
    if (sound_device.stream == stream) sound_device.stream = nullptr;
}

// The latency the mix record carries, under sound_device.lock: the server's
// answers, each read against the mixes written by the moment it came and
// smoothed, followed at a bounded rate, with the delay added.
static void follow_latency(int64_t now, int frames) {
    LatencyFollow &f = latency_follow;
    int64_t usec, at_ns;
    unsigned serial;
    if (now - f.opened_ns >= latency_ignore_ns && varnServerLatencyRead(&usec, &at_ns, &serial)) {
        if (!f.known || serial != f.serial) {
            // What was written when the answer came, less what was queued
            // then, is what was being heard then; run on in real time to now,
            // it gives the latency of the mix starting now.
            int64_t written = 0;
            for (int i = 0; i < LATENCY_MIXES; i++) {
                const MixMoment &m = latency_mixes[i];
                if (m.time_ns && m.time_ns <= at_ns && m.end > written) written = m.end;
            }
            double heard = written - static_cast<double>(usec) * sound_device.rate / 1e6 +
                           static_cast<double>(now - at_ns) * sound_device.rate / 1e9;
            double answer = static_cast<double>(sound_device.frames_mixed) - heard;
            if (answer < 0) answer = 0;
            f.measured = f.known ? f.measured + (answer - f.measured) * 0.25 : answer;
            if (!f.known) f.first_ns = now;
            f.known = 1;
            f.serial = serial;
        }
    }
    double target = (f.known ? f.measured : sound_device.base_latency_frames) + sound_device.delay_frames;
    if (!f.known || now - f.first_ns < latency_settle_ns) {
        f.applied = target;
    } else {
        double step = latency_slew * frames;
        if (target > f.applied + step) f.applied += step;
        else if (target < f.applied - step) f.applied -= step;
        else f.applied = target;
    }
    int latency = static_cast<int>(f.applied + (f.applied < 0 ? -0.5 : 0.5));
    // The clock's real-time bound moves with the latency: a stream heard
    // later runs that much behind real time, one heard sooner ahead of it.
    if (sound_device.stream) sound_device.stream->origin_frame -= latency - sound_device.latency_frames;
    sound_device.latency_frames = latency;
}

// One mix by the mixer of `generation`; the others (a device lost, or not yet
// taken back) write silence.
static void mix_at(float *out, int frames, int64_t now, unsigned generation) {
    std::lock_guard<std::mutex> mixing(mix_lock);
    if (generation != active_generation.load()) {
        memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
        return;
    }
    SoundStream *stream;
    int64_t start;
    {
        std::lock_guard<std::mutex> hold(sound_device.lock);
        if (sound_device.output == SOUND_OUTPUT_DEVICE && generation != 0) follow_latency(now, frames);
        sound_device.mix.latency_frames = sound_device.latency_frames;
        stream = sound_device.stream;
        start = sound_device.frames_mixed;
    }
    if (stream)
        varnStreamMix(stream, out, frames, start, now);
    else
        memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
    {
        std::lock_guard<std::mutex> hold(sound_device.lock);
        sound_device.mix.mix_start = start;
        sound_device.mix.mix_frames = frames;
        sound_device.mix.mix_time_ns = now;
        sound_device.mix.mixes++;
        sound_device.frames_mixed = start + frames;
        latency_mixes[latency_mix_next] = MixMoment{now, start + frames};
        latency_mix_next = (latency_mix_next + 1) % LATENCY_MIXES;
    }
    if (stream) varnStreamNotifyEnd(stream);
}

void varnSoundMix(float *out, int frames) { mix_at(out, frames, varnSoundNowNs(), active_generation.load()); }
