// The sound device: the output chosen, its loss and return, and the mix.
#include "sound/sound_device.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/fatal.h"
#include "sound/heard_filter.h"
#include "sound/sound_gain.h"

SoundDevice sound_device;

// Serialises the mixes (an output's thread, the silent output's) with
// detaching; the output allowed to touch the source is the one whose
// generation is active; one opened again becomes active at its first pull.
static std::mutex mix_lock;
static std::atomic<unsigned> active_generation{0};
static std::atomic<unsigned> pending_generation{0};
static unsigned last_generation = 0;

// The real output (the server's stream or SDL's), while one plays or is
// being opened again; the silent output stands in meanwhile.
static const SoundOutputKind *real_output = nullptr;
static int silent_running = 0;
enum RealState { REAL_NONE, REAL_PLAYING, REAL_LOST, REAL_REOPENING };
static int real_state = REAL_NONE;

// Under sound_device.lock: the device frame of the active output's first
// frame, and the smoothed heard position of it.
static int64_t output_base = 0;
static HeardFilter heard_filter;

static int sound_error = SOUND_OK;

float varnSoundGetVersion() { return SOUND_LAYER_VERSION; }

int varnSoundGetError() { return sound_error; }

void varnSoundSetError(int code) { sound_error = code; }

static void mix_at(float *out, int frames, int64_t queued, int64_t now, unsigned generation);

static void output_pull(float *out, int frames, int64_t queued, int64_t at_ns, unsigned generation) {
    mix_at(out, frames, queued, at_ns, generation);
}

static void reset_mix_record() {
    std::lock_guard<std::mutex> hold(sound_device.lock);
    sound_device.source = nullptr;
    sound_device.source_mix = nullptr;
    sound_device.source_mixed = nullptr;
    sound_device.frames_mixed = 0;
    sound_device.latency_frames = 0;
    SoundMixRecord &mix = sound_device.mix;
    mix = SoundMixRecord{};
    mix.output = sound_device.output;
    mix.rate = sound_device.rate;
    output_base = 0;
    heard_filter = HeardFilter{};
}

// Starts the silent output from the next device frame on, as if its first
// pull were due at `start_ns`.
static void silent_start(int64_t start_ns) {
    unsigned generation = ++last_generation;
    active_generation = generation;
    char why[8];
    sound_silent_output.open(sound_device.rate, start_ns, output_pull, generation, 0, why, sizeof why);
    silent_running = 1;
}

static void silent_stop() {
    if (!silent_running) return;
    sound_silent_output.close();
    silent_running = 0;
}

// The real output stopped by itself: the silent output mixes on from where
// the output would have been by now, and the output is asked once a frame
// whether it can play again.
static void lose_output() {
    int64_t due;
    {
        std::lock_guard<std::mutex> hold(sound_device.lock);
        const SoundMixRecord &m = sound_device.mix;
        due = m.mixes ? m.mix_time_ns + static_cast<int64_t>(m.mix_frames) * 1000000000LL / m.rate : varnSoundNowNs();
    }
    {
        std::lock_guard<std::mutex> hold(mix_lock);
        silent_start(due);
        std::lock_guard<std::mutex> hold2(sound_device.lock);
        heard_filter = HeardFilter{};
    }
    real_output->close();
    real_state = REAL_LOST;
    sound_device.lost = 1;
    varnNotef("the sound is lost (the sound device or its server went away); playing silently until it comes back");
}

