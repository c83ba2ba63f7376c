// Heard position of a stream from the device's mix record and the segments.
#include "sound/stream_clock.h"

#include "sound/sound_device.h"
#include "sound/sound_stream.h"

// The device frame being heard now, or -1 before anything was mixed.
static int64_t heard_device_frame(int64_t now) {
    const SoundDevice &d = sound_device;
    if (d.mixes == 0) return -1;
    int64_t end = d.mix_start + d.mix_frames;
    if (d.output == SOUND_OUTPUT_MANUAL) return end;
    int64_t heard_end = end - d.latency_frames;
    int64_t elapsed = (now - d.mix_time_ns) * d.rate / 1000000000;
    if (elapsed < 0) elapsed = 0;
    int64_t heard = heard_end - d.mix_frames + elapsed;
    return heard < heard_end ? heard : heard_end;
}

int64_t varnStreamGetFrame(SoundStream *s) {
    std::lock_guard<std::mutex> hold(sound_device.lock);
    int64_t now = varnSoundNowNs();
    int64_t heard = heard_device_frame(now);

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
        if (sound_device.output == SOUND_OUTPUT_DEVICE && !s->paused && s->seek_serial != 0)
            pos = s->origin_frame + (now - s->origin_ns) * sound_device.rate / 1000000000;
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
            s->origin_ns = now - (heard - seg->device_start) * 1000000000 / sound_device.rate;
        }
        s->reader_segment = found;
    }
    if (pos < s->reader_floor) pos = s->reader_floor;
    if (sound_device.output == SOUND_OUTPUT_DEVICE) {
        // The device may run a little fast (the dummy driver does): never
        // report more than the real time elapsed since the origin.
        int64_t bound = s->origin_frame + (now - s->origin_ns) * sound_device.rate / 1000000000;
        if (pos > bound) pos = bound > s->reader_floor ? bound : s->reader_floor;
    }
    if (pos > s->total_frames) pos = s->total_frames;
    if (pos < 0) pos = 0;
    s->reader_floor = pos;
    return pos;
}

int varnStreamGetTime(SoundStream *s) {
    return static_cast<int>(varnStreamGetFrame(s) * 1000 / s->rate);
}

int64_t varnStreamGetReportedFrame(SoundStream *s) { return s->reader_floor; }
