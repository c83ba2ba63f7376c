// Stream open and close, requests from the main thread, and the mix.
#include "sound/sound_stream.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdlib>
#include <cstring>

#include "sound/sound_device.h"
#include "sound/stream_clock.h"
#include "sound/stream_window.h"

// Every link of a chained file must match the device: we do not resample.
static int check_links(OggVorbis_File *vf, int rate, int *channels) {
    long links = ov_streams(vf);
    int first = 0;
    for (long i = 0; i < links; i++) {
        vorbis_info *info = ov_info(vf, static_cast<int>(i));
        if (!info || info->rate != rate || info->channels < 1 || info->channels > 2) return 0;
        // The first link sets the channel count and later links must match it, because put_frames
        // reads one count, s->channels, for the whole stream.
        if (i == 0) first = info->channels;
        else if (info->channels != first) return 0;
    }
    *channels = first;
    return links > 0;
}

// Refusals come before any allocation. The device must be open first, since the stream takes its
// rate from it and check_links compares every link with that rate.
SoundStream *varnStreamOpen(const unsigned char *image, size_t size, int mode) {
    if (!sound_device.initialised) {
        varnSoundSetError(SOUND_ERR_NOT_INITIALISED);
        return nullptr;
    }
    if (!image && size) {
        varnSoundSetError(SOUND_ERR_INVALID_PARAM);
        return nullptr;
    }
    int error = varnOggCheckImage(image, size);
    if (error != SOUND_OK) {
        varnSoundSetError(error);
        return nullptr;
    }
    // Zeroed memory is the starting state of the fields not set below: no seek pending, no
    // segments, hold_frame 0, no callback, error SOUND_OK.
    SoundStream *s = static_cast<SoundStream *>(calloc(1, sizeof(SoundStream)));
    float *ring = static_cast<float *>(calloc(STREAM_WINDOW_RING, sizeof(float)));
    if (!s || !ring) {
        free(s);
        free(ring);
        varnSoundSetError(SOUND_ERR_MEMORY);
        return nullptr;
    }
    s->image = image;
    s->size = size;
    s->rate = sound_device.rate;
    s->loop = mode == SOUND_STREAM_LOOP;
    s->window_ring = ring;
    s->play_cursor = {image, size, 0};
    s->window_cursor = {image, size, 0};
    s->play = varnOggOpen(&s->play_cursor, &error);
    if (s->play) {
        // Each step runs only if the one before it passed, so a refused file leaves s->window
        // null. The total of -1 asks for the frames of all links together.
        if (!check_links(s->play, s->rate, &s->channels)) error = SOUND_ERR_FILE_FORMAT;
        else if ((s->total_frames = ov_pcm_total(s->play, -1)) <= 0) error = SOUND_ERR_FILE_BAD;
        else s->window = varnOggOpen(&s->window_cursor, &error);
    }
    if (error != SOUND_OK) {
        varnOggClose(s->play);
        varnOggClose(s->window);
        free(ring);
        free(s);
        varnSoundSetError(error);
        return nullptr;
    }
    // -1 matches neither 0 nor 1, so the first mix writes a segment whether it starts paused or
    // playing.
    s->mix_advancing = -1;
    s->paused = 1;
    s->reader_segment = -1;
    return s;
}

void varnStreamClose(SoundStream *s) {
    if (!s) return;
    // Detaching comes first: it returns once a running mix has finished, so nothing is still
    // decoding when the decoders and the record are freed. The image stays with the caller.
    varnSoundDetach(s);
    varnOggClose(s->play);
    varnOggClose(s->window);
    free(s->window_ring);
    free(s);
}

void varnStreamSetEndCallback(SoundStream *s, SoundStreamCallback callback, void *user) {
    // Both fields change under one lock, so varnStreamNotifyEnd cannot pair a new callback with an
    // old user pointer.
    std::lock_guard<std::mutex> hold(sound_device.lock);
    s->end_callback = callback;
    s->end_user = user;
}

static void stream_mix(void *source, float *out, int frames, int64_t device_start, int64_t now_ns, int latency) {
    varnStreamMix(static_cast<SoundStream *>(source), out, frames, device_start, now_ns, latency);
}

static void stream_mixed(void *source) { varnStreamNotifyEnd(static_cast<SoundStream *>(source)); }

