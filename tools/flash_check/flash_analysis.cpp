// Photosensitivity analysis: transitions per pixel, the quarter-of-the-picture
// area rule and the verdict.
#include "flash_analysis.h"

#include <cmath>

float flash_srgb_to_linear(float c) { return c <= 0.04045f ? c / 12.92f : powf((c + 0.055f) / 1.055f, 2.4f); }

namespace {

// The 256 linear values of the 8-bit sRGB codes.
struct LinearTable {
    float value[256];
    LinearTable() {
        for (int i = 0; i < 256; i++) value[i] = flash_srgb_to_linear(i / 255.0f);
    }
};
const LinearTable linear_table;

}  // namespace

float flash_relative_luminance(uint8_t r, uint8_t g, uint8_t b) {
    return 0.2126f * linear_table.value[r] + 0.7152f * linear_table.value[g] + 0.0722f * linear_table.value[b];
}

float flash_red_value(uint8_t r, uint8_t g, uint8_t b) {
    float lr = linear_table.value[r], lg = linear_table.value[g], lb = linear_table.value[b];
    float sum = lr + lg + lb;
    if (sum <= 0.0f || lr < FLASH_RED_SATURATION * sum) return 0.0f;
    float v = (lr - lg - lb) * FLASH_RED_SCALE;
    return v > 0.0f ? v : 0.0f;
}

void flash_tracker_start(FlashTracker *t, float value) {
    t->low = t->high = value;
    t->direction = 0;
}

int flash_tracker_step(FlashTracker *t, float value, float change, float dark_limit) {
    if (value > t->high) t->high = value;
    if (value < t->low) t->low = value;
    // A rise completes against the lowest point since the last fall (or since
    // the start), a fall against the highest since the last rise; either only
    // once its darker end is below the limit.
    int dark_ok_rise = dark_limit <= 0.0f || t->low < dark_limit;
    int dark_ok_fall = dark_limit <= 0.0f || value < dark_limit;
    if (t->direction <= 0 && value - t->low >= change && dark_ok_rise) {
        t->direction = 1;
        t->low = t->high = value;
        return 1;
    }
    if (t->direction >= 0 && t->high - value >= change && dark_ok_fall) {
        t->direction = -1;
        t->low = t->high = value;
        return -1;
    }
    return 0;
}

namespace {

// Drops the transitions that have left the closed second ending at `frame`
// and adds one made at `frame` when `made`; keeps the histogram in step.
void window_step(FlashWindow *w, uint32_t frame, int fps, int made, std::vector<int> *histogram) {
    int before = w->count;
    while (w->count > 0 && frame - w->frames[w->first] > static_cast<uint32_t>(fps)) {
        w->first = (w->first + 1) % FLASH_MEMORY;
        w->count--;
    }
    if (made) {
        if (w->count == FLASH_MEMORY) {  // full: the oldest goes, the count stays
            w->first = (w->first + 1) % FLASH_MEMORY;
            w->count--;
        }
        w->frames[(w->first + w->count) % FLASH_MEMORY] = frame;
        w->count++;
    }
    if (w->count != before) {
        (*histogram)[before]--;
        (*histogram)[w->count]++;
    }
}

}  // namespace

void flash_analysis_start(FlashAnalysis *a, int width, int height, int fps) {
    a->width = width;
    a->height = height;
    a->fps = fps;
    a->frame = 0;
    size_t n = static_cast<size_t>(width) * height;
    a->luminance.assign(n, FlashTracker{0, 0, 0});
    a->red.assign(n, FlashTracker{0, 0, 0});
    a->luminance_window.assign(n, FlashWindow{{}, 0, 0});
    a->red_window.assign(n, FlashWindow{{}, 0, 0});
    a->luminance_histogram.assign(FLASH_MEMORY + 1, 0);
    a->red_histogram.assign(FLASH_MEMORY + 1, 0);
    a->luminance_histogram[0] = a->red_histogram[0] = static_cast<int>(n);
}

