// The playback position of a stream: what is being heard, read on the main thread.
//
// Each mix records the device frame it began at and when. Between mixes the
// position is interpolated with the monotonic clock, starting one device
// buffer back (the buffer the device is playing while the next is mixed) and
// never past what was written. The stream's segments turn device frames into
// stream frames across seeks, loop restarts and pauses.
//
// Guarantees, for reads on the main thread:
//   - after a seek the position reads the requested frame at once and runs
//     on from there in real time until the new audio, which the mix starts
//     where the clock will be by then, is heard;
//   - while playing it never goes backwards (except where a loop restarts at
//     0) and never gets ahead of the real time elapsed since the last seek,
//     start or resume (with a device; manual output reads what was mixed);
//   - positions are clamped to 0 .. the stream's length.
#pragma once

#include <cstdint>

struct SoundStream;
struct SoundMixRecord;

// Position in frames.
int64_t varnStreamGetFrame(SoundStream *stream);
// The same from a given mix record at monotonic time `now_ns` (the caller
// holds sound_device.lock when the record and stream are live ones).
int64_t varnStreamPositionAt(SoundStream *stream, const SoundMixRecord *mix, int64_t now_ns);
// Position in milliseconds, truncated.
int varnStreamGetTime(SoundStream *stream);
// The position most recently reported, or asked for by a seek since: what
// the picture of this frame shows, and so what the analysis looks at.
int64_t varnStreamGetReportedFrame(SoundStream *stream);
