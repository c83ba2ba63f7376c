// SDL's audio device as an output: whatever driver SDL_AUDIODRIVER names or
// SDL chooses (ALSA where no sound server answers). Its device thread pulls
// one buffer at a time; the buffer played meanwhile is what is queued.
#include <SDL.h>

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
    SDL_AudioDeviceID id;  // the playing device, 0 while none
    int rate;
    SoundPull pull;
    unsigned generation;
    int buffer_frames;
    int abandoned;         // SDL's audio was left to a thread that did not end in time
    char driver[64];       // the driver the first device was opened with
};
static SdlOutput sdl;

const char *varnSdlOutputDriver() { return sdl.driver; }

static void SDLCALL device_callback(void *, Uint8 *buffer, int bytes) {
    // The buffer handed over last is the one playing while this one fills.
    sdl.pull(reinterpret_cast<float *>(buffer), bytes / static_cast<int>(2 * sizeof(float)), sdl.buffer_frames,
             varnSoundNowNs(), sdl.generation);
}

// --- closing without waiting for good ------------------------------------------

struct CloseJob {
    std::mutex lock;
    std::condition_variable finished;
    int done = 0;
};

// Closes the SDL device `id` (which joins its thread) and, with `quit`, the
// audio subsystem, on a thread of its own; 1 when that was done within
// close_wait_ms, 0 when it is left behind (the device waits on a suspended
// or stuck server).
static int close_sdl_device(SDL_AudioDeviceID id, int quit) {
    std::shared_ptr<CloseJob> job = std::make_shared<CloseJob>();
    std::thread closer([job, id, quit] {
        if (id) SDL_CloseAudioDevice(id);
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
// choice) and opens its default device, paused; the device id, or 0 with
// SDL's reason in `why` and the audio subsystem stopped.
static SDL_AudioDeviceID open_sdl_device(const char *driver, int rate, SDL_AudioSpec *have, char *why,
                                         size_t why_size) {
    if (driver && *driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    int started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (driver && *driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!started) {
        snprintf(why, why_size, "%s", SDL_GetError());
        return 0;
    }
    varnQuietDriverMessages();
    SDL_AudioSpec want = {};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = sdl_buffer_frames;
    want.callback = device_callback;
    // No allowed changes: SDL converts to whatever the hardware takes, so the
    // mix always sees `rate` stereo floats.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, have, 0);
    if (id == 0) {
        snprintf(why, why_size, "%s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return id;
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
    int done;                  // finished: `id` is the opened device, or 0
    SDL_AudioDeviceID lost_id;
    SDL_AudioDeviceID id;
    int buffer_frames;
};
static Reopen &reopen = *new Reopen();  // never destroyed: it may be left running at exit

static void reopen_run() {
    close_sdl_device(reopen.lost_id, 1);
    std::unique_lock<std::mutex> hold(reopen.lock);
    while (!reopen.stop) {
        hold.unlock();
        SDL_AudioSpec have = {};
        char why[256];
        SDL_AudioDeviceID id = open_sdl_device(sdl.driver, sdl.rate, &have, why, sizeof why);
        hold.lock();
        if (id) {
            if (reopen.stop) {
                hold.unlock();
                close_sdl_device(id, 1);
                hold.lock();
                break;
            }
            reopen.id = id;
            reopen.buffer_frames = have.samples;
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
    SDL_AudioDeviceID id = 0;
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
        id = reopen.id;
        reopen.id = 0;
        sdl.buffer_frames = reopen.buffer_frames;
        if (!id) {
            snprintf(why, why_size, "not reopened");
            return 0;
        }
    } else {
        SDL_AudioSpec have = {};
        id = open_sdl_device(nullptr, rate, &have, why, why_size);
        if (!id) return 0;
        const char *driver = SDL_GetCurrentAudioDriver();
        snprintf(sdl.driver, sizeof sdl.driver, "%s", driver ? driver : "");
        sdl.buffer_frames = have.samples;
    }
    sdl.id = id;
    SDL_PauseAudioDevice(id, 0);
    return 1;
}

// Lost (or given up): the reopening thread takes the device and closes it.
static void sdl_close() {
    if (!sdl.id || reopen.running) return;
    reopen.stop = reopen.done = 0;
    reopen.lost_id = sdl.id;
    reopen.id = 0;
    sdl.id = 0;
    reopen.running = 1;
    reopen.thread = std::thread(reopen_run);
}

static void sdl_finish() {
    if (!reopen_finish()) {
        sdl.abandoned = 1;  // SDL's audio is the reopening thread's until the process ends
    } else {
        SDL_AudioDeviceID id = sdl.id ? sdl.id : reopen.id;  // playing, or opened and never taken
        reopen.id = 0;
        if (id && !close_sdl_device(id, 1)) sdl.abandoned = 1;
    }
    sdl.id = 0;
}

static int sdl_playing() { return sdl.id && SDL_GetAudioDeviceStatus(sdl.id) != SDL_AUDIO_STOPPED; }

static int sdl_ready() {
    if (!reopen.running) return 0;
    std::lock_guard<std::mutex> hold(reopen.lock);
    return reopen.done;
}

static int sdl_heard(double *, int64_t *) { return 0; }

const SoundOutputKind sound_sdl_output = {
    "SDL", sdl_open, sdl_close, sdl_finish, sdl_playing, sdl_ready, sdl_heard,
};
