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
// rest stays `off`), then a still second. The whole picture's rules alone
// (the top rows are all of the top tiles: FlashTiles has the tiles).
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
    flash_verdict_start(&v, fps, 0);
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

// A strobe over a rectangle of a 48 x 48 picture (tiles of 16 x 16) at
// 60 fps: black to white `hertz` times a second for `seconds`, then a
// still second.
struct TileCase {
    const char *what;
    int x0, y0, x1, y1;  // the strobe's pixels, [x0, x1) x [y0, y1)
    double hertz, seconds;
    int want, want_whole_only;  // FlashFailure bits with the tiles and without
};

FlashVerdict analyse_rect(const TileCase &c, int tiles) {
    const int size = 48, fps = 60;
    FlashAnalysis a;
    FlashVerdict v;
    flash_analysis_start(&a, size, size, fps);
    flash_verdict_start(&v, fps, tiles);
    std::vector<uint8_t> rgb(3 * size * size);
    for (int n = 0; n < static_cast<int>((c.seconds + 1) * fps); n++) {
        bool on = n < c.seconds * fps && static_cast<long>(n * 2 * c.hertz / fps) % 2 == 1;
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++) {
                bool lit = on && x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                for (int k = 0; k < 3; k++) rgb[3 * (y * size + x) + k] = lit ? 255 : 0;
            }
        flash_verdict_add(&v, flash_analysis_add(&a, rgb.data()));
    }
    flash_verdict_finish(&v);
    return v;
}

TEST(FlashTiles, EachTileIsJudgedAsAScreenOfItsOwn) {
    const int G = FLASH_GENERAL, E = FLASH_EXTENDED, T = FLASH_IN_TILE;
    const TileCase cases[] = {
        {"5 Hz filling the middle tile", 16, 16, 32, 32, 5, 4, G | T, FLASH_PASS},
        {"5 Hz filling a corner tile", 32, 0, 48, 16, 5, 4, G | T, FLASH_PASS},
        {"5 Hz over a quarter of a tile", 0, 0, 8, 8, 5, 4, G | T, FLASH_PASS},
        {"5 Hz over a fifth of a tile", 0, 0, 8, 6, 5, 4, FLASH_PASS, FLASH_PASS},
        // A square on the corner between four tiles: 6 x 6 of each (14%), then 8 x 8.
        {"5 Hz over a sixteenth, across four tiles", 10, 10, 22, 22, 5, 4, FLASH_PASS, FLASH_PASS},
        {"5 Hz over a quarter of each of four tiles", 8, 8, 24, 24, 5, 4, G | T, FLASH_PASS},
        {"2 Hz filling a tile for 10 s", 16, 0, 32, 16, 2, 10, E | T, FLASH_PASS},
        {"2 Hz filling a tile for 3 s", 16, 0, 32, 16, 2, 3, FLASH_PASS, FLASH_PASS},
        {"1 Hz filling a tile", 16, 16, 32, 32, 1, 10, FLASH_PASS, FLASH_PASS},
        // Failing on the whole screen is no tile's failure alone.
        {"5 Hz over the whole picture", 0, 0, 48, 48, 5, 4, G, G},
        {"5 Hz over the top third", 0, 0, 48, 16, 5, 4, G, G},
    };
    for (const TileCase &c : cases) {
        FlashVerdict tiles = analyse_rect(c, 1), whole = analyse_rect(c, 0);
        EXPECT_EQ(tiles.failures, c.want) << c.what << ": tile peak " << tiles.peak_tile_transitions;
        EXPECT_EQ(whole.failures, c.want_whole_only) << c.what << ": peak " << whole.peak_transitions;
    }
}

TEST(FlashTiles, TheTileRatesFollowTheirOwnPixels) {
    // A 5 Hz strobe in the top left tile only (rows top first): that tile's
    // rate, no other tile's.
    const int size = 48, fps = 60;
    FlashAnalysis a;
    flash_analysis_start(&a, size, size, fps);
    std::vector<uint8_t> rgb(3 * size * size);
    FlashFrame f{};
    for (int n = 0; n < fps; n++) {
        bool on = (n / 6) % 2 == 1;
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++)
                for (int k = 0; k < 3; k++) rgb[3 * (y * size + x) + k] = on && x < 16 && y < 16 ? 255 : 0;
        f = flash_analysis_add(&a, rgb.data());
    }
    EXPECT_EQ(f.tile_transitions[0], 9);  // 9 changes in the closed second
    for (int t = 1; t < FLASH_TILES; t++) EXPECT_EQ(f.tile_transitions[t], 0) << "tile " << t;
    EXPECT_EQ(f.transitions, 0);  // a ninth of the picture
}

}  // namespace

// --sections lists: the seconds up to the first that is not a number.
TEST(FlashSections, ListsReadUpToTheFirstThatIsNotANumber) {
    struct Case {
        const char *list;
        std::vector<double> want;
    } cases[] = {{"0,27.8,41.7", {0, 27.8, 41.7}}, {"5", {5}}, {"", {}}, {"1,x,3", {1}}, {"2,", {2}}};
    for (const Case &c : cases) EXPECT_EQ(flash_section_starts(c.list), c.want) << c.list;
}
