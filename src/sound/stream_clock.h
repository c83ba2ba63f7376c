// The playback position of a stream: what is being heard, read on the main thread.
//
// Where the output keeps time of its own (a sound server's stream), the
// device frame heard is what it says, smoothed (sound_device.h,
// varnSoundHeardAt). Elsewhere each mix records the device frame it began
// at, when, and how much was queued ahead of it; between mixes the position
// is interpolated with the monotonic clock, starting that far back and never
// past what was written. The stream's segments turn device frames into
// stream frames across seeks, loop restarts and pauses.
//
// Guarantees, for reads on the main thread:
//   - after a seek the position reads the requested frame at once and runs
//     on from there in real time until the new audio, which the mix starts
//     where the clock will be by then, is heard;
//   - while playing it never goes backwards (except where a loop restarts at
//     0); without the output's own timing it never gets ahead of the real
//     time elapsed since the last seek, start or resume (manual output reads
//     what was mixed);
//   - positions are clamped to 0 .. the stream's length.
#pragma once

#include <cstdint>

struct SoundStream;
struct SoundMixRecord;

// Position in frames: what is heard now.
int64_t varnStreamGetFrame(SoundStream *stream);
// What will be heard at monotonic time `at_ns` (soon: the moment the frame
// being drawn reaches the screen), as far as the clock knows now.
int64_t varnStreamGetFrameAt(SoundStream *stream, int64_t at_ns);
// The same from a given mix record at monotonic time `now_ns` (the caller
// holds sound_device.lock when the record and stream are live ones).
int64_t varnStreamPositionAt(SoundStream *stream, const SoundMixRecord *mix, int64_t now_ns);
// Position in milliseconds, truncated.
int varnStreamGetTime(SoundStream *stream);
// The position most recently reported, or asked for by a seek since: what
// the picture of this frame shows, and so what the analysis looks at.
int64_t varnStreamGetReportedFrame(SoundStream *stream);