int varnSoundCheck() {
    if (!sound_device.initialised || !real_output) return 0;
    switch (real_state) {
        case REAL_PLAYING:
            if (!real_output->playing()) lose_output();
            return 0;
        case REAL_LOST:
            if (real_output->ready()) {
                unsigned generation = ++last_generation;
                pending_generation = generation;
                char why[128];
                if (real_output->open(sound_device.rate, varnSoundNowNs(), output_pull, generation, 0, why,
                                      sizeof why) > 0)
                    real_state = REAL_REOPENING;
                else
                    pending_generation = 0;
            }
            return 0;
        case REAL_REOPENING:
            if (active_generation.load() == pending_generation.load()) {
                // Its first pull has come: the silent output is idle now.
                silent_stop();
                pending_generation = 0;
                real_state = REAL_PLAYING;
                sound_device.lost = 0;
                varnNotef("the sound is back");
                return 1;
            }
            if (!real_output->playing()) {
                // Failed before it played: tried again when it can be.
                pending_generation = 0;
                real_output->close();
                real_state = REAL_LOST;
            }
            return 0;
        default: return 0;
    }
}

// The output a user's SDL_AUDIODRIVER asks for: a driver of SDL's other
// than a sound server's means SDL's device; unset, or a server's, our own
// stream on the server first.
static int sdl_driver_asked() {
    const char *driver = getenv("SDL_AUDIODRIVER");
    if (!driver || !*driver) return 0;
    return strcmp(driver, "pulseaudio") != 0 && strcmp(driver, "pulse") != 0 && strcmp(driver, "pipewire") != 0;
}

// Opens the first real output that plays; 0 with the reasons in `why`.
static int open_real_output(int rate, char *why, size_t why_size) {
    const SoundOutputKind *order[2] = {&sound_server_output, &sound_sdl_output};
    int first = sdl_driver_asked() ? 1 : 0;
    why[0] = 0;
    for (int i = first; i < 2; i++) {
        char reason[256];
        unsigned generation = ++last_generation;
        active_generation = generation;
        int opened = order[i]->open(rate, varnSoundNowNs(), output_pull, generation, 1, reason, sizeof reason);
        if (opened > 0) {
            real_output = order[i];
            real_state = REAL_PLAYING;
            return 1;
        }
        size_t used = strlen(why);
        snprintf(why + used, why_size - used, "%s%s", used ? "; " : "", reason);
        if (opened < 0) break;
    }
    active_generation = 0;
    return 0;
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
    sound_device.lost = 0;
    sound_device.output_name = "";
    real_output = nullptr;
    real_state = REAL_NONE;
    reset_mix_record();
    sound_device.initialised = 1;
    sound_error = SOUND_OK;
    if (output == SOUND_OUTPUT_MANUAL) {
        active_generation = 0;  // the caller mixes: nothing is queued ahead
        return 1;
    }
    char why[512];
    if (output == SOUND_OUTPUT_DEVICE) {
        if (open_real_output(rate, why, sizeof why)) {
            sound_device.output_name = real_output->name;
            return 1;
        }
        varnNotef("no sound device (%s); playing silently in real time", why);
        sound_device.output = SOUND_OUTPUT_SILENT;
        std::lock_guard<std::mutex> hold(sound_device.lock);
        sound_device.mix.output = SOUND_OUTPUT_SILENT;
    }
    // Heard nowhere: what was mixed is heard at once, on the monotonic clock.
    sound_device.output_name = sound_silent_output.name;
    silent_start(varnSoundNowNs());
    return 1;
}

void varnSoundSetDelayMs(int ms) {
    std::lock_guard<std::mutex> hold(sound_device.lock);
    int frames = static_cast<int>(static_cast<int64_t>(ms) * (sound_device.rate ? sound_device.rate : SOUND_RATE) / 1000);
    sound_device.delay_frames = sound_device.output == SOUND_OUTPUT_DEVICE ? frames : 0;
}

void varnSoundClose() {
    if (!sound_device.initialised) return;
    if (sound_device.output != SOUND_OUTPUT_MANUAL) {
        silent_stop();
        if (real_output) real_output->finish();
    }
    real_output = nullptr;
    real_state = REAL_NONE;
    active_generation = 0;
    pending_generation = 0;
    sound_device.initialised = 0;
    sound_device.lost = 0;
    sound_device.delay_frames = 0;
    reset_mix_record();
}

