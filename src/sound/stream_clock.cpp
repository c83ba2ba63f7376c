// Heard position of a stream: the output's own timing, or the device's mix
// record where it has none, and the segments.
#include "sound/stream_clock.h"

#include "sound/sound_device.h"
#include "sound/sound_stream.h"

// The device frame being heard at `now`, or -1 before anything was mixed.
static int64_t heard_device_frame(const SoundMixRecord *m, int64_t now) {
    if (m->mixes == 0) return -1;
    if (m->timed) return m->heard_frame;
    int64_t end = m->mix_start + m->mix_frames;
    if (m->output == SOUND_OUTPUT_MANUAL) return end;
    int64_t heard_end = end - m->latency_frames;
    int64_t elapsed = (now - m->mix_time_ns) * m->rate / 1000000000;
    if (elapsed < 0) elapsed = 0;
    int64_t heard = heard_end - m->mix_frames + elapsed;
    return heard < heard_end ? heard : heard_end;
}

int64_t varnStreamPositionAt(SoundStream *s, const SoundMixRecord *m, int64_t now) {
    int64_t heard = heard_device_frame(m, now);
    int realtime = m->output != SOUND_OUTPUT_MANUAL;

    // Newest segment that has begun to be heard.
    int64_t found = -1;
    int64_t oldest = s->segment_count > SOUND_SEGMENTS ? s->segment_count - SOUND_SEGMENTS : 0;
    for (int64_t i = s->segment_count - 1; i >= oldest && heard >= 0; i--) {
        if (s->segments[i % SOUND_SEGMENTS].device_start <= heard) {
            found = i;
            break;
        }
    }
    const SoundSegment *seg = found >= 0 ? &s->segments[found % SOUND_SEGMENTS] : nullptr;
    // Until the start is heard, report 0. Until the answer to the latest seek
    // is heard, report the request, running on in real time from the moment
    // it was made (the mix starts the new audio where that will be): a seek
    // reads back at once, and a seek key repeated before the new audio
    // arrives moves on from where the first one went.
    if (!seg || seg->seek_serial != s->seek_serial) {
        int64_t pos = s->hold_frame;
        if (realtime && !s->paused && s->seek_serial != 0)
            pos = s->origin_frame + (now - s->origin_ns) * m->rate / 1000000000;
        if (pos > s->total_frames) pos = s->total_frames;
        if (pos < s->reader_floor) pos = s->reader_floor;
        s->reader_segment = -1;
        s->reader_floor = pos;
        return pos;
    }
    int64_t pos = seg->stream_start + (seg->advancing ? heard - seg->device_start : 0);
    if (found != s->reader_segment) {
        if (seg->wrapped) {
            // A loop restart: the position goes back to 0 on purpose.
            s->reader_floor = 0;
            s->origin_frame = seg->stream_start;
            s->origin_ns = now - (heard - seg->device_start) * 1000000000 / m->rate;
        }
        s->reader_segment = found;
    }
    // Never backwards: a mix that starts its audio a little behind where the
    // clock already was is waited for.
    if (pos < s->reader_floor) pos = s->reader_floor;
    if (realtime && !m->timed) {
        // A device that takes its buffers faster than real time (in bursts,
        // or a clock running fast, as the dummy driver's does) would pull the
        // clock ahead: never report more than the real time elapsed since the
        // origin. (An output's own timing says what is heard: no bound.)
        // A negative latency (sound heard before the device says) runs the
        // clock that much ahead on purpose.
        int64_t ahead = m->latency_frames < 0 ? -m->latency_frames : 0;
        int64_t bound = s->origin_frame + ahead + (now - s->origin_ns) * m->rate / 1000000000;
        if (pos > bound) pos = bound > s->reader_floor ? bound : s->reader_floor;
    }
    if (pos > s->total_frames) pos = s->total_frames;
    if (pos < 0) pos = 0;
    s->reader_floor = pos;
    return pos;
}

int64_t varnStreamGetFrameAt(SoundStream *s, int64_t at_ns) {
    int64_t heard = 0;
    int timed = varnSoundHeardAt(at_ns, &heard);  // before the lock: it asks the output
    std::lock_guard<std::mutex> hold(sound_device.lock);
    SoundMixRecord m = sound_device.mix;
    m.timed = timed;
    m.heard_frame = heard;
    return varnStreamPositionAt(s, &m, at_ns);
}

int64_t varnStreamGetFrame(SoundStream *s) { return varnStreamGetFrameAt(s, varnSoundNowNs()); }

int varnStreamGetTime(SoundStream *s) {
    return static_cast<int>(varnStreamGetFrame(s) * 1000 / s->rate);
}

int64_t varnStreamGetReportedFrame(SoundStream *s) { return s->reader_floor; }
