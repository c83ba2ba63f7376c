// SDL's audio device as an output, over SDL 3: whatever driver
// SDL_AUDIODRIVER names or SDL chooses (ALSA where no sound server answers).
// SDL's device thread asks the stream for more; the device's buffer played
// meanwhile is what is queued. SDL says a device went away through its
// events (SDL_EVENT_AUDIO_DEVICE_REMOVED).
#include <SDL3/SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "sound/driver_messages.h"
#include "sound/sound_output.h"

// Frames per device buffer asked of SDL: 23 ms at 44100 Hz.
static const int sdl_buffer_frames = 1024;
// How long closing a device may take before it is left behind.
static const int close_wait_ms = 300;
// Between attempts to reopen a lost device.
static const int reopen_every_ms = 1000;

struct SdlOutput {
    SDL_AudioStream *stream;  // the playing device's stream, null while none
    int rate;
    SoundPull pull;
    unsigned generation;
    int buffer_frames;
    int abandoned;         // SDL's audio was left to a thread that did not end in time
    int lost;              // SDL said the device went away, and none is left
    char driver[64];       // the driver the first device was opened with
};
static SdlOutput sdl;

const char *varnSdlOutputDriver() { return sdl.driver; }

// SDL asks for `additional` more bytes of the stream: mixed here in pieces
// of at most 4096 frames, all at the moment of the request. The device's
// buffer handed over last is the one playing meanwhile.
static void SDLCALL device_callback(void *, SDL_AudioStream *stream, int additional, int) {
    float buffer[2 * 4096];
    int frames = additional / static_cast<int>(2 * sizeof(float));
    int64_t now = varnSoundNowNs();
    while (frames > 0) {
        int n = std::min(frames, 4096);
        sdl.pull(buffer, n, sdl.buffer_frames, now, sdl.generation);
        SDL_PutAudioStreamData(stream, buffer, n * static_cast<int>(2 * sizeof(float)));
        frames -= n;
    }
}

// The device whose removal SDL's events report as the sound lost.
static std::atomic<SDL_AudioDeviceID> watched_device{0};
static std::atomic<int> device_removed{0};
static std::atomic<SDL_AudioDeviceID> removed_device{0};

// SDL's word that a playback device went away (the server gone, the sink
// removed). The stream opened on the default device stays on it until SDL
// finds another default: the sound is lost where no playback device is left.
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

