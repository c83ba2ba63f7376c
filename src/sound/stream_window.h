// The analysis window of a stream: decoded samples ending at a position.
//
// A second decoder over the same image, used on the main thread only, so the
// window at a position is always the decoded file there, whatever the audio
// thread is doing: the same position gives the same samples. A ring of recent
// mono samples serves the usual case (the position moves forward by a frame's
// worth, or sits still while the show is paused) without seeking; any other
// jump seeks the decoder, which decodes the same samples.
#pragma once

#include <cstdint>

struct SoundStream;

// Mono samples kept (a power of two, 370 ms at 44100 Hz).
#define STREAM_WINDOW_RING 16384
// Forward jumps up to this many frames are decoded through, longer ones seek.
#define STREAM_WINDOW_FORWARD 44100

// The `count` (at most 8192) mono samples (the mean of the channels) ending
// just before frame `end`; frames before 0 or past the end are silence.
void varnStreamWindow(SoundStream *stream, int64_t end, int count, float *mono);
