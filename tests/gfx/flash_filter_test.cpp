// Flash filter without GL: sequences of sample grids through the filter,
// the shown samples counted against the flash rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "gfx/flash_filter.h"
#include "support/flash_frames.h"

namespace {

// A frame of samples from a colour per sample: (sample x, y, frame) -> RGB.
using Painter = std::function<void(int x, int y, int frame, uint8_t rgb[3])>;

struct Shown {
    // Per frame, the luminance and red value shown at two probe samples (one
    // in the middle, one near a corner), the smallest mix and gain and the
    // largest gain.
    std::vector<float> luma, red, corner_luma, least_mix, least_gain, most_gain;
    std::vector<std::vector<uint8_t>> frames;  // every shown sample
};

Shown run(const Painter &paint, int frames, int fps = 60, int reset_at = -1) {
    static FlashFilter f;  // large: not on the stack
    flash_filter_reset(&f);
    Shown s;
    std::vector<uint8_t> samples(3 * FLASH_SAMPLE_COUNT);
    const int mid = (FLASH_SAMPLE_ROWS / 2) * FLASH_SAMPLE_COLUMNS + FLASH_SAMPLE_COLUMNS / 2, corner = 1;
    for (int n = 0; n < frames; n++) {
        for (int y = 0; y < FLASH_SAMPLE_ROWS; y++)
            for (int x = 0; x < FLASH_SAMPLE_COLUMNS; x++)
                paint(x, y, n, &samples[3 * (y * FLASH_SAMPLE_COLUMNS + x)]);
        if (n == reset_at) flash_filter_reset(&f);
        flash_filter_step(&f, samples.data(), 1.0f / fps);
        s.luma.push_back(flash_luminance(f.samples[mid].shown));
        s.red.push_back(flash_red(f.samples[mid].shown));
        s.corner_luma.push_back(flash_luminance(f.samples[corner].shown));
        float m = 1, g = 1, top = 1;
        for (int i = 0; i < FLASH_VERTEX_COLUMNS * FLASH_VERTEX_ROWS; i++) {
            m = fminf(m, f.vertex_mix[i]);
            g = fminf(g, f.vertex_gain[i]);
            top = fmaxf(top, f.vertex_gain[i]);
        }
        s.least_mix.push_back(m);
        s.least_gain.push_back(g);
        s.most_gain.push_back(top);
        std::vector<uint8_t> shown(3 * FLASH_SAMPLE_COUNT);
        for (int i = 0; i < FLASH_SAMPLE_COUNT; i++)
            for (int k = 0; k < 3; k++) shown[3 * i + k] = f.samples[i].shown[k];
        s.frames.push_back(shown);
    }
    return s;
}

int most_transitions_a_second(const std::vector<float> &v, float step, float dark_limit = 1e9f) {
    return varnTestMostTransitionsASecond(v, step, dark_limit);
}

void fill(uint8_t rgb[3], uint8_t r, uint8_t g, uint8_t b) {
    rgb[0] = r;
    rgb[1] = g;
    rgb[2] = b;
}

// Square waves of `hertz` between two colours over the whole picture.
Painter strobe(double hertz, const uint8_t off[3], const uint8_t on[3]) {
    return [=](int, int, int n, uint8_t rgb[3]) {
        bool lit = static_cast<long>(n * 2 * hertz / 60) % 2 == 1;
        const uint8_t *c = lit ? on : off;
        fill(rgb, c[0], c[1], c[2]);
    };
}

const uint8_t black[3] = {0, 0, 0}, white[3] = {255, 255, 255}, red[3] = {255, 0, 0}, grey[3] = {90, 90, 90};

TEST(FlashFilter, StrobesBecomeAtMostTwoAndAHalfFlashesASecond) {
    // `swing`: the light still comes and goes by this much (the net holds a
    // strobe dark for a second at a time, its light coming back over a few
    // frames).
    struct Case {
        const char *what;
        Painter paint;
        float swing;
    } cases[] = {
        {"black/white at 10 Hz", strobe(10, black, white), 0.4f},
        {"black/white at 4 Hz", strobe(4, black, white), 0.5f},
        {"black/white at 2.5 Hz", strobe(2.5, black, white), 0.5f},
        {"grey/white at 8 Hz", strobe(8, grey, white), 0.5f},
        {"red/black at 6 Hz", strobe(6, black, red), 0.15f},
        {"one frame of white in every eight",
         [](int, int, int n, uint8_t rgb[3]) {
             uint8_t v = n % 8 == 0 ? 255 : 0;
             fill(rgb, v, v, v);
         },
         0.0f},
        {"left half and right half in turn",
         [](int x, int, int n, uint8_t rgb[3]) {
             uint8_t v = ((n / 4) % 2 == 0) == (x < FLASH_SAMPLE_COLUMNS / 2) ? 255 : 0;
             fill(rgb, v, v, v);
         },
         0.25f},
    };
    for (const Case &c : cases) {
        Shown s = run(c.paint, 6 * 60);
        // Five transitions at most in any second: two and a half flashes.
        EXPECT_LE(most_transitions_a_second(s.luma, 0.1f, 0.8f), FLASH_FILTER_BUDGET) << c.what;
        EXPECT_LE(most_transitions_a_second(s.corner_luma, 0.1f, 0.8f), FLASH_FILTER_BUDGET) << c.what;
        EXPECT_LE(most_transitions_a_second(s.red, 20.0f), FLASH_FILTER_BUDGET) << c.what;
        // Not frozen, not grey: the light still comes and goes, by far more than a step.
        float lo = 1, hi = 0;
        for (size_t i = 60; i < s.luma.size(); i++) {
            lo = fminf(lo, s.luma[i]);
            hi = fmaxf(hi, s.luma[i]);
        }
        EXPECT_GE(hi - lo, c.swing) << c.what;
    }
}

TEST(FlashFilter, WhatDoesNotFlashPassesUntouched) {
    struct Case {
        const char *what;
        Painter paint;
    } cases[] = {
        // A white bar two samples wide sweeping across, a sample a frame:
        // every sample flashes once.
        {"lettering moving past",
         [](int x, int, int n, uint8_t rgb[3]) {
             uint8_t v = (x - n % 80 + 80) % 80 < 2 ? 255 : 20;
             fill(rgb, v, v, v);
         }},
        // A strobe over 4 x 3 cells (a 16th of the picture): a patch the size of a few words.
        {"a small patch strobing",
         [](int x, int y, int n, uint8_t rgb[3]) {
             uint8_t v = x >= 20 && x < 36 && y >= 20 && y < 32 && (n / 3) % 2
                             ? 255
                             : 20;
             fill(rgb, v, v, v);
         }},
        // Flashes over a third of the picture.
        {"one flash", [](int x, int, int n, uint8_t rgb[3]) {
             uint8_t v = x < FLASH_SAMPLE_COLUMNS / 3 && n >= 30 && n < 36 ? 200 : 20;
             fill(rgb, v, v, v);
         }},
        {"a flash a second", [](int x, int, int n, uint8_t rgb[3]) {
             uint8_t v = x < FLASH_SAMPLE_COLUMNS / 3 && n % 70 < 6 ? 200 : 20;
             fill(rgb, v, v, v);
         }},
        {"a still picture", [](int x, int y, int, uint8_t rgb[3]) { fill(rgb, x * 4, y * 5, 128); }},
        {"a fade in over two seconds",
         [](int, int, int n, uint8_t rgb[3]) {
             uint8_t v = static_cast<uint8_t>(n >= 120 ? 255 : n * 255 / 120);
             fill(rgb, v, v, v);
         }},
        {"a flicker too small to be a flash", strobe(10, grey, (const uint8_t[3]){104, 104, 104})},
        {"a bright flicker above 0.8", strobe(10, (const uint8_t[3]){245, 245, 245}, white)},
        {"colour drifting slowly",
         [](int, int, int n, uint8_t rgb[3]) {
             fill(rgb, static_cast<uint8_t>(128 + 100 * sin(n / 40.0)), 90,
                  static_cast<uint8_t>(128 - 100 * sin(n / 40.0)));
         }},
    };
    for (const Case &c : cases) {
        Shown s = run(c.paint, 4 * 60);
        for (size_t n = 0; n < s.least_mix.size(); n++) {
            ASSERT_EQ(s.least_mix[n], 1.0f) << c.what << " frame " << n;
            ASSERT_EQ(s.least_gain[n], 1.0f) << c.what << " frame " << n;
            ASSERT_EQ(s.most_gain[n], 1.0f) << c.what << " frame " << n;
        }
    }
}

TEST(FlashFilter, AResetShowsTheNextFrameAsItIs) {
    // A strobe held by the filter, then a reset: that frame is shown exactly.
    Painter paint = strobe(10, black, white);
    Shown s = run(paint, 100, 60, 61);
    std::vector<uint8_t> expected(3 * FLASH_SAMPLE_COUNT);
    for (int y = 0; y < FLASH_SAMPLE_ROWS; y++)
        for (int x = 0; x < FLASH_SAMPLE_COLUMNS; x++)
            paint(x, y, 61, &expected[3 * (y * FLASH_SAMPLE_COLUMNS + x)]);
    EXPECT_EQ(s.frames[61], expected);
    EXPECT_EQ(s.least_mix[61], 1.0f);
    EXPECT_LT(*std::min_element(s.least_gain.begin(), s.least_gain.begin() + 60),
              1.0f);  // it was holding before
}

TEST(FlashFilter, AFadeGoesOverInEvenStepsAndKeepsTheHistory) {
    // A strobe held by the filter, then a fade over 0.25 s: the mix rises in
    // even steps to 1 on the fade's last frame, and the strobe stays held
    // through it (the history is not started afresh).
    static FlashFilter f;
    flash_filter_reset(&f);
    std::vector<uint8_t> samples(3 * FLASH_SAMPLE_COUNT);
    Painter paint = strobe(10, black, white);
    std::vector<float> mixes, luma;
    for (int n = 0; n < 120; n++) {
        for (int y = 0; y < FLASH_SAMPLE_ROWS; y++)
            for (int x = 0; x < FLASH_SAMPLE_COLUMNS; x++)
                paint(x, y, n, &samples[3 * (y * FLASH_SAMPLE_COLUMNS + x)]);
        if (n == 40) flash_filter_fade(&f, 0.25f);
        flash_filter_step(&f, samples.data(), 1.0f / 60);
        mixes.push_back(f.vertex_mix[FLASH_VERTEX_COLUMNS * 3 + 5]);
        luma.push_back(flash_luminance(f.samples[FLASH_SAMPLE_COUNT / 2].shown));
    }
    // Each frame takes its share of what is left: a straight cross-fade.
    for (int n = 40; n < 55; n++) EXPECT_NEAR(mixes[n], 1.0f / (55 - n), 0.02f) << n;
    EXPECT_EQ(mixes[55], 1.0f);
    EXPECT_EQ(f.fade_left, 0.0f);
    EXPECT_LE(most_transitions_a_second(luma, 0.1f, 0.8f), FLASH_FILTER_BUDGET);
}

TEST(FlashTracker, TheBudgetHoldsDarkAndNeverBright) {
    // `count` transitions a frame apart (from a start value of 0.5: a fall
    // first, else from 0: a rise first), then after `then` seconds a swing
    // back is asked for.
    const int B = FLASH_FILTER_BUDGET, L = FLASH_FILTER_LONG_BUDGET;
    struct Case {
        const char *what;
        float start;
        int count;
        float spacing;  // seconds between the transitions
        float then;
        int allowed;
    } cases[] = {
        {"a rise after a fall", 0.5f, 1, 1.0f / 60, 0, 1},
        {"a fall after a rise", 0.0f, 1, 1.0f / 60, 0, 1},
        {"a rise with one left in the second", 0.5f, B - 2, 1.0f / 60, 0, 1},  // B - 2 even: ends on a fall
        {"a rise with none left for its fall", 0.0f, B - 1, 1.0f / 60, 0, 0},
        {"a fall on the second's last", 0.5f, B - 1, 1.0f / 60, 0, 1},
        {"a rise once the window has passed", 0.0f, B - 1, 1.0f / 60, FLASH_FILTER_WINDOW, 1},
        {"a rise with none left in five seconds", 0.5f, L - 1, 0.3f, 0.25f, 0},
        {"a rise once the long window has passed", 0.5f, L - 1, 0.3f, FLASH_FILTER_LONG_WINDOW, 1},
    };
    for (const Case &c : cases) {
        FlashTrack t;
        flash_track_start(&t, c.start);
        float value = c.start;
        for (int i = 0; i < c.count; i++) {
            flash_track_age(&t, c.spacing);
            value = value > 0.25f ? 0.0f : 0.5f;
            ASSERT_NE(flash_track_step(&t, value, FLASH_FILTER_LUMA_STEP, FLASH_FILTER_DARK), 0) << c.what << i;
        }
        flash_track_age(&t, c.then);
        float back = value > 0.25f ? 0.0f : 0.5f;
        EXPECT_EQ(flash_track_allows(&t, back, FLASH_FILTER_LUMA_STEP), c.allowed) << c.what;
        EXPECT_TRUE(t.direction < 0 || !flash_track_held(&t)) << c.what << ": held bright";
    }
    static_assert(FLASH_FILTER_BUDGET < 7 && FLASH_FILTER_LONG_BUDGET < 20, "below the analyser's limits");
}

TEST(FlashFilter, HeldRegionsEndInRampsNotSteps) {
    // A strobe over the quarter of 8 x 6 cells at a corner: the gains and
    // mixes around it fall off over several cells, each vertex within a small
    // step of its neighbours, and the far corner is left alone.
    const int x0 = FLASH_SAMPLE_COLUMNS / 2, y0 = FLASH_SAMPLE_ROWS / 2;
    static FlashFilter f;
    flash_filter_reset(&f);
    std::vector<uint8_t> samples(3 * FLASH_SAMPLE_COUNT);
    float steepest = 0, least = 1;
    for (int n = 0; n < 120; n++) {
        uint8_t lit = (n / 3) % 2 ? 255 : 0;
        for (int y = 0; y < FLASH_SAMPLE_ROWS; y++)
            for (int x = 0; x < FLASH_SAMPLE_COLUMNS; x++) {
                uint8_t v = x >= x0 && y >= y0
                                ? lit
                                : 40;
                fill(&samples[3 * (y * FLASH_SAMPLE_COLUMNS + x)], v, v, v);
            }
        flash_filter_step(&f, samples.data(), 1.0f / 60);
        for (const float *grid : {f.vertex_gain, f.vertex_mix})
            for (int vy = 0; vy < FLASH_VERTEX_ROWS; vy++)
                for (int vx = 0; vx < FLASH_VERTEX_COLUMNS; vx++) {
                    float v = grid[vy * FLASH_VERTEX_COLUMNS + vx];
                    least = fminf(least, v);
                    if (vx > 0)
                        steepest = fmaxf(steepest, fabsf(v - grid[vy * FLASH_VERTEX_COLUMNS + vx - 1]));
                    if (vy > 0)
                        steepest = fmaxf(steepest, fabsf(v - grid[(vy - 1) * FLASH_VERTEX_COLUMNS + vx]));
                }
        EXPECT_EQ(f.vertex_gain[0], 1.0f) << n;
        EXPECT_EQ(f.vertex_mix[0], 1.0f) << n;
    }
    EXPECT_LT(least, 0.5f);  // the square was held
    EXPECT_LE(steepest, FLASH_FILTER_SLOPE + 0.001f);
}

}  // namespace
