// The output gain and its ramp.
#include "sound/sound_gain.h"

#include <atomic>

static std::atomic<float> target_gain{1.0f};
// The gain the last buffer ended at; below 0 before the first buffer. Only
// the mixing thread touches it (the mixes are serialised).
static float buffer_gain = -1.0f;

void varnSetSoundGain(float gain) { target_gain = gain < 0.0f ? 0.0f : gain > 1.0f ? 1.0f : gain; }

float varnGetSoundGain() { return target_gain; }

void varnApplySoundGain(float *samples, int frames) {
    float to = target_gain;
    float from = buffer_gain < 0.0f ? to : buffer_gain;
    buffer_gain = to;
    if (from == 1.0f && to == 1.0f) return;
    for (int i = 0; i < frames; i++) {
        float g = from + (to - from) * static_cast<float>(i + 1) / static_cast<float>(frames);
        samples[2 * i] *= g;
        samples[2 * i + 1] *= g;
    }
}
