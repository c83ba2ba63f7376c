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
    for (float &s : t->since) s = FLASH_FILTER_LONG_WINDOW;
}

void flash_track_age(FlashTrack *t, float seconds) {
    for (float &s : t->since)
        if (s < FLASH_FILTER_LONG_WINDOW) s += seconds;
}

int flash_track_recent(const FlashTrack *t, float window) {
    int n = 0;
    for (float s : t->since) n += s < window;
    return n;
}

int flash_track_held(const FlashTrack *t) {
    if (t->since[FLASH_FILTER_BUDGET - 2] >= FLASH_FILTER_WINDOW &&
        t->since[FLASH_FILTER_LONG_BUDGET - 2] >= FLASH_FILTER_LONG_WINDOW)
        return 0;  // room for two more in both windows, the quick answer
    int spare = t->direction > 0 ? 0 : 1;  // a rise keeps one for the fall after it
    return flash_track_recent(t, FLASH_FILTER_WINDOW) + spare >= FLASH_FILTER_BUDGET ||
           flash_track_recent(t, FLASH_FILTER_LONG_WINDOW) + spare >= FLASH_FILTER_LONG_BUDGET;
}

int flash_track_step(FlashTrack *t, float value, float step, float dark_limit) {
    if (value > t->high) t->high = value;
    if (value < t->low) t->low = value;
    int made = 0;
    if (t->direction <= 0 && value - t->low >= step && t->low < dark_limit)
        made = 1;
    else if (t->direction >= 0 && t->high - value >= step && value < dark_limit)
        made = -1;
    if (made) {
        t->direction = made;
        t->low = t->high = value;
        for (int k = FLASH_FILTER_LONG_BUDGET - 1; k > 0; k--) t->since[k] = t->since[k - 1];
        t->since[0] = 0.0f;
    }
    return made;
}

int flash_track_allows(const FlashTrack *t, float value, float step) {
    if (t->direction == 0 || !flash_track_held(t)) return 1;
    return t->direction > 0 ? t->high - value < step : value - t->low < step;
}

