// The mix the arrangement renders into: full-length stereo buses, each
// track_frames() long, plus the list of kick starts that drives ducking.
//
// Invariants: every bus of a Mix has the same length; voices add into buses
// (never overwrite) and clip themselves to the bus end; `kicks` is ascending
// once the arrangement has run.
#pragma once

#include <vector>

struct Bus {
    std::vector<float> left, right;
};

struct Mix {
    Bus drums;                  // kick, hats, claps, snares: never ducked
    Bus music;                  // bass, stabs, pads, leads, arpeggios: ducked by the kick
    Bus fx;                     // hits, crashes, risers: outside the intro filter and ducking
    std::vector<float> reverb;  // reverb send (mono)
    std::vector<float> echo;    // ping-pong delay send (mono)
    std::vector<long> kicks;    // start frame of every kick
};

// Where a voice sends its output: a level, a dry bus and two mono sends.
struct Out {
    float level;
    Bus *dry;
    std::vector<float> *reverb;
    std::vector<float> *echo;
    float reverb_send;
    float echo_send;
};

void bus_init(Bus &bus, long frames);
long bus_frames(const Bus &bus);
void mix_init(Mix &mix, long frames);

// Frames a voice of `length` frames starting at `start` may write.
inline long voice_span(const Bus &bus, long start, long length) {
    long room = long(bus.left.size()) - start;
    return start < 0 ? 0 : (length < room ? length : room);
}

inline void bus_add(Bus &bus, long i, float l, float r) {
    bus.left[i] += l;
    bus.right[i] += r;
}

inline void out_add(const Out &o, long i, float l, float r) {
    l *= o.level;
    r *= o.level;
    bus_add(*o.dry, i, l, r);
    float mono = 0.5f * (l + r);
    if (o.reverb_send > 0.0f) (*o.reverb)[i] += mono * o.reverb_send;
    if (o.echo_send > 0.0f) (*o.echo)[i] += mono * o.echo_send;
}