// From now on the removal of the device of `stream` counts as the sound lost.
static void watch_device(SDL_AudioStream *stream) {
    static int watching = 0;
    if (!watching) watching = SDL_AddEventWatch(watch_devices, nullptr);
    device_removed = 0;
    watched_device = stream ? SDL_GetAudioStreamDevice(stream) : 0;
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

// Starts SDL's audio with `driver` (null: SDL_AUDIODRIVER or SDL's own
// choice) and opens its default device, paused, with a stream of `rate`
// stereo floats (SDL converts to whatever the hardware takes); the stream
// with the device's buffer in frames, or null with SDL's reason in `why` and
// the audio subsystem stopped.
static SDL_AudioStream *open_sdl_device(const char *driver, int rate, int *buffer_frames, char *why,
                                        size_t why_size) {
    if (driver && *driver) SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, driver, SDL_HINT_OVERRIDE);
    int started = SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (driver && *driver) SDL_ResetHint(SDL_HINT_AUDIO_DRIVER);
    if (!started) {
        snprintf(why, why_size, "%s", SDL_GetError());
        return nullptr;
    }
    varnQuietDriverMessages();
    char frames[16];
    snprintf(frames, sizeof frames, "%d", sdl_buffer_frames);
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_SAMPLE_FRAMES, frames);
    SDL_AudioSpec want = {};
    want.format = SDL_AUDIO_F32;
    want.channels = 2;
    want.freq = rate;
    SDL_AudioStream *stream =
        SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &want, device_callback, nullptr);
    if (!stream) {
        snprintf(why, why_size, "%s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_AudioSpec have = {};
    int sample_frames = 0;
    SDL_GetAudioDeviceFormat(SDL_GetAudioStreamDevice(stream), &have, &sample_frames);
    *buffer_frames = sample_frames > 0 ? sample_frames : sdl_buffer_frames;
    return stream;
}

// --- reopening a lost device ------------------------------------------------
// A thread of its own closes the lost device, then tries to open the driver
// again about once a second; the opened device (paused) waits for `open` to
// take it. The main thread never waits on it without a bound.

struct Reopen {
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    int running;
    int stop;
    int done;                  // finished: `stream` is the opened device's, or null
    SDL_AudioStream *lost;
    SDL_AudioStream *stream;
    int buffer_frames;
};
static Reopen &reopen = *new Reopen();  // never destroyed: it may be left running at exit

static void reopen_run() {
    close_sdl_device(reopen.lost, 1);
    std::unique_lock<std::mutex> hold(reopen.lock);
    while (!reopen.stop) {
        hold.unlock();
        int buffer_frames = 0;
        char why[256];
        SDL_AudioStream *stream = open_sdl_device(sdl.driver, sdl.rate, &buffer_frames, why, sizeof why);
        hold.lock();
        if (stream) {
            if (reopen.stop) {
                hold.unlock();
                close_sdl_device(stream, 1);
                hold.lock();
                break;
            }
            reopen.stream = stream;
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
    reopen.running = 0;
    return done;
}

// --- the output ---------------------------------------------------------------

static int sdl_open(int rate, int64_t, SoundPull pull, unsigned generation, int, char *why, size_t why_size) {
    if (sdl.abandoned) {
        snprintf(why, why_size, "SDL's audio did not close in time");
        return 0;
    }
    sdl.rate = rate;
    sdl.pull = pull;
    sdl.generation = generation;
    SDL_AudioStream *stream = nullptr;
    if (reopen.running) {
        // The device the reopening thread opened, if it has finished.
        {
            std::lock_guard<std::mutex> hold(reopen.lock);
            if (!reopen.done) {
                snprintf(why, why_size, "not reopened yet");
                return 0;
            }
        }
        reopen.thread.join();
        reopen.running = 0;
        stream = reopen.stream;
        reopen.stream = nullptr;
        sdl.buffer_frames = reopen.buffer_frames;
        if (!stream) {
            snprintf(why, why_size, "not reopened");
            return 0;
        }
    } else {
        stream = open_sdl_device(nullptr, rate, &sdl.buffer_frames, why, why_size);
        if (!stream) return 0;
        const char *driver = SDL_GetCurrentAudioDriver();
        snprintf(sdl.driver, sizeof sdl.driver, "%s", driver ? driver : "");
    }
    sdl.stream = stream;
    sdl.lost = 0;
    watch_device(stream);
    SDL_ResumeAudioStreamDevice(stream);
    return 1;
}

// Lost (or given up): the reopening thread takes the device and closes it.
static void sdl_close() {
    if (!sdl.stream || reopen.running) return;
    watch_device(nullptr);
    reopen.stop = reopen.done = 0;
    reopen.lost = sdl.stream;
    reopen.stream = nullptr;
    sdl.stream = nullptr;
    reopen.running = 1;
    reopen.thread = std::thread(reopen_run);
}

static void sdl_finish() {
    if (!reopen_finish()) {
        sdl.abandoned = 1;  // SDL's audio is the reopening thread's until the process ends
    } else {
        watch_device(nullptr);
        SDL_AudioStream *stream = sdl.stream ? sdl.stream : reopen.stream;  // playing, or opened and never taken
        reopen.stream = nullptr;
        if (stream && !close_sdl_device(stream, 1)) sdl.abandoned = 1;
    }
    sdl.stream = nullptr;
}

static int sdl_playing() {
    if (!sdl.stream) return 0;
    if (device_removed.exchange(0) && !playback_device_left()) sdl.lost = 1;
    return !sdl.lost;
}

static int sdl_ready() {
    if (!reopen.running) return 0;
    std::lock_guard<std::mutex> hold(reopen.lock);
    return reopen.done;
}

static int sdl_heard(double *, int64_t *) { return 0; }

const SoundOutputKind sound_sdl_output = {
    "SDL", sdl_open, sdl_close, sdl_finish, sdl_playing, sdl_ready, sdl_heard,
};
