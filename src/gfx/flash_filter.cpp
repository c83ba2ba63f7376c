// Flash filter: sample trackers, the largest mix each cell allows, and the
// history moved to what is shown.
#include "gfx/flash_filter.h"

#include <cmath>

namespace {

// Linear light of the 256 sRGB codes.
struct LinearCodes {
    float value[256];
    LinearCodes() {
        for (int i = 0; i < 256; i++) {
            float c = i / 255.0f;
            value[i] = c <= 0.04045f ? c / 12.92f : powf((c + 0.055f) / 1.055f, 2.4f);
        }
    }
};
const LinearCodes linear_codes;

// Bisection steps of a cell's mix: to 1/64.
const int MIX_STEPS = 6;

}  // namespace

float flash_linear(uint8_t c) { return linear_codes.value[c]; }

float flash_luminance(const uint8_t rgb[3]) {
    return 0.2126f * flash_linear(rgb[0]) + 0.7152f * flash_linear(rgb[1]) + 0.0722f * flash_linear(rgb[2]);
}

float flash_red(const uint8_t rgb[3]) {
    float r = flash_linear(rgb[0]), g = flash_linear(rgb[1]), b = flash_linear(rgb[2]);
    float sum = r + g + b;
    if (sum <= 0.0f || r < 0.8f * sum) return 0.0f;
    float v = (r - g - b) * 320.0f;
    return v > 0.0f ? v : 0.0f;
}

void flash_track_start(FlashTrack *t, float value) {
    t->low = t->high = value;
    t->direction = 0;
    t->since = FLASH_FILTER_HOLD;
}

int flash_track_step(FlashTrack *t, float value, float step) {
    if (value > t->high) t->high = value;
    if (value < t->low) t->low = value;
    int made = 0;
    if (t->direction <= 0 && value - t->low >= step) made = 1;
    else if (t->direction >= 0 && t->high - value >= step) made = -1;
    if (made) {
        t->direction = made;
        t->low = t->high = value;
        t->since = 0.0f;
    }
    return made;
}

int flash_track_allows(const FlashTrack *t, float value, float step) {
    if (t->direction == 0 || t->since >= FLASH_FILTER_HOLD) return 1;
    return t->direction > 0 ? t->high - value < step : value - t->low < step;
}

namespace {

// The colour shown for a mix: the new one over the old, rounded as the
// framebuffer rounds.
void mixed(const uint8_t *shown, const uint8_t *now, float mix, uint8_t out[3]) {
    for (int k = 0; k < 3; k++) {
        float v = shown[k] + mix * (now[k] - shown[k]);
        out[k] = static_cast<uint8_t>(v + 0.5f);
    }
}

int sample_allows(const FlashSample *s, const uint8_t *now, float mix) {
    uint8_t c[3];
    mixed(s->shown, now, mix, c);
    return flash_track_allows(&s->luma, flash_luminance(c), FLASH_FILTER_LUMA_STEP) &&
           flash_track_allows(&s->red, flash_red(c), FLASH_FILTER_RED_STEP);
}

// The largest mix that every sample of cell (cx, cy) allows.
float cell_mix(const FlashFilter *f, const uint8_t *samples, int cx, int cy) {
    int held = 0;
    for (int y = 0; y < FLASH_CELL_SAMPLES && !held; y++)
        for (int x = 0; x < FLASH_CELL_SAMPLES && !held; x++) {
            int i = (cy * FLASH_CELL_SAMPLES + y) * FLASH_SAMPLE_COLUMNS + cx * FLASH_CELL_SAMPLES + x;
            const FlashSample &s = f->samples[i];
            held = s.luma.since < FLASH_FILTER_HOLD || s.red.since < FLASH_FILTER_HOLD;
        }
    if (!held) return 1.0f;
    auto allows = [&](float mix) {
        for (int y = 0; y < FLASH_CELL_SAMPLES; y++)
            for (int x = 0; x < FLASH_CELL_SAMPLES; x++) {
                int i = (cy * FLASH_CELL_SAMPLES + y) * FLASH_SAMPLE_COLUMNS + cx * FLASH_CELL_SAMPLES + x;
                if (!sample_allows(&f->samples[i], samples + 3 * i, mix)) return 0;
            }
        return 1;
    };
    if (allows(1.0f)) return 1.0f;
    float lo = 0.0f, hi = 1.0f;
    for (int k = 0; k < MIX_STEPS; k++) {
        float mid = 0.5f * (lo + hi);
        if (allows(mid)) lo = mid;
        else hi = mid;
    }
    return lo;
}

}  // namespace

