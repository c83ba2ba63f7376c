// Photosensitivity analysis: transitions per pixel, the quarter-of-the-picture
// area rule and the verdict.
#include "flash_analysis.h"

#include <cmath>
#include <cstdlib>

// Turns RGB frames into flash rates and judges a sequence of them. flash_analysis_add gives each
// pixel's luminance and red value to a tracker, whose completed swings enter a one-second window;
// histograms of the window counts then yield the rate reached by a quarter of the pixels. The
// resulting FlashFrame goes to flash_verdict_add, which sets failure bits per frame and follows
// long runs. Both records need their start function first, with the same fps, and frames must come
// in order, since time is measured in frame numbers. flash_verdict_finish comes after the last
// frame and before the totals are read.
float flash_srgb_to_linear(float c) { return c <= 0.04045f ? c / 12.92f : powf((c + 0.055f) / 1.055f, 2.4f); }

namespace {

// The 256 linear values of the 8-bit sRGB codes.
struct LinearTable {
    float value[256];
    LinearTable() {
        for (int i = 0; i < 256; i++) value[i] = flash_srgb_to_linear(i / 255.0f);
    }
};
// Filled during static initialisation, so the per-pixel functions below look values up instead of
// calling powf three times a pixel.
const LinearTable linear_table;

}  // namespace

float flash_relative_luminance(uint8_t r, uint8_t g, uint8_t b) {
    return 0.2126f * linear_table.value[r] + 0.7152f * linear_table.value[g] + 0.0722f * linear_table.value[b];
}

