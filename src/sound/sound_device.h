// The sound device: the one output of the process and the mix it pulls.
//
// Chooses the output (sound_output.h): on a sound server, a stream of our
// own with the server's timing; where no server answers, SDL's audio device;
// where none opens, or with --mute, the silent output. Owns the layer's
// version and last error code and the mixing every output's thread runs
// once per buffer: the attached source (a stream, which the device knows
// only by the two functions it attached) fills the buffer, and the mix
// records which device frames it wrote at what moment and how many were
// queued ahead of them, which the stream clock turns into a heard position
// where the output keeps no time of its own.
//
// Invariants callers rely on:
//   - every function runs on the main thread, except varnSoundMix, which the
//     output's thread runs (or the caller itself with SOUND_OUTPUT_MANUAL);
//   - `sound_device.lock` guards the mix record below and every field of the
//     attached stream that both threads touch; it is never held while
//     decoding, nor while an output is asked anything (varnSoundHeardAt takes
//     it itself: never call it holding the lock);
//   - varnSoundDetach returns only after a running mix has finished, so a
//     detached stream can be freed at once;
//   - varnSoundClose keeps the error code, so it can be read after closing,
//     and never waits on an output without a bound: one that does not close
//     in time (its server suspended or stuck) is left behind, and the
//     process ends without it;
//   - a real output that is lost while playing (unplugged, its server gone,
//     its only sink removed) hands the mixing to the silent output at once,
//     so the clock runs on in real time; varnSoundCheck then opens it again
//     once it can be (the server back with a sink, the device again) and
//     says so, and the owner of the stream puts it back where the clock is.
//     One line on stderr says the sound was lost, one that it came back.
#pragma once

#include <cstdint>
#include <mutex>

#include "sound/sound_output.h"

// The layer's own version, checked by the player against what it was built for.
#define SOUND_LAYER_VERSION 1.0f
#define SOUND_RATE 44100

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
    SOUND_OUTPUT_DEVICE,  // heard: the server's stream or SDL's device, mixed in real time by its thread
    SOUND_OUTPUT_SILENT,  // the silent output: mixed on the monotonic clock, heard nowhere
    SOUND_OUTPUT_MANUAL   // no device: the caller mixes (tests, offline work)
};

// The attached source: fills `frames` stereo frames from device frame
// `device_start` on, for a mix that runs at `now_ns` and is heard
// `latency_frames` later (0 with manual output: heard as mixed); then, after
// the mix, told that it ran (outside the locks: it may call its owner).
typedef void (*SoundSourceMix)(void *source, float *out, int frames, int64_t device_start, int64_t now_ns,
                               int latency_frames);
typedef void (*SoundSourceMixed)(void *source);

// What the mixes leave for the clock: where the latest one began, how long it
// was and when it ran, with the device's rate and latency; and, where the
// output keeps time of its own, the device frame it says is heard at the
// moment the clock is read.
struct SoundMixRecord {
    int output;
    int rate;
    int latency_frames;  // frames written but not heard yet when a mix starts
    int64_t mixes;       // mixes so far
    int64_t mix_start;   // device frame where the latest mix began
    int mix_frames;      // frames of the latest mix
    int64_t mix_time_ns; // monotonic time at which the latest mix began
    int timed;           // heard_frame holds (filled by the reader: varnSoundHeardAt)
    int64_t heard_frame; // the device frame heard at the moment read
};

struct SoundDevice {
    int initialised;
    int output;          // SOUND_OUTPUT_SILENT also after a fallback
    const char *output_name;  // the output playing ("server", "SDL", "silent"; "" manual)
    int rate;            // frames per second
    int latency_frames;  // frames written but not heard yet when the latest mix started
    int delay_frames;    // varnSoundSetDelayMs: heard this much later again
    int lost;            // the real output is lost; the silent output mixes

    std::mutex lock;
    void *source;        // attached source (a stream) or null
    SoundSourceMix source_mix;
    SoundSourceMixed source_mixed;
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
// Main thread, once a frame: notices a lost output, and opens it again when
// it can. 1 when the sound came back at this call: the attached stream must
// then be put back where its clock is (the new output's latency differs).
int varnSoundCheck();
// The device frame heard at monotonic time `at_ns` (now, or soon: the clock
// runs on at real time), from the output's own timing, smoothed
// (heard_filter.h) and less the delay: 1 with *frame, 0 where the output
// keeps no time of its own or has heard nothing yet (the mix record tells
// then). Takes sound_device.lock itself.
int varnSoundHeardAt(int64_t at_ns, int64_t *frame);
// Sound heard later than the server knows (a TV's own delay, a receiver's),
// in milliseconds; negative when it is heard earlier. Real devices only.
void varnSoundSetDelayMs(int ms);
int varnSoundGetError();
void varnSoundSetError(int code);

// Attaches a source to the device (SOUND_ERR_PLAY when another one is).
int varnSoundAttach(void *source, SoundSourceMix mix, SoundSourceMixed mixed);
void varnSoundDetach(void *source);

// Manual output: fills `frames` interleaved stereo frames from the attached
// source (silence without one) and records the mix for the clock.
void varnSoundMix(float *out, int frames);