void flash_filter_reset(FlashFilter *f) { f->started = 0; }

float flash_filter_mix_at(const FlashFilter *f, float u, float v) {
    float x = u * FLASH_CELL_COLUMNS, y = v * FLASH_CELL_ROWS;
    int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    if (x0 > FLASH_CELL_COLUMNS - 1) x0 = FLASH_CELL_COLUMNS - 1;
    if (y0 > FLASH_CELL_ROWS - 1) y0 = FLASH_CELL_ROWS - 1;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    float fx = x - x0, fy = y - y0;
    const float *m = f->vertex_mix;
    float bottom = m[y0 * FLASH_VERTEX_COLUMNS + x0] * (1 - fx) + m[y0 * FLASH_VERTEX_COLUMNS + x0 + 1] * fx;
    float top = m[(y0 + 1) * FLASH_VERTEX_COLUMNS + x0] * (1 - fx) + m[(y0 + 1) * FLASH_VERTEX_COLUMNS + x0 + 1] * fx;
    return bottom * (1 - fy) + top * fy;
}

int flash_filter_passes(const FlashFilter *f) {
    for (float m : f->vertex_mix)
        if (m < 1.0f) return 0;
    return 1;
}

void flash_filter_step(FlashFilter *f, const uint8_t *samples, float seconds) {
    if (!f->started) {
        for (int i = 0; i < FLASH_SAMPLE_COUNT; i++) {
            FlashSample &s = f->samples[i];
            for (int k = 0; k < 3; k++) s.shown[k] = samples[3 * i + k];
            flash_track_start(&s.luma, flash_luminance(s.shown));
            flash_track_start(&s.red, flash_red(s.shown));
        }
        for (float &m : f->cell_mix) m = 1.0f;
        for (float &m : f->vertex_mix) m = 1.0f;
        f->started = 1;
        return;
    }
    for (FlashSample &s : f->samples) {
        s.luma.since += seconds;
        s.red.since += seconds;
    }
    for (int cy = 0; cy < FLASH_CELL_ROWS; cy++)
        for (int cx = 0; cx < FLASH_CELL_COLUMNS; cx++)
            f->cell_mix[cy * FLASH_CELL_COLUMNS + cx] = cell_mix(f, samples, cx, cy);
    // A vertex takes the least of the cells it touches.
    for (int vy = 0; vy < FLASH_VERTEX_ROWS; vy++)
        for (int vx = 0; vx < FLASH_VERTEX_COLUMNS; vx++) {
            float m = 1.0f;
            for (int cy = vy - 1; cy <= vy; cy++)
                for (int cx = vx - 1; cx <= vx; cx++)
                    if (cx >= 0 && cy >= 0 && cx < FLASH_CELL_COLUMNS && cy < FLASH_CELL_ROWS)
                        m = fminf(m, f->cell_mix[cy * FLASH_CELL_COLUMNS + cx]);
            f->vertex_mix[vy * FLASH_VERTEX_COLUMNS + vx] = m;
        }
    for (int sy = 0; sy < FLASH_SAMPLE_ROWS; sy++)
        for (int sx = 0; sx < FLASH_SAMPLE_COLUMNS; sx++) {
            int i = sy * FLASH_SAMPLE_COLUMNS + sx;
            FlashSample &s = f->samples[i];
            float mix = flash_filter_mix_at(f, (sx + 0.5f) / FLASH_SAMPLE_COLUMNS, (sy + 0.5f) / FLASH_SAMPLE_ROWS);
            uint8_t c[3];
            mixed(s.shown, samples + 3 * i, mix, c);
            for (int k = 0; k < 3; k++) s.shown[k] = c[k];
            flash_track_step(&s.luma, flash_luminance(c), FLASH_FILTER_LUMA_STEP);
            flash_track_step(&s.red, flash_red(c), FLASH_FILTER_RED_STEP);
        }
}