namespace {

// The range of luminance and red a sample may show now: within a step of the
// valley its hold keeps. Only a dark hold is kept: a sample that rose past
// its budget while the holds were off (too little of the picture flashing)
// may still fall once, instead of the picture before being kept over it.
struct SampleRange {
    float luma_low, luma_high, red_low, red_high;
    int bounded;  // 0: any value
};

const float UNBOUNDED = 1e9f;

SampleRange sample_range(const FlashSample *s) {
    SampleRange r = {-UNBOUNDED, UNBOUNDED, -UNBOUNDED, UNBOUNDED, 0};
    // A hair inside the step, so that rounding cannot complete a transition.
    const float luma_step = FLASH_FILTER_LUMA_HOLD, red_step = FLASH_FILTER_RED_HOLD;
    if (s->luma.direction < 0 && flash_track_held(&s->luma)) {
        r.bounded = 1;
        r.luma_high = s->luma.low + luma_step;
    }
    if (s->red.direction < 0 && flash_track_held(&s->red)) {
        r.bounded = 1;
        r.red_high = s->red.low + red_step;
    }
    return r;
}

uint8_t rounded(float v) { return static_cast<uint8_t>(v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v + 0.5f); }

// The colour shown for a gain and a mix: the new frame times the gain, over
// the picture shown last by the mix, rounded as the framebuffer rounds.
void shown_for(const uint8_t *shown, const uint8_t *now, float gain, float mix, uint8_t out[3]) {
    for (int k = 0; k < 3; k++) {
        float dimmed = rounded(gain * now[k]);
        out[k] = rounded(shown[k] + mix * (dimmed - shown[k]));
    }
}

int within_high(const SampleRange &r, const uint8_t c[3]) {
    return flash_luminance(c) <= r.luma_high && flash_red(c) <= r.red_high;
}

int within(const SampleRange &r, const uint8_t c[3]) {
    float l = flash_luminance(c), red = flash_red(c);
    return l <= r.luma_high && l >= r.luma_low && red <= r.red_high && red >= r.red_low;
}

template <class Allows>
float largest_allowed(Allows allows) {
    if (allows(1.0f)) return 1.0f;
    float lo = 0.0f, hi = 1.0f;
    for (int k = 0; k < MIX_STEPS; k++) {
        float mid = 0.5f * (lo + hi);
        if (allows(mid))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

int sample_index(int cx, int cy, int x, int y) {
    return (cy * FLASH_CELL_SAMPLES + y) * FLASH_SAMPLE_COLUMNS + cx * FLASH_CELL_SAMPLES + x;
}

// Cell values made smooth from below: no cell more than FLASH_FILTER_SLOPE
// above a neighbour, then none above the mean of its 3 x 3 neighbourhood
// (twice), so that a held region fades out over a few cells in a ramp
// instead of showing their edges. Values only ever go down.
void smooth_from_below(float *cells) {
    // A sweep forward and one back, as a distance transform: every limit
    // reaches across the whole grid.
    for (int pass = 0; pass < 4; pass++)
        for (int k = 0; k < FLASH_CELL_ROWS * FLASH_CELL_COLUMNS; k++) {
            int i = pass % 2 ? FLASH_CELL_ROWS * FLASH_CELL_COLUMNS - 1 - k : k;
            int cy = i / FLASH_CELL_COLUMNS, cx = i % FLASH_CELL_COLUMNS;
            float &v = cells[i];
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) {
                    int nx = cx + dx, ny = cy + dy;
                    if (nx < 0 || ny < 0 || nx >= FLASH_CELL_COLUMNS || ny >= FLASH_CELL_ROWS) continue;
                    float limit = cells[ny * FLASH_CELL_COLUMNS + nx] + FLASH_FILTER_SLOPE;
                    if (v > limit) v = limit;
                }
        }
    static float blurred[FLASH_CELL_COLUMNS * FLASH_CELL_ROWS];
    for (int pass = 0; pass < 2; pass++) {
        for (int cy = 0; cy < FLASH_CELL_ROWS; cy++)
            for (int cx = 0; cx < FLASH_CELL_COLUMNS; cx++) {
                float sum = 0;
                int n = 0;
                for (int ny = cy - 1; ny <= cy + 1; ny++)
                    for (int nx = cx - 1; nx <= cx + 1; nx++)
                        if (nx >= 0 && ny >= 0 && nx < FLASH_CELL_COLUMNS && ny < FLASH_CELL_ROWS) {
                            sum += cells[ny * FLASH_CELL_COLUMNS + nx];
                            n++;
                        }
                blurred[cy * FLASH_CELL_COLUMNS + cx] = sum / n;
            }
        for (int i = 0; i < FLASH_CELL_COLUMNS * FLASH_CELL_ROWS; i++) cells[i] = fminf(cells[i], blurred[i]);
    }
}

// The vertices: the least of the cells around each.
void cells_to_vertices(const float *cells, float *vertices) {
    for (int vy = 0; vy < FLASH_VERTEX_ROWS; vy++)
        for (int vx = 0; vx < FLASH_VERTEX_COLUMNS; vx++) {
            float m = 1.0f;
            for (int cy = vy - 1; cy <= vy; cy++)
                for (int cx = vx - 1; cx <= vx; cx++)
                    if (cx >= 0 && cy >= 0 && cx < FLASH_CELL_COLUMNS && cy < FLASH_CELL_ROWS)
                        m = fminf(m, cells[cy * FLASH_CELL_COLUMNS + cx]);
            vertices[vy * FLASH_VERTEX_COLUMNS + vx] = m;
        }
}

float vertex_blend(const float *vertices, float u, float v) {
    float x = u * FLASH_CELL_COLUMNS, y = v * FLASH_CELL_ROWS;
    int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    if (x0 > FLASH_CELL_COLUMNS - 1) x0 = FLASH_CELL_COLUMNS - 1;
    if (y0 > FLASH_CELL_ROWS - 1) y0 = FLASH_CELL_ROWS - 1;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    float fx = x - x0, fy = y - y0;
    const float *m = vertices;
    float bottom = m[y0 * FLASH_VERTEX_COLUMNS + x0] * (1 - fx) + m[y0 * FLASH_VERTEX_COLUMNS + x0 + 1] * fx;
    float top =
        m[(y0 + 1) * FLASH_VERTEX_COLUMNS + x0] * (1 - fx) + m[(y0 + 1) * FLASH_VERTEX_COLUMNS + x0 + 1] * fx;
    return bottom * (1 - fy) + top * fy;
}

float sample_u(int sx) { return (sx + 0.5f) / FLASH_SAMPLE_COLUMNS; }
float sample_v(int sy) { return (sy + 0.5f) / FLASH_SAMPLE_ROWS; }

}  // namespace

void flash_filter_reset(FlashFilter *f) {
    f->started = 0;
    f->fade_left = 0;
}

void flash_filter_fade(FlashFilter *f, float seconds) {
    if (seconds > f->fade_left) f->fade_left = seconds;
}

float flash_filter_mix_at(const FlashFilter *f, float u, float v) {
    return vertex_blend(f->vertex_mix, u, v);
}

float flash_filter_gain_at(const FlashFilter *f, float u, float v) {
    return vertex_blend(f->vertex_gain, u, v);
}

int flash_filter_passes(const FlashFilter *f) {
    for (int i = 0; i < FLASH_VERTEX_COLUMNS * FLASH_VERTEX_ROWS; i++)
        if (f->vertex_mix[i] < 1.0f || f->vertex_gain[i] < 1.0f) return 0;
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
        for (float &m : f->cell_gain) m = 1.0f;
        for (float &m : f->vertex_gain) m = 1.0f;
        f->started = 1;
        f->changed = 0;
        return;
    }
    static SampleRange ranges[FLASH_SAMPLE_COUNT];
    static float gains[FLASH_SAMPLE_COUNT];
    for (int i = 0; i < FLASH_SAMPLE_COUNT; i++) {
        FlashSample &s = f->samples[i];
        flash_track_age(&s.luma, seconds);
        flash_track_age(&s.red, seconds);
        ranges[i] = sample_range(&s);
    }
    // Holds only while enough of the picture is held: flashes over less of
    // it together go free.
    int held = 0;
    for (int i = 0; i < FLASH_SAMPLE_COUNT; i++) held += ranges[i].bounded;
    if (held > 0 && held < FLASH_FILTER_AREA * FLASH_SAMPLE_COUNT)
        for (int i = 0; i < FLASH_SAMPLE_COUNT; i++) ranges[i].bounded = 0;
    // A cell whose samples are all free lets the frame through.
    auto cell_bounded = [&](int cx, int cy) {
        for (int y = 0; y < FLASH_CELL_SAMPLES; y++)
            for (int x = 0; x < FLASH_CELL_SAMPLES; x++)
                if (ranges[sample_index(cx, cy, x, y)].bounded) return 1;
        return 0;
    };
    // What would show too bright is dimmed: the largest gain each cell
    // allows, coming back at the recovery's pace.
    int dims = 0;
    for (int cy = 0; cy < FLASH_CELL_ROWS; cy++)
        for (int cx = 0; cx < FLASH_CELL_COLUMNS; cx++) {
            float &gain = f->cell_gain[cy * FLASH_CELL_COLUMNS + cx];
            float allowed = !cell_bounded(cx, cy) ? 1.0f : largest_allowed([&](float g) {
                for (int y = 0; y < FLASH_CELL_SAMPLES; y++)
                    for (int x = 0; x < FLASH_CELL_SAMPLES; x++) {
                        int i = sample_index(cx, cy, x, y);
                        uint8_t c[3];
                        shown_for(f->samples[i].shown, samples + 3 * i, g, 1.0f, c);
                        if (!within_high(ranges[i], c)) return 0;
                    }
                return 1;
            });
            gain = fminf(allowed, gain + FLASH_FILTER_RECOVER * seconds);
            dims |= gain < 1.0f;
        }
    if (dims) smooth_from_below(f->cell_gain);
    cells_to_vertices(f->cell_gain, f->vertex_gain);
    for (int sy = 0; sy < FLASH_SAMPLE_ROWS; sy++)
        for (int sx = 0; sx < FLASH_SAMPLE_COLUMNS; sx++)
            gains[sy * FLASH_SAMPLE_COLUMNS + sx] = dims ? flash_filter_gain_at(f, sample_u(sx), sample_v(sy)) : 1.0f;
    // What would still leave the range (held bright, which the budget
    // never asks for) keeps some of the picture shown last; so does a fade.
    float fade = 1.0f;
    if (f->fade_left > 0) {
        fade = seconds >= f->fade_left ? 1.0f : seconds / f->fade_left;
        f->fade_left = seconds >= f->fade_left ? 0.0f : f->fade_left - seconds;
    }
    int keeps = 0;
    for (int cy = 0; cy < FLASH_CELL_ROWS; cy++)
        for (int cx = 0; cx < FLASH_CELL_COLUMNS; cx++) {
            float mix = !cell_bounded(cx, cy) ? 1.0f : largest_allowed([&](float m) {
                for (int y = 0; y < FLASH_CELL_SAMPLES; y++)
                    for (int x = 0; x < FLASH_CELL_SAMPLES; x++) {
                        int i = sample_index(cx, cy, x, y);
                        uint8_t c[3];
                        shown_for(f->samples[i].shown, samples + 3 * i, gains[i], m, c);
                        if (!within(ranges[i], c)) return 0;
                    }
                return 1;
            });
            f->cell_mix[cy * FLASH_CELL_COLUMNS + cx] = fminf(mix, fade);
            keeps |= mix < 1.0f;
        }
    if (keeps) smooth_from_below(f->cell_mix);
    cells_to_vertices(f->cell_mix, f->vertex_mix);
    f->changed = !flash_filter_passes(f);
    if (!f->changed) {  // the frame goes out as it came
        for (int i = 0; i < FLASH_SAMPLE_COUNT; i++) {
            FlashSample &s = f->samples[i];
            for (int k = 0; k < 3; k++) s.shown[k] = samples[3 * i + k];
            flash_track_step(&s.luma, flash_luminance(s.shown), FLASH_FILTER_LUMA_STEP, FLASH_FILTER_DARK);
            flash_track_step(&s.red, flash_red(s.shown), FLASH_FILTER_RED_STEP, UNBOUNDED);
        }
        return;
    }
    for (int sy = 0; sy < FLASH_SAMPLE_ROWS; sy++)
        for (int sx = 0; sx < FLASH_SAMPLE_COLUMNS; sx++) {
            int i = sy * FLASH_SAMPLE_COLUMNS + sx;
            FlashSample &s = f->samples[i];
            uint8_t c[3];
            shown_for(s.shown, samples + 3 * i, gains[i], flash_filter_mix_at(f, sample_u(sx), sample_v(sy)),
                      c);
            for (int k = 0; k < 3; k++) s.shown[k] = c[k];
            flash_track_step(&s.luma, flash_luminance(c), FLASH_FILTER_LUMA_STEP, FLASH_FILTER_DARK);
            flash_track_step(&s.red, flash_red(c), FLASH_FILTER_RED_STEP, UNBOUNDED);
        }
}