int varnStreamPlay(SoundStream *s, int paused) {
    {
        // Set before attaching, because a mix may run as soon as the stream is attached. Playback
        // starts from hold_frame: 0, or the position of a seek made beforehand.
        std::lock_guard<std::mutex> hold(sound_device.lock);
        s->paused = paused != 0;
        s->origin_frame = s->hold_frame;
        s->origin_ns = varnSoundNowNs();
    }
    if (!varnSoundAttach(s, stream_mix, stream_mixed)) return -1;
    return 0;
}

void varnStreamSetPaused(SoundStream *s, int paused) {
    // The clock's real-time bound restarts where playback resumes.
    int64_t resume_at = paused ? s->reader_floor : varnStreamGetFrame(s);
    std::lock_guard<std::mutex> hold(sound_device.lock);
    // Only a change from paused to playing moves the origin; resuming a stream that already plays
    // leaves it alone.
    if (s->paused && !paused) {
        s->origin_frame = resume_at;
        s->origin_ns = varnSoundNowNs();
    }
    s->paused = paused != 0;
}

int64_t varnStreamMsToFrame(const SoundStream *s, int ms) {
    if (ms <= 0) return 0;
    // At 44100, 1 ms is 44.1 frames and gives 45; frame 44 would read back as 0 ms. The cast comes
    // before the product, which would overflow 32 bits after about 48 seconds.
    return (static_cast<int64_t>(ms) * s->rate + 999) / 1000;
}

void varnStreamSetFrame(SoundStream *s, int64_t frame) {
    if (frame < 0) frame = 0;
    int64_t hold = frame;
    // The clock shows where apply_seek will land: 0 for a looping stream, the end otherwise.
    // seek_target keeps the frame as asked, since the mix may still add to it.
    if (frame >= s->total_frames) hold = s->loop ? 0 : s->total_frames;
    std::lock_guard<std::mutex> lock(sound_device.lock);
    s->seek_target = frame;
    s->seek_pending = 1;
    // A second request before the next mix replaces the first. The serial tells segments that
    // answer the latest request from those of an earlier one.
    s->seek_serial++;
    s->hold_frame = hold;
    s->reader_segment = -1;
    s->reader_floor = hold;
    s->origin_frame = hold;
    s->origin_ns = varnSoundNowNs();
    // The same instant as origin_ns, so the mix counts the waiting time from the moment the clock
    // started running from.
    s->seek_ns = s->origin_ns;
}

void varnStreamSetTime(SoundStream *s, int ms) { varnStreamSetFrame(s, varnStreamMsToFrame(s, ms)); }

// Seeking to the current position is not idle: for a playing stream on a real-time output, the
// next mix adds the latency in force then.
void varnStreamResync(SoundStream *s) { varnStreamSetFrame(s, varnStreamGetFrame(s)); }

int varnStreamGetError(SoundStream *s) {
    std::lock_guard<std::mutex> hold(sound_device.lock);
    return s->error;
}

// --- the mix (audio thread) -------------------------------------------------

struct MixSegments {
    // Gathered locally while decoding, without the lock, then copied to the stream's ring in one
    // go at the end of the mix.
    SoundSegment list[8];
    int count;
};

static void begin_segment(SoundStream *s, MixSegments *m, int64_t device_frame, int advancing, int wrapped,
                          unsigned serial) {
    // The segment starts at s->play_frame, so callers must move play_frame first, as the seek and
    // the loop restart do.
    SoundSegment seg = {device_frame, s->play_frame, advancing, wrapped, serial};
    // A segment that begins where the previous one did replaces it.
    if (m->count > 0 && m->list[m->count - 1].device_start == device_frame) m->list[m->count - 1] = seg;
    else if (m->count < 8) m->list[m->count++] = seg;
    else m->list[7] = seg;
    s->mix_advancing = advancing;
}

// Puts the playback decoder at `frame`; past the end the stream ends (or,
// looping, starts again at 0).
static int apply_seek(SoundStream *s, int64_t frame) {
    // A seek revives a stream that had ended, but s->failed is not cleared: after a decoding
    // failure the stream stays silent.
    s->ended = 0;
    int wrapped = 0;
    if (frame >= s->total_frames) {
        if (!s->loop) {
            s->ended = 1;
            s->play_frame = s->total_frames;
            return 0;
        }
        frame = 0;
        wrapped = 1;
    }
    if (ov_pcm_seek(s->play, frame) != 0) s->failed = 1;
    s->play_frame = frame;
    return wrapped;
}

