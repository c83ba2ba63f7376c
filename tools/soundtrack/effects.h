// Whole-bus effects, run once over a full-length bus after the arrangement
// has played every voice: reverb and ping-pong echo returns, kick ducking
// and filter sweeps.
//
// Effects read and write whole buses in place or into a target bus; they
// keep no state between calls, so the same input always gives the same
// output.
#pragma once

#include <vector>

#include "mix.h"

// Adds the wet output of a stereo hall reverb fed with the mono `send` into
// `target`.
void reverb_return(const std::vector<float> &send, Bus &target, float wet);

// Adds a ping-pong echo of the mono `send` (delay in frames, feedback 0..1,
// darkened on every repeat) into `target`.
void echo_return(const std::vector<float> &send, Bus &target, long delay, float feedback, float wet);

// Pumps the bus down by `depth` at every kick start, recovering with time
// constant release_s (each kick restarts the envelope).
void duck_under_kicks(Bus &bus, const std::vector<long> &kicks, float depth, float release_s);

// Low-pass the frames [from, to) with a cutoff moving exponentially from
// from_hz to to_hz.
void lowpass_sweep(Bus &bus, long from, long to, float from_hz, float to_hz);