int flash_area_transitions(const std::vector<int> &histogram, int pixels, float fraction) {
    int need = static_cast<int>(ceilf(fraction * pixels));
    int at_least = 0;
    for (int k = static_cast<int>(histogram.size()) - 1; k > 0; k--) {
        at_least += histogram[k];
        if (at_least >= need) return k;
    }
    return 0;
}

FlashFrame flash_analysis_add(FlashAnalysis *a, const uint8_t *rgb) {
    int n = a->width * a->height;
    int changed = 0;
    uint32_t frame = a->frame;
    for (int i = 0; i < n; i++) {
        const uint8_t *p = rgb + 3 * i;
        float y = flash_relative_luminance(p[0], p[1], p[2]);
        float red = flash_red_value(p[0], p[1], p[2]);
        int made = 0, red_made = 0;
        if (frame == 0) {
            flash_tracker_start(&a->luminance[i], y);
            flash_tracker_start(&a->red[i], red);
        } else {
            made = flash_tracker_step(&a->luminance[i], y, FLASH_LUMINANCE_CHANGE, FLASH_DARK_LIMIT) != 0;
            red_made = flash_tracker_step(&a->red[i], red, FLASH_RED_CHANGE, 0.0f) != 0;
        }
        changed += made;
        window_step(&a->luminance_window[i], frame, a->fps, made, &a->luminance_histogram);
        window_step(&a->red_window[i], frame, a->fps, red_made, &a->red_histogram);
    }
    a->frame++;
    FlashFrame f;
    f.transitions = flash_area_transitions(a->luminance_histogram, n, FLASH_AREA_FRACTION);
    f.red_transitions = flash_area_transitions(a->red_histogram, n, FLASH_AREA_FRACTION);
    f.changed_area = n ? static_cast<float>(changed) / n : 0.0f;
    return f;
}

void flash_verdict_start(FlashVerdict *v, int fps) {
    v->fps = fps;
    v->frames = v->failed_frames = 0;
    v->failures = 0;
    v->peak_transitions = v->peak_red_transitions = 0;
    v->run_start = v->run_length = v->red_run_start = v->red_run_length = 0;
    v->frame_failures.clear();
}

namespace {

// One frame of a run at two to three flashes a second (faster is a failure
// of its own): once the run is longer than the extended limit, all of it is
// an extended failure.
void run_step(FlashVerdict *v, int transitions, uint32_t *start, uint32_t *length) {
    if (transitions < FLASH_EXTENDED_TRANSITIONS || transitions >= FLASH_FAIL_TRANSITIONS) {
        *length = 0;
        return;
    }
    if (*length == 0) *start = v->frames;
    (*length)++;
    uint32_t limit = static_cast<uint32_t>(FLASH_EXTENDED_SECONDS * v->fps);
    if (*length <= limit) return;
    v->failures |= FLASH_EXTENDED;
    uint32_t from = *length == limit + 1 ? *start : v->frames;
    for (uint32_t f = from; f <= v->frames; f++) v->frame_failures[f] |= FLASH_EXTENDED;
}

}  // namespace

void flash_verdict_add(FlashVerdict *v, const FlashFrame &frame) {
    v->frame_failures.push_back(FLASH_PASS);
    if (frame.transitions >= FLASH_FAIL_TRANSITIONS) v->frame_failures.back() |= FLASH_GENERAL;
    if (frame.red_transitions >= FLASH_FAIL_TRANSITIONS) v->frame_failures.back() |= FLASH_RED;
    v->failures |= v->frame_failures.back();
    if (frame.transitions > v->peak_transitions) v->peak_transitions = frame.transitions;
    if (frame.red_transitions > v->peak_red_transitions) v->peak_red_transitions = frame.red_transitions;
    run_step(v, frame.transitions, &v->run_start, &v->run_length);
    run_step(v, frame.red_transitions, &v->red_run_start, &v->red_run_length);
    v->frames++;
}

void flash_verdict_finish(FlashVerdict *v) {
    v->failed_frames = 0;
    for (uint8_t f : v->frame_failures) v->failed_frames += f != 0;
}

int flash_verdict_frame(const FlashVerdict *v, uint32_t frame) {
    return frame < v->frame_failures.size() ? v->frame_failures[frame] : static_cast<int>(FLASH_PASS);
}