static void put_frames(SoundStream *s, float **pcm, long n, float *out) {
    const float *left = pcm[0];
    // A mono file plays its one channel on both sides.
    const float *right = s->channels > 1 ? pcm[1] : pcm[0];
    for (long i = 0; i < n; i++) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
}

// Runs in three steps: take the requests under the lock, decode without it, publish the segments
// and flags under it again. A seek that arrives during decoding waits for the next mix.
void varnStreamMix(SoundStream *s, float *out, int frames, int64_t device_start, int64_t now_ns, int latency) {
    int seek = 0, paused;
    int64_t target = 0;
    unsigned serial;
    {
        std::lock_guard<std::mutex> hold(sound_device.lock);
        if (s->seek_pending) {
            seek = 1;
            target = s->seek_target;
            s->seek_pending = 0;
            // This mix is heard `latency` frames from now; the clock will have
            // run on from the request by then.
            if (sound_device.output != SOUND_OUTPUT_MANUAL && !s->paused) {
                // With a latency of 2048 frames and a request made 10 ms ago at 44100, the target
                // moves on by 2048 + 441 = 2489 frames. A mix time earlier than the request counts
                // as no wait.
                int64_t waited = now_ns > s->seek_ns ? now_ns - s->seek_ns : 0;
                target += latency + waited * s->rate / 1000000000;
            }
        }
        serial = s->seek_serial;
        paused = s->paused;
    }
    MixSegments m;
    m.count = 0;
    if (seek) {
        int wrapped = apply_seek(s, target);
        begin_segment(s, &m, device_start, !paused && !s->ended && !s->failed, wrapped, serial);
    }
    int filled = 0;
    int empty_wraps = 0;  // loop restarts without a frame decoded in between
    while (filled < frames) {
        if (paused || s->ended || s->failed) {
            // Written only when the state changes, so a long pause adds one segment, not one per
            // mix. The rest of the buffer is silence: with 300 of 1024 frames filled, 724 are
            // cleared.
            if (s->mix_advancing != 0) begin_segment(s, &m, device_start + filled, 0, 0, serial);
            memset(out + 2 * filled, 0, sizeof(float) * 2 * static_cast<size_t>(frames - filled));
            break;
        }
        if (s->mix_advancing != 1) begin_segment(s, &m, device_start + filled, 1, 0, serial);
        float **pcm;
        int link;
        // May return fewer frames than asked, hence the loop. Failures and the end only set a
        // flag; the next pass turns it into silence.
        long n = ov_read_float(s->play, &pcm, frames - filled, &link);
        if (n == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
        if (n < 0) {
            s->failed = 1;
            continue;
        }
        if (n == 0) {
            // The first empty read of a looping stream restarts it; a second with no frame in
            // between ends it, so a file that yields nothing cannot hold the audio thread here
            // forever.
            if (!s->loop || ++empty_wraps > 1) {
                s->ended = 1;
                continue;
            }
            if (ov_pcm_seek(s->play, 0) != 0) {
                s->failed = 1;
                continue;
            }
            s->play_frame = 0;
            // Needed although the stream was already advancing: stream frames jump back to 0 here,
            // so the previous segment no longer maps them.
            begin_segment(s, &m, device_start + filled, 1, 1, serial);
            continue;
        }
        empty_wraps = 0;
        put_frames(s, pcm, n, out + 2 * filled);
        filled += static_cast<int>(n);
        s->play_frame += n;
    }
    std::lock_guard<std::mutex> hold(sound_device.lock);
    for (int i = 0; i < m.count; i++) {
        // segment_count only grows and its remainder picks the slot: with 16 slots, the 17th
        // segment overwrites the first.
        s->segments[s->segment_count % SOUND_SEGMENTS] = m.list[i];
        s->segment_count++;
    }
    if (s->ended) s->end_reached = 1;
    // The first error is kept; later mixes do not replace it.
    if (s->failed && s->error == SOUND_OK) s->error = SOUND_ERR_FILE_BAD;
}

void varnStreamNotifyEnd(SoundStream *s) {
    SoundStreamCallback callback = nullptr;
    void *user = nullptr;
    {
        std::lock_guard<std::mutex> hold(sound_device.lock);
        if (!s->end_reached || s->end_notified || s->loop) return;
        // Marked before the call and under the lock, so the end is reported once. The callback
        // then runs with the lock released and may call functions that take it.
        s->end_notified = 1;
        callback = s->end_callback;
        user = s->end_user;
    }
    if (callback) callback(s, nullptr, 0, user);
}
