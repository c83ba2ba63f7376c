// Sound output: the one audio device of the process, over SDL 3 audio.
//
// Owns the device (44100 Hz, stereo, 32-bit float samples), the layer's
// version and last error code, and the mixing that the audio thread runs once
// per device buffer. At most one stream is attached at a time; the mix pulls
// its samples and records which device frames it wrote at what moment, which
// is what the stream clock turns into a heard position.
//
// Invariants callers rely on:
//   - every function runs on the main thread, except varnSoundMix, which the
//     audio thread runs (or the caller itself with SOUND_OUTPUT_MANUAL);
//   - `sound_device.lock` guards the mix record below and every field of the
//     attached stream that both threads touch; it is never held while decoding;
//   - varnSoundDetach returns only after a running mix has finished, so a
//     detached stream can be freed at once;
//   - varnSoundClose keeps the error code, so it can be read after closing,
//     and never waits on the audio thread without a bound: a device that does
//     not close in time (its server suspended or stuck) is left behind, and
//     the process ends without it;
//   - the silent output is mixed by a thread of our own on the monotonic
//     clock, so it keeps real time exactly;
//   - a real device that is lost while playing (unplugged, its server gone)
//     hands the mixing to that silent thread at once, so the clock runs on in
//     real time; varnSoundCheck then reopens the device about once a second
//     and the attached stream resumes where the clock is, in step. One line
//     on stderr says the sound was lost, one that it came back.
#pragma once

#include <cstdint>
#include <mutex>

// The layer's own version, checked by the player against what it was built for.
#define SOUND_LAYER_VERSION 1.0f
#define SOUND_RATE 44100
// Frames per device buffer asked of SDL: 23 ms at 44100 Hz.
#define SOUND_BUFFER_FRAMES 1024

// Error codes; the player keeps their texts (varnMusicErrorString). The codes
// without a comment belong to the table of texts but are never raised here.
enum SoundError {
    SOUND_OK = 0,
    SOUND_ERR_INITIALISED = 1,      // varnSoundInit called twice
    SOUND_ERR_NOT_INITIALISED = 2,  // stream call without a device
    SOUND_ERR_INIT = 3,             // the output device cannot be opened
    SOUND_ERR_DEVICE_BUSY = 4,
    SOUND_ERR_PLAY = 5,             // another stream is already playing
    SOUND_ERR_OUTPUT_FORMAT = 6,
    SOUND_ERR_COOPERATIVE_LEVEL = 7,
    SOUND_ERR_CREATE_BUFFER = 8,
    SOUND_ERR_FILE_NOT_FOUND = 9,
    SOUND_ERR_FILE_FORMAT = 10,     // not an Ogg Vorbis stream we can play
    SOUND_ERR_FILE_BAD = 11,        // cut short, damaged, empty or unreadable
    SOUND_ERR_MEMORY = 12,
    SOUND_ERR_FILE_VERSION = 13,    // a Vorbis version the decoder does not know
    SOUND_ERR_INVALID_PARAM = 14,
    SOUND_ERR_NO_EAX = 15,
    SOUND_ERR_CHANNEL_ALLOC = 16,
    SOUND_ERR_RECORD = 17,
    SOUND_ERR_MEDIAPLAYER = 18
};

enum SoundOutput {
    SOUND_OUTPUT_DEVICE,  // SDL audio device, mixed in real time by its thread
    SOUND_OUTPUT_SILENT,  // our own silent thread: mixed on the monotonic clock, heard nowhere
    SOUND_OUTPUT_MANUAL   // no device: the caller mixes (tests, offline work)
};

struct SoundStream;

// What the mixes leave for the clock: where the latest one began, how long it
// was and when it ran, with the device's rate and latency.
struct SoundMixRecord {
    int output;
    int rate;
    int latency_frames;  // frames written but not heard yet when a mix starts
    int64_t mixes;       // mixes so far
    int64_t mix_start;   // device frame where the latest mix began
    int mix_frames;      // frames of the latest mix
    int64_t mix_time_ns; // monotonic time at which the latest mix began
};

struct SoundDevice {
    int initialised;
    int output;          // SOUND_OUTPUT_SILENT also after a fallback
    unsigned int id;     // SDL audio device id (0 in manual output and while lost)
    int rate;            // frames per second
    int buffer_frames;   // frames per mix the device asks for
    int latency_frames;  // frames written but not heard yet when a mix starts
    // One device buffer: the count used until the server reports its latency.
    int base_latency_frames;
    int delay_frames;    // varnSoundSetDelayMs: heard this much later again
    int lost;            // the real device is lost; the silent thread mixes
    int abandoned;       // a device that did not close in time was left behind

    std::mutex lock;
    SoundStream *stream;   // attached stream or null
    int64_t frames_mixed;  // device frames produced since varnSoundInit
    SoundMixRecord mix;
};

extern SoundDevice sound_device;

float varnSoundGetVersion();
// Opens the output at `rate` frames per second, stereo. 1 on success; 0 with
// the error code set otherwise. A sound device that cannot be opened (no sound
// card, no sound server, a driver SDL_AUDIODRIVER names but cannot start) is
// not an error: one line on stderr says so, and the output falls back to
// SOUND_OUTPUT_SILENT, with the same clock. The ALSA library's own
// diagnostics are kept off stderr from the first device opened through it
// (SDL reports what matters in one line).
int varnSoundInit(int rate, int output);
// Stops the audio thread and releases the device, waiting at most a few
// hundred milliseconds for it. Safe when nothing is open.
void varnSoundClose();
// Main thread, once a frame: notices a lost device, and hands a reopened one
// back to the stream.
void varnSoundCheck();
// Sound heard later than the server knows (a TV's own delay, a receiver's),
// in milliseconds; negative when it is heard earlier. Real devices only.
void varnSoundSetDelayMs(int ms);
int varnSoundGetError();
void varnSoundSetError(int code);

// Attaches the stream to the device (SOUND_ERR_PLAY when another one is).
int varnSoundAttach(SoundStream *stream);
void varnSoundDetach(SoundStream *stream);

// Fills `frames` interleaved stereo frames from the attached stream (silence
// without one) and records the mix for the clock.
void varnSoundMix(float *out, int frames);

// Monotonic clock in nanoseconds.
int64_t varnSoundNowNs();