int varnSoundAttach(void *source, SoundSourceMix mix, SoundSourceMixed mixed) {
    if (!sound_device.initialised) {
        sound_error = SOUND_ERR_NOT_INITIALISED;
        return 0;
    }
    std::lock_guard<std::mutex> hold(sound_device.lock);
    if (sound_device.source && sound_device.source != source) {
        sound_error = SOUND_ERR_PLAY;
        return 0;
    }
    sound_device.source = source;
    sound_device.source_mix = mix;
    sound_device.source_mixed = mixed;
    return 1;
}

void varnSoundDetach(void *source) {
    if (!sound_device.initialised) return;
    // Every mix holds mix_lock: taking it waits for a running one, after
    // which the source is no longer touched.
    std::lock_guard<std::mutex> hold(mix_lock);
    std::lock_guard<std::mutex> hold2(sound_device.lock);
    if (sound_device.source == source) sound_device.source = nullptr;
}

int varnSoundHeardAt(int64_t at_ns, int64_t *frame) {
    if (!sound_device.initialised || real_state != REAL_PLAYING) return 0;
    unsigned generation = active_generation.load();
    double heard;
    int64_t heard_ns;
    if (!real_output->heard(&heard, &heard_ns)) return 0;
    std::lock_guard<std::mutex> hold(sound_device.lock);
    if (generation != active_generation.load() || sound_device.mix.mixes == 0) return 0;
    double raw = static_cast<double>(output_base) + heard - sound_device.delay_frames;
    double ceiling = static_cast<double>(sound_device.frames_mixed) - sound_device.delay_frames;
    double smooth = varnHeardFilterStep(&heard_filter, raw, ceiling, heard_ns, sound_device.rate);
    double at = smooth + static_cast<double>(at_ns - heard_ns) * sound_device.rate / 1e9;
    *frame = static_cast<int64_t>(at < 0 ? 0 : at);
    return 1;
}

// One mix by the output of `generation`; the others (an output lost, the
// silent one once the real one is back) write silence.
static void mix_at(float *out, int frames, int64_t queued, int64_t now, unsigned generation) {
    std::lock_guard<std::mutex> mixing(mix_lock);
    if (generation != 0 && generation == pending_generation.load() && generation != active_generation.load()) {
        // An output opened again takes over from here.
        active_generation = generation;
        std::lock_guard<std::mutex> hold(sound_device.lock);
        output_base = sound_device.frames_mixed;
        heard_filter = HeardFilter{};
    }
    if (generation != active_generation.load()) {
        memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
        return;
    }
    void *source;
    SoundSourceMix source_mix;
    SoundSourceMixed source_mixed;
    int64_t start;
    int latency;
    {
        std::lock_guard<std::mutex> hold(sound_device.lock);
        latency = sound_device.output == SOUND_OUTPUT_MANUAL ? 0
                                                             : static_cast<int>(queued) + sound_device.delay_frames;
        sound_device.latency_frames = latency;
        sound_device.mix.latency_frames = latency;
        source = sound_device.source;
        source_mix = sound_device.source_mix;
        source_mixed = sound_device.source_mixed;
        start = sound_device.frames_mixed;
    }
    if (source)
        source_mix(source, out, frames, start, now, latency);
    else
        memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
    varnApplySoundGain(out, frames);  // the show's own volume, on what every output gets
    {
        std::lock_guard<std::mutex> hold(sound_device.lock);
        sound_device.mix.mix_start = start;
        sound_device.mix.mix_frames = frames;
        sound_device.mix.mix_time_ns = now;
        sound_device.mix.mixes++;
        sound_device.frames_mixed = start + frames;
    }
    if (source) source_mixed(source);
}

void varnSoundMix(float *out, int frames) { mix_at(out, frames, 0, varnSoundNowNs(), active_generation.load()); }
