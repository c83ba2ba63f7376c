// The photosensitivity analysis: luminance and red by the definitions, the
// peak and valley tracking, the area rule, and verdicts on small synthetic
// sequences (the ffmpeg fixtures are in flash_check_e2e.sh).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "flash_analysis.h"

namespace {

TEST(FlashDefinitions, LuminanceAndRedFollowTheFormulas) {
    struct Case {
        uint8_t r, g, b;
        float luminance, red;
    } cases[] = {
        {0, 0, 0, 0.0f, 0.0f},
        {255, 255, 255, 1.0f, 0.0f},
        {128, 128, 128, 0.2158f, 0.0f},   // mid grey is a fifth of white's light
        {255, 0, 0, 0.2126f, 320.0f},     // pure red: the red value at its top
        {0, 255, 0, 0.7152f, 0.0f},
        {10, 10, 10, 0.003035f, 0.0f},    // the linear part of the curve
        {255, 128, 0, 0.3670f, 250.9f},   // orange: still 82% red
        {255, 160, 0, 0.4640f, 0.0f},     // yellower: no longer saturated
        {255, 255, 0, 0.9278f, 0.0f},
        {40, 0, 0, 0.004419f, 6.65f},     // a dark red: saturated, small
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(flash_relative_luminance(c.r, c.g, c.b), c.luminance, 2e-4f) << int(c.r) << " " << int(c.g);
        EXPECT_NEAR(flash_red_value(c.r, c.g, c.b), c.red, 0.2f) << int(c.r) << " " << int(c.g);
    }
}

TEST(FlashTracker, TransitionsAreCompletedSwingsBetweenPeakAndValley) {
    struct Case {
        const char *what;
        std::vector<float> values;
        std::vector<int> want;  // per step after the first value
    } cases[] = {
        {"black to white and back", {0, 1, 0}, {1, -1}},
        {"a swing below the threshold", {0.5f, 0.59f, 0.5f, 0.59f}, {0, 0, 0}},
        {"a slow rise counts once, when it reaches 0.1", {0, 0.04f, 0.08f, 0.12f, 0.5f, 1}, {0, 0, 1, 0, 0}},
        {"a fall then a small recovery then more fall", {1, 0.5f, 0.55f, 0.2f, 0.7f}, {-1, 0, 0, 1}},
        {"bright states only: the darker end stays above 0.8", {1, 0.85f, 1, 0.85f}, {0, 0, 0}},
        {"a fall that ends below 0.8 completes there", {1, 0.85f, 0.7f, 1}, {0, -1, 1}},
        {"a rise from 0.75 counts, its darker end is below 0.8", {0.75f, 0.9f, 0.75f}, {1, -1}},
        {"the first change may be a fall", {0.6f, 0.3f, 0.6f, 0.3f}, {-1, 1, -1}},
    };
    for (const Case &c : cases) {
        FlashTracker t;
        flash_tracker_start(&t, c.values[0]);
        std::vector<int> got;
        for (size_t i = 1; i < c.values.size(); i++)
            got.push_back(flash_tracker_step(&t, c.values[i], FLASH_LUMINANCE_CHANGE, FLASH_DARK_LIMIT));
        EXPECT_EQ(got, c.want) << c.what;
    }
}

TEST(FlashArea, AQuarterOfThePixelsSetsTheRate) {
    struct Case {
        std::vector<int> histogram;  // pixels with 0, 1, 2 ... transitions
        int want;
    } cases[] = {
        {{100}, 0},
        {{75, 0, 25}, 2},          // exactly a quarter
        {{76, 0, 24}, 0},          // just under
        {{50, 0, 10, 0, 10, 0, 30}, 6},
        {{65, 10, 10, 5, 10}, 2},  // a quarter reaches 2 between them
    };
    for (const Case &c : cases) {
        int pixels = 0;
        for (int n : c.histogram) pixels += n;
        EXPECT_EQ(flash_area_transitions(c.histogram, pixels, FLASH_AREA_FRACTION), c.want);
    }
}

// A sequence of 16 x 16 frames at 60 fps: `seconds` of a square wave of
// `hertz` between `off` and `on` over the first `area` of the pixels (the
// rest stays `off`), then a still second.
struct Sequence {
    const char *what;
    double hertz, seconds, area;
    uint8_t off[3], on[3];
    int want;  // FlashFailure bits
};

FlashVerdict analyse(const Sequence &s) {
    const int size = 16, fps = 60;
    FlashAnalysis a;
    FlashVerdict v;
    flash_analysis_start(&a, size, size, fps);
    flash_verdict_start(&v, fps);
    std::vector<uint8_t> rgb(3 * size * size);
    int frames = static_cast<int>((s.seconds + 1) * fps);
    int lit = static_cast<int>(s.area * size * size + 0.5);
    for (int n = 0; n < frames; n++) {
        bool on = n < s.seconds * fps && static_cast<long>(n * 2 * s.hertz / fps) % 2 == 1;
        for (int i = 0; i < size * size; i++)
            for (int k = 0; k < 3; k++) rgb[3 * i + k] = on && i < lit ? s.on[k] : s.off[k];
        flash_verdict_add(&v, flash_analysis_add(&a, rgb.data()));
    }
    flash_verdict_finish(&v);
    return v;
}

TEST(FlashVerdict, SquareWavesGetTheVerdictsOfTheRules) {
    const Sequence cases[] = {
        {"1 Hz", 1, 10, 1, {0, 0, 0}, {255, 255, 255}, FLASH_PASS},
        {"2 Hz for 3 s", 2, 3, 1, {0, 0, 0}, {255, 255, 255}, FLASH_PASS},
        {"2 Hz for 10 s", 2, 10, 1, {0, 0, 0}, {255, 255, 255}, FLASH_EXTENDED},
        {"3 Hz", 3, 5, 1, {0, 0, 0}, {255, 255, 255}, FLASH_GENERAL},
        {"4 Hz", 4, 5, 1, {0, 0, 0}, {255, 255, 255}, FLASH_GENERAL},
        {"5 Hz", 5, 5, 1, {0, 0, 0}, {255, 255, 255}, FLASH_GENERAL},
        {"5 Hz over 20%", 5, 5, 0.2, {0, 0, 0}, {255, 255, 255}, FLASH_PASS},
        {"5 Hz over 30%", 5, 5, 0.3, {0, 0, 0}, {255, 255, 255}, FLASH_GENERAL},
        {"5 Hz between bright states", 5, 5, 1, {240, 240, 240}, {255, 255, 255}, FLASH_PASS},
        {"5 Hz, a swing of 0.05", 5, 5, 1, {100, 100, 100}, {112, 112, 112}, FLASH_PASS},
        // Red and black also differ in luminance by 0.21: both rules fail.
        {"red/black at 5 Hz", 5, 5, 1, {0, 0, 0}, {255, 0, 0}, FLASH_GENERAL | FLASH_RED},
        // Dark red against dark green: luminance near constant, red swings.
        {"dark red/green at 5 Hz", 5, 5, 1, {0, 60, 0}, {150, 0, 0}, FLASH_RED},
    };
    for (const Sequence &s : cases) {
        FlashVerdict v = analyse(s);
        EXPECT_EQ(v.failures, s.want) << s.what << ": peak " << v.peak_transitions << ", red "
                                      << v.peak_red_transitions;
    }
}

TEST(FlashVerdict, FailingFramesAreWhereTheRateIsTooHigh) {
    // 5 Hz for 5 s then a still second: the failure starts once seven
    // transitions fit in a second and ends a second after the last.
    FlashVerdict v = analyse({"5 Hz", 5, 5, 1, {0, 0, 0}, {255, 255, 255}, FLASH_GENERAL});
    EXPECT_EQ(v.peak_transitions, 11);  // 10 a second, 11 in the closed second
    EXPECT_EQ(flash_verdict_frame(&v, 30), FLASH_PASS);
    EXPECT_EQ(flash_verdict_frame(&v, 90), FLASH_GENERAL);
    EXPECT_EQ(flash_verdict_frame(&v, 5 * 60 + 50), FLASH_PASS);
    EXPECT_GT(v.failed_frames, 3u * 60);
    EXPECT_LT(v.failed_frames, 5u * 60);
}

}  // namespace
