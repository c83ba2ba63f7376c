// The sound server's latency for this process's own playback stream.
//
// A thread of its own asks the server a few times a second for the stream
// this process plays (found by its process id among the server's streams)
// and keeps the latest answer: the audio queued in the server for it plus
// the sink's own latency, that is how long a frame handed over now takes to
// be heard. Nothing here waits on the server: the caller only reads the
// latest answer. Where no server reports a latency (another sound system, a
// server gone away, another operating system) there is no answer.
//
// varnServerLatencyStart and varnServerLatencyStop run on the main thread;
// varnServerLatencyRead on any thread.
#pragma once

#include <cstdint>

// Starts asking; safe to call again while running.
void varnServerLatencyStart();
// Stops asking and releases the connection.
void varnServerLatencyStop();
// Forgets the latest answer and what it knew of the sinks (the stream it
// measured is gone, and maybe the sink with it).
void varnServerLatencyForget();
// 1 with the latest answer in microseconds, the monotonic time it came
// (steady clock, in ns) and its serial number (which changes with every new
// answer), 0 while there is none.
int varnServerLatencyRead(int64_t *usec, int64_t *at_ns, unsigned *serial);
// What the server last said of its sinks: 1 it has a default sink to play
// on, 0 it is there without one (opening a device would fail, or worse),
// -1 unknown (no server answers, or none is asked).
int varnServerSinkState();
