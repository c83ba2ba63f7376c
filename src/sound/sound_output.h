// Sound outputs: where the mixed samples go, behind one small interface.
//
// Three outputs, each in a file of its own: the sound server's stream (a
// stream of our own on the server, with the server's own timing: Linux's
// PulseAudio or PipeWire, Windows' audio engine; unix/server_output.cpp,
// win32/server_output.cpp), SDL's audio device (sdl_output.cpp) and the
// silent output (silent_output.cpp: a thread of our own that mixes on the
// monotonic clock into nowhere). The device (sound_device.h) chooses one,
// hands it the mix to pull from, and replaces it when it is lost. An output
// knows nothing of the device or the streams: it only calls the pull it was
// given, from its own thread, and answers what it is asked.
//
// Invariants every output keeps:
//   - open, close, finish, playing, ready and heard run on the main thread;
//     the pull runs on the output's own thread, never while the caller of
//     one of those waits for it, and never after close has returned;
//   - nothing waits on a server or a driver without a bound: close and
//     finish give up after a few hundred milliseconds and leave the rest
//     behind (the process ends without it);
//   - frames are stereo 32-bit floats at the rate it was opened with.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

// Fills `frames` stereo frames, pulled at monotonic time `at_ns` (the
// silent output gives the moment the pull was due). `queued` is how many
// frames handed over before these are still to be heard (the output's
// latency at this moment); `generation` is the one the output was opened with.
typedef void (*SoundPull)(float *out, int frames, int64_t queued, int64_t at_ns, unsigned generation);

struct SoundOutputKind {
    const char *name;
    // Opens and starts pulling. `start_ns` is when the first pull is due (the
    // silent output keeps that time; the others pull when they need).
    // `wait`: 1 at start-up, where the caller must know at once whether
    // sound is heard; 0 when reopening, where a failure shows later through
    // `playing`. 1 opened; 0 failed, try the next output; -1 failed, and no
    // later output should be tried either (a server answered: another
    // output would reach the same one). `why` says why in a few words.
    int (*open)(int rate, int64_t start_ns, SoundPull pull, unsigned generation, int wait, char *why,
                size_t why_size);
    // Stops pulling; what is needed to notice the output's return stays.
    void (*close)();
    // Releases everything (the end of the process's sound).
    void (*finish)();
    // 0 once the output stopped playing by itself (its device or its server
    // went away, or the stream failed).
    int (*playing)();
    // 1 when opening again is worth a try now (the server is back and has a
    // sink, the device opens again). Never waits.
    int (*ready)();
    // The output's own timing: 1 with the frame heard at monotonic time
    // *at_ns (counted from the first frame pulled since open), 0 while it is
    // not known (the output keeps no time of its own, or nothing is heard yet).
    int (*heard)(double *frame, int64_t *at_ns);
};

extern const SoundOutputKind sound_server_output;  // unix/ or win32/server_output.cpp
extern const SoundOutputKind sound_sdl_output;     // sdl_output.cpp
extern const SoundOutputKind sound_silent_output;  // silent_output.cpp

// The SDL driver of the opened SDL output ("" before one opened).
const char *varnSdlOutputDriver();

// Monotonic clock in nanoseconds (the steady clock).
inline int64_t varnSoundNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
