// A sound stream: one Ogg Vorbis file image, decoded on the audio thread.
//
// Owns the stream record: the playback decoder (audio thread only once the
// stream plays), the requests the main thread leaves for the audio thread
// (seek, pause), the segments that map device frames to stream frames for the
// clock (stream_clock.h), and a second decoder for the analysis window
// (stream_window.h, main thread only).
//
// Invariants callers rely on:
//   - the image is not copied: it must outlive the stream;
//   - positions are in frames of the file's rate, which is the device's rate
//     (files at another rate, or with more than two channels, are refused);
//   - a seek takes effect at the next mix, sample-accurately: the clock
//     reports the requested frame at once and runs on from there in real
//     time, and the audio resumes at the frame the clock will show when that
//     mix is heard (the requested frame plus the time from the request until
//     then); with manual output, at the requested frame itself;
//   - a position below 0 plays from 0; one at or past the end ends the stream
//     (a looping stream then plays again from 0);
//   - a looping stream restarts at 0 with no notification; a non-looping one
//     calls its end callback exactly once, with null data, from the thread
//     that mixes (the audio thread);
//   - a decoding failure while playing is kept as the stream's error code and
//     the stream goes silent; the owner reads it with varnStreamGetError.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound/ogg_memory.h"

struct SoundStream;

// End callback: data is null for the end of the stream.
typedef signed char (*SoundStreamCallback)(SoundStream *stream, void *data, int length, void *user);

enum SoundStreamMode {
    SOUND_STREAM_ONCE = 0,
    SOUND_STREAM_LOOP = 1
};

// A stretch of output, from a device frame on, that plays the stream from
// `stream_start` (advancing) or holds it there (paused, ended, failed).
struct SoundSegment {
    int64_t device_start;
    int64_t stream_start;
    int advancing;
    int wrapped;           // begins where a loop restarted at 0
    unsigned seek_serial;  // the seek request it answers
};

// Segments kept for the clock: a mix adds at most a few and the clock only
// looks back two mixes.
#define SOUND_SEGMENTS 16

struct SoundStream {
    // Fixed once open.
    const unsigned char *image;
    size_t size;
    int channels;
    int rate;
    int64_t total_frames;
    int loop;

    // Audio thread (the mix) only.
    OggMemory play_cursor;
    OggVorbis_File *play;
    int64_t play_frame;  // frame the next decoded sample belongs to
    int ended;
    int failed;
    int mix_advancing;   // state of the last segment written; -1 before any

    // Shared, under sound_device.lock.
    int paused;
    int seek_pending;
    int64_t seek_target;
    unsigned seek_serial;  // incremented by every seek request
    int64_t hold_frame;    // what the clock reports until the request is heard
    int64_t seek_ns;       // when the latest request was made
    SoundSegment segments[SOUND_SEGMENTS];
    int64_t segment_count;  // segments written so far; the ring keeps the last ones
    int end_reached;
    int end_notified;
    int error;
    SoundStreamCallback end_callback;
    void *end_user;

    // The clock reader (stream_clock.cpp): main thread, under sound_device.lock.
    int64_t reader_segment;  // segment the last read fell in; -1 while holding
    int64_t reader_floor;    // the last position returned
    int64_t origin_frame;    // a position and the moment it held, bounding
    int64_t origin_ns;       // the clock to real time

    // Main thread only: the analysis window (stream_window.cpp).
    OggMemory window_cursor;
    OggVorbis_File *window;
    float *window_ring;
    int64_t window_lo, window_next;
};

// Opens a stream over the image (not copied). Null with the layer's error code
// set when the device is not open or the image is not a Vorbis file we can play.
SoundStream *varnStreamOpen(const unsigned char *image, size_t size, int mode);
// Detaches and frees the stream. Safe with null.
void varnStreamClose(SoundStream *stream);
void varnStreamSetEndCallback(SoundStream *stream, SoundStreamCallback callback, void *user);
// Attaches the stream to the device, paused or not. Returns the channel
// number (0: there is one) or -1 with the error code set.
int varnStreamPlay(SoundStream *stream, int paused);
void varnStreamSetPaused(SoundStream *stream, int paused);
// Asks for the position in frames or in milliseconds.
void varnStreamSetFrame(SoundStream *stream, int64_t frame);
void varnStreamSetTime(SoundStream *stream, int ms);
// SOUND_OK, or the code of a decoding failure met while playing.
int varnStreamGetError(SoundStream *stream);
// The frame a millisecond position starts at, rounded up so that it reads
// back as the same millisecond.
int64_t varnStreamMsToFrame(const SoundStream *stream, int ms);

// Puts the stream where its clock is now: after the sound came back on an
// output whose latency differs, the audio resumes in step with the picture.
void varnStreamResync(SoundStream *stream);

// The mix of one device buffer, from device frame `device_start` on, at
// monotonic time `now_ns`, heard `latency` frames later (the device's mix
// calls it through the source it was attached as).
void varnStreamMix(SoundStream *stream, float *out, int frames, int64_t device_start, int64_t now_ns, int latency);
// Calls the end callback if the end was reached and not yet reported.
void varnStreamNotifyEnd(SoundStream *stream);