float flash_red_value(uint8_t r, uint8_t g, uint8_t b) {
    float lr = linear_table.value[r], lg = linear_table.value[g], lb = linear_table.value[b];
    float sum = lr + lg + lb;
    // The ratio test is multiplied out, so black, whose sum is 0, needs no division. Linear 0.5,
    // 0.05, 0.05 passes, as 0.5 >= 0.48, and gives 0.4 x 320 = 128.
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
    // In a fall the current value is the darker end, in a rise it is the low. A limit of 0
    // switches the test off, as the red tracker needs.
    int dark_ok_fall = dark_limit <= 0.0f || value < dark_limit;
    // Direction 0 allows either kind first; afterwards rises and falls must alternate, so a long
    // climb counts once.
    if (t->direction <= 0 && value - t->low >= change && dark_ok_rise) {
        t->direction = 1;
        // Both extremes restart here, but the high keeps following a continued rise, so the next
        // fall is measured from the true peak.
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
// and adds one made at `frame` when `made`; keeps the histograms in step
// (the whole picture's and the pixel's tile's).
void window_step(FlashWindow *w, uint32_t frame, int fps, int made, int *histogram, int *tile_histogram) {
    int before = w->count;
    // Entries are oldest first, so the loop can stop at the first recent one. At 60 fps a
    // transition made at frame 10 still counts at frame 70 and leaves at 71.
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
    // The pixel moves between buckets only on a net change; one transition dropped and one added
    // cancel out. Each histogram's sum thus stays equal to its number of pixels.
    if (w->count != before) {
        histogram[before]--;
        histogram[w->count]++;
        tile_histogram[before]--;
        tile_histogram[w->count]++;
    }
}

}  // namespace

void flash_analysis_start(FlashAnalysis *a, int width, int height, int fps) {
    a->width = width;
    a->height = height;
    a->fps = fps;
    a->frame = 0;
    size_t n = static_cast<size_t>(width) * height;
    // These zeros are placeholders: the first frame overwrites them through flash_tracker_start.
    a->luminance.assign(n, FlashTracker{0, 0, 0});
    a->red.assign(n, FlashTracker{0, 0, 0});
    a->luminance_window.assign(n, FlashWindow{{}, 0, 0});
    a->red_window.assign(n, FlashWindow{{}, 0, 0});
    a->luminance_histogram.assign(FLASH_MEMORY + 1, 0);
    a->red_histogram.assign(FLASH_MEMORY + 1, 0);
    // Every pixel starts in bucket 0, because window_step takes it out of its old bucket when its
    // count changes.
    a->luminance_histogram[0] = a->red_histogram[0] = static_cast<int>(n);
    a->tile_luminance_histogram.assign(FLASH_TILES * (FLASH_MEMORY + 1), 0);
    a->tile_red_histogram.assign(FLASH_TILES * (FLASH_MEMORY + 1), 0);
    a->pixel_tile.assign(n, 0);
    for (int &p : a->tile_pixels) p = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // Multiplying before dividing spreads the remainder: a width of 100 gives columns of
            // 34, 33 and 33 pixels. A picture under 3 pixels wide or high leaves some tiles empty.
            int tile = y * FLASH_TILE_ROWS / height * FLASH_TILE_COLUMNS + x * FLASH_TILE_COLUMNS / width;
            a->pixel_tile[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(tile);
            a->tile_pixels[tile]++;
        }
    for (int t = 0; t < FLASH_TILES; t++)
        a->tile_luminance_histogram[t * (FLASH_MEMORY + 1)] = a->tile_red_histogram[t * (FLASH_MEMORY + 1)] =
            a->tile_pixels[t];
}

namespace {

// Adds buckets from the highest count down until enough pixels are covered. With 100 pixels and a
// fraction of 0.25, 25 are needed: 10 pixels at 7 transitions and 20 at 5 give 5.
int area_transitions(const int *histogram, int size, int pixels, float fraction) {
    int need = static_cast<int>(ceilf(fraction * pixels));
    // At least one pixel is required, otherwise an empty area would report the top count instead
    // of 0.
    if (need < 1) need = 1;
    int at_least = 0;
    for (int k = size - 1; k > 0; k--) {
        at_least += histogram[k];
        if (at_least >= need) return k;
    }
    return 0;
}

}  // namespace

int flash_area_transitions(const std::vector<int> &histogram, int pixels, float fraction) {
    return area_transitions(histogram.data(), static_cast<int>(histogram.size()), pixels, fraction);
}

// rgb must hold three bytes for each pixel of the size given to flash_analysis_start.
FlashFrame flash_analysis_add(FlashAnalysis *a, const uint8_t *rgb) {
    int n = a->width * a->height;
    int changed = 0;
    uint32_t frame = a->frame;
    for (int i = 0; i < n; i++) {
        const uint8_t *p = rgb + 3 * i;
        float y = flash_relative_luminance(p[0], p[1], p[2]);
        float red = flash_red_value(p[0], p[1], p[2]);
        int made = 0, red_made = 0;
        // The first frame has nothing to be compared with, so it only seeds the trackers and makes
        // no transition.
        if (frame == 0) {
            flash_tracker_start(&a->luminance[i], y);
            flash_tracker_start(&a->red[i], red);
        } else {
            // Rises and falls both become 1 here, as the window counts transitions of either
            // direction.
            made = flash_tracker_step(&a->luminance[i], y, FLASH_LUMINANCE_CHANGE, FLASH_DARK_LIMIT) != 0;
            red_made = flash_tracker_step(&a->red[i], red, FLASH_RED_CHANGE, 0.0f) != 0;
        }
        changed += made;
        const int tile = a->pixel_tile[i] * (FLASH_MEMORY + 1);
        window_step(&a->luminance_window[i], frame, a->fps, made, a->luminance_histogram.data(),
                    a->tile_luminance_histogram.data() + tile);
        window_step(&a->red_window[i], frame, a->fps, red_made, a->red_histogram.data(),
                    a->tile_red_histogram.data() + tile);
    }
    a->frame++;
    FlashFrame f;
    f.transitions = flash_area_transitions(a->luminance_histogram, n, FLASH_AREA_FRACTION);
    f.red_transitions = flash_area_transitions(a->red_histogram, n, FLASH_AREA_FRACTION);
    f.changed_area = n ? static_cast<float>(changed) / n : 0.0f;
    for (int t = 0; t < FLASH_TILES; t++) {
        const int at = t * (FLASH_MEMORY + 1);
        f.tile_transitions[t] = area_transitions(a->tile_luminance_histogram.data() + at, FLASH_MEMORY + 1,
                                                 a->tile_pixels[t], FLASH_AREA_FRACTION);
        f.tile_red_transitions[t] = area_transitions(a->tile_red_histogram.data() + at, FLASH_MEMORY + 1,
                                                     a->tile_pixels[t], FLASH_AREA_FRACTION);
        if (a->tile_pixels[t] == 0) f.tile_transitions[t] = f.tile_red_transitions[t] = 0;
    }
    return f;
}

// Clears everything a former sequence left, so a record can be used again.
void flash_verdict_start(FlashVerdict *v, int fps, int tiles) {
    v->fps = fps;
    v->tiles = tiles;
    v->frames = v->failed_frames = 0;
    v->failures = 0;
    v->peak_transitions = v->peak_red_transitions = 0;
    v->peak_tile_transitions = v->peak_tile_red_transitions = 0;
    for (FlashRuns &r : v->runs) r = FlashRuns{0, 0, 0, 0};
    v->frame_failures.clear();
    v->tile_failures.clear();
}

namespace {

// One frame of a run at two to three flashes a second (faster is a failure
// of its own): once the run is longer than the extended limit, all of it is
// an extended failure (`mark` on its frames).
void run_step(FlashVerdict *v, int transitions, uint32_t *start, uint32_t *length,
              std::vector<uint8_t> *failures) {
    if (transitions < FLASH_EXTENDED_TRANSITIONS || transitions >= FLASH_FAIL_TRANSITIONS) {
        *length = 0;
        return;
    }
    // v->frames is still the index of the current frame here, because flash_verdict_add raises it
    // last.
    if (*length == 0) *start = v->frames;
    (*length)++;
    uint32_t limit = static_cast<uint32_t>(FLASH_EXTENDED_SECONDS * v->fps);
    if (*length <= limit) return;
    // On crossing the limit the whole run is marked, afterwards just the new frame. At 60 fps the
    // limit is 300: a run starting at frame 100 marks 100 to 400 at frame 400, then 401 alone.
    uint32_t from = *length == limit + 1 ? *start : v->frames;
    for (uint32_t f = from; f <= v->frames; f++) (*failures)[f] |= FLASH_EXTENDED;
}

// Six transitions, exactly three flashes, pass; seven fail.
int flash_bits(int transitions, int red_transitions) {
    return (transitions >= FLASH_FAIL_TRANSITIONS ? FLASH_GENERAL : 0) |
           (red_transitions >= FLASH_FAIL_TRANSITIONS ? FLASH_RED : 0);
}

}  // namespace

void flash_verdict_add(FlashVerdict *v, const FlashFrame &frame) {
    // The entries for this frame are pushed before run_step, which writes into them by index.
    v->frame_failures.push_back(static_cast<uint8_t>(flash_bits(frame.transitions, frame.red_transitions)));
    // Pushed even when tiles are not judged, since flash_verdict_finish reads both vectors with
    // one index.
    v->tile_failures.push_back(FLASH_PASS);
    if (frame.transitions > v->peak_transitions) v->peak_transitions = frame.transitions;
    if (frame.red_transitions > v->peak_red_transitions) v->peak_red_transitions = frame.red_transitions;
    FlashRuns &r = v->runs[0];
    run_step(v, frame.transitions, &r.start, &r.length, &v->frame_failures);
    run_step(v, frame.red_transitions, &r.red_start, &r.red_length, &v->frame_failures);
    if (v->tiles) {
        for (int t = 0; t < FLASH_TILES; t++) {
            int g = frame.tile_transitions[t], red = frame.tile_red_transitions[t];
            v->tile_failures.back() |= static_cast<uint8_t>(flash_bits(g, red));
            if (g > v->peak_tile_transitions) v->peak_tile_transitions = g;
            if (red > v->peak_tile_red_transitions) v->peak_tile_red_transitions = red;
            // Slot 0 belongs to the whole picture, so tile t uses slot 1 + t.
            FlashRuns &tr = v->runs[1 + t];
            run_step(v, g, &tr.start, &tr.length, &v->tile_failures);
            run_step(v, red, &tr.red_start, &tr.red_length, &v->tile_failures);
        }
    }
    v->frames++;
}

void flash_verdict_finish(FlashVerdict *v) {
    v->failed_frames = 0;
    v->failures = 0;
    for (size_t n = 0; n < v->frame_failures.size(); n++) {
        uint8_t &f = v->frame_failures[n];
        const uint8_t tile = v->tile_failures[n];
        // Acts only if the tiles have a bit the picture lacks. Tile bits 5 (general, extended)
        // over picture bits 1 give 13, with FLASH_IN_TILE; equal bits change nothing.
        if (tile & ~f) f |= tile | FLASH_IN_TILE;
        v->failures |= f;
        v->failed_frames += f != 0;
    }
}

// A frame past the end reads as a pass.
int flash_verdict_frame(const FlashVerdict *v, uint32_t frame) {
    return frame < v->frame_failures.size() ? v->frame_failures[frame] : static_cast<int>(FLASH_PASS);
}

std::vector<double> flash_section_starts(const char *list) {
    std::vector<double> starts;
    for (const char *p = list; *p;) {
        char *end = nullptr;
        double t = strtod(p, &end);
        // strtod consumed nothing, so the list ends here: "5,,7" gives just 5, and an empty list
        // gives no starts.
        if (end == p) break;
        starts.push_back(t);
        p = *end == ',' ? end + 1 : end;
    }
    return starts;
}
