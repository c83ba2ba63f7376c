// The audio device over SDL2 and the per-buffer mix.
#include "sound/sound_device.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/fatal.h"
#include "sound/driver_messages.h"
#include "sound/sound_stream.h"

SoundDevice sound_device;

static int sound_error = SOUND_OK;

float varnSoundGetVersion() { return SOUND_LAYER_VERSION; }

int varnSoundGetError() { return sound_error; }

void varnSoundSetError(int code) { sound_error = code; }

int64_t varnSoundNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

static void SDLCALL device_callback(void *, Uint8 *buffer, int bytes) {
    varnSoundMix(reinterpret_cast<float *>(buffer), bytes / static_cast<int>(2 * sizeof(float)));
}

static void reset_mix_record() {
    std::lock_guard<std::mutex> hold(sound_device.lock);
    sound_device.stream = nullptr;
    sound_device.frames_mixed = 0;
    SoundMixRecord &mix = sound_device.mix;
    mix.output = sound_device.output;
    mix.rate = sound_device.rate;
    mix.latency_frames = sound_device.latency_frames;
    mix.mixes = 0;
    mix.mix_start = 0;
    mix.mix_frames = 0;
    mix.mix_time_ns = 0;
}

// Starts SDL's audio with `driver` (null: SDL_AUDIODRIVER or SDL's own choice)
// and opens its default device; the device id, or 0 with SDL's reason in
// `why` and the audio subsystem stopped.
static SDL_AudioDeviceID open_sdl_device(const char *driver, int rate, SDL_AudioSpec *have, char *why,
                                         size_t why_size) {
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    int started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!started) {
        snprintf(why, why_size, "%s", SDL_GetError());
        return 0;
    }
    varnQuietDriverMessages();
    SDL_AudioSpec want = {};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = SOUND_BUFFER_FRAMES;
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
    if (output == SOUND_OUTPUT_MANUAL) {
        // Nothing is queued ahead: what was mixed is what counts as heard.
        sound_device.buffer_frames = 0;
        sound_device.latency_frames = 0;
        reset_mix_record();
        sound_device.initialised = 1;
        sound_error = SOUND_OK;
        return 1;
    }
    SDL_AudioSpec have = {};
    SDL_AudioDeviceID id = 0;
    char why[256];
    if (output == SOUND_OUTPUT_DEVICE) {
        id = open_sdl_device(nullptr, rate, &have, why, sizeof why);
        if (id == 0) {
            varnNotef("no sound device (%s); playing silently on SDL_AUDIODRIVER=dummy", why);
            sound_device.output = SOUND_OUTPUT_SILENT;
        }
    }
    if (id == 0) id = open_sdl_device("dummy", rate, &have, why, sizeof why);
    if (id == 0) {
        sound_error = SOUND_ERR_INIT;
        return 0;
    }
    sound_device.id = id;
    sound_device.buffer_frames = have.samples;
    // While a mix runs, the buffer filled by the previous one is being played.
    sound_device.latency_frames = have.samples;
    reset_mix_record();  // the device starts paused: nothing mixed yet
    sound_device.initialised = 1;
    sound_error = SOUND_OK;
    SDL_PauseAudioDevice(id, 0);
    return 1;
}

void varnSoundClose() {
    if (!sound_device.initialised) return;
    if (sound_device.output != SOUND_OUTPUT_MANUAL) {
        SDL_CloseAudioDevice(sound_device.id);  // joins the audio thread
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    sound_device.id = 0;
    sound_device.initialised = 0;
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
    // SDL holds the device lock for the whole callback: taking it waits for a
    // running mix, after which the stream is no longer touched.
    if (sound_device.output != SOUND_OUTPUT_MANUAL) SDL_LockAudioDevice(sound_device.id);
    {
        std::lock_guard<std::mutex> hold(sound_device.lock);
        if (sound_device.stream == stream) sound_device.stream = nullptr;
    }
    if (sound_device.output != SOUND_OUTPUT_MANUAL) SDL_UnlockAudioDevice(sound_device.id);
}

void varnSoundMix(float *out, int frames) {
    int64_t now = varnSoundNowNs();
    SoundStream *stream;
    int64_t start;
    {
        std::lock_guard<std::mutex> hold(sound_device.lock);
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
    }
    if (stream) varnStreamNotifyEnd(stream);
}
