// Card zoom scene: the frame decision as tables (no GL), then pixels on the
// offscreen context with the show's assets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "show/scenes/card_zoom.h"

namespace {

TEST(CardScratchTable, SixtyFourEighthsOfABeat) {
    const float scratch[28] = {4, 3, 1.35f, 0, -2, -1.35f, -2, 2, -4, -3, 2, -1.35f, 2, -2,
                               2, 4, -3, 0, 2, 1.35f, -2, 0, 2, 1.35f, -4, -3, -0.2f, 0};
    for (int i = 0; i < 28; i++) EXPECT_FLOAT_EQ(card_scratch_table[i], scratch[i]) << "entry " << i;
    for (int i = 28; i < CARD_SCRATCH_STEPS; i++) EXPECT_FLOAT_EQ(card_scratch_table[i], 1) << "entry " << i;
}

// Card 1 starts each half pattern at a fifth of the screen, zooms in and turns
// a quarter turn in the first half of it; card 2 runs half a half pattern later.
TEST(CardZoomFrame, SizesTurnsAndBrightnessThroughAHalfPattern) {
    const float L = 0.8f;
    struct Case {
        float t;
        float zoom1, turn1, bright1, zoom2, turn2, bright2;
        const char *why;
    } cases[] = {
        {0.0f, 1, 0, 0.3f * L, 0, 1, 0.3f * L, "start: card 1 small and dim, card 2 at its centre texel"},
        {0.125f, 0.5f, 0.5f, L, 0, 1, 0.3f * L, "a quarter: card 1 at full brightness"},
        {0.25f, 0, 1, 0.3f * L, 1, 0, 0.3f * L, "half-way: card 1 fills the screen, card 2 starts"},
        {0.375f, 0, 1, 0.3f * L, 0.5f, 0.5f, L, "three quarters: card 2 at full brightness"},
        {1.0f + 0.0625f, 0.75f, 0.25f, std::min(1.0f, 2.5f * 2.5f + 0.3f) * L, 0, 1, 0.3f * L,
         "an eighth: m = 0.5, still saturated"},
        // T = 1/128: z = 1 - 2T, m = 4T.
        {0.5f / 128, 1 - 2 / 128.0f, 2 / 128.0f, (0.15625f * 0.15625f + 0.3f) * L, 0, 1, 0.3f * L,
         "just after the start the triangle rises from 0.3"},
    };
    for (const Case &c : cases) {
        CardZoomFrame f = card_zoom_frame(c.t, L, 1.0f);
        EXPECT_EQ(f.record, 0) << c.why;
        EXPECT_FLOAT_EQ(f.size, 5) << c.why;
        EXPECT_NEAR(f.zoom[0], c.zoom1, 1e-5f) << c.why;
        EXPECT_NEAR(f.turn[0], c.turn1, 1e-5f) << c.why;
        EXPECT_NEAR(f.brightness[0], c.bright1, 1e-5f) << c.why;
        EXPECT_NEAR(f.zoom[1], c.zoom2, 1e-5f) << c.why;
        EXPECT_NEAR(f.turn[1], c.turn2, 1e-5f) << c.why;
        EXPECT_NEAR(f.brightness[1], c.bright2, 1e-5f) << c.why;
    }
}

TEST(CardZoomFrame, PairByHalfPatternAndInversionByQuarterBeat) {
    struct Case {
        float t;
        int pair, inverted;
    } cases[] = {
        {0.0f, 0, 0},
        {2.5f / 128, 0, 1},  // (int)(64t) = 1, not a strobe eighth
        {4.5f / 128, 0, 0},
        {0.6f, 1, 0},
        {1.1f, 2, 0},
        {1.6f, 3, 0},
        {1.6f + 2.0f / 128, 3, 1},
    };
    for (const Case &c : cases) {
        CardZoomFrame f = card_zoom_frame(c.t, 1, 1);
        EXPECT_EQ(f.pair, c.pair) << "t=" << c.t;
        EXPECT_EQ(f.inverted, c.inverted) << "t=" << c.t;
    }
}

TEST(CardZoomFrame, StrobeBlacksBothCardsOnEveryOtherEighthBeforeTheRecord) {
    for (int i = 0; i < 256; i++) {
        float t = (i + 0.5f) / 128;  // the middle of each eighth of a beat in the first two patterns
        CardZoomFrame f = card_zoom_frame(t, 1, 1);
        if (i % 2) {
            EXPECT_EQ(f.brightness[0], 0) << "t=" << t;
            EXPECT_EQ(f.brightness[1], 0) << "t=" << t;
        } else {
            EXPECT_GE(f.brightness[0], 0.3f) << "t=" << t;
            EXPECT_GE(f.brightness[1], 0.3f) << "t=" << t;
        }
    }
    // From t = 2 on: no strobe, the second card is dark.
    for (int i = 0; i < 256; i++) {
        float t = 2 + (i + 0.5f) / 128;
        CardZoomFrame f = card_zoom_frame(t, 0.7f, 1);
        EXPECT_EQ(f.record, 1);
        EXPECT_FLOAT_EQ(f.brightness[0], 0.7f) << "t=" << t;
        EXPECT_EQ(f.brightness[1], 0) << "t=" << t;
    }
}

TEST(CardZoomFrame, RecordFromExactlyTwo) {
    float before = std::nextafter(2.0f, 0.0f);
    EXPECT_EQ(card_zoom_frame(before, 1, 1).record, 0);
    CardZoomFrame f = card_zoom_frame(2.0f, 1, 0.5f);
    EXPECT_EQ(f.record, 1);
    EXPECT_FLOAT_EQ(f.size, 1);
    // sin(16 pi) = 0: size 1.05 * zoom; scratch value 4 at g = 0: 2.25 * 0.035 * 4.
    EXPECT_NEAR(f.zoom[0], 0.525f, 1e-5f);
    EXPECT_NEAR(f.zoom[1], 0.525f, 1e-5f);
    EXPECT_NEAR(f.turn[0], 0.315f + 0.33f, 1e-5f);
    EXPECT_NEAR(f.turn[1], 0.315f + 0.33f, 1e-5f);
}

TEST(CardRecordTurn, ScratchThenSpinBack) {
    struct Case {
        float half_patterns, turn;
        const char *why;
    } cases[] = {
        {4.0f, 0.315f, "scratch value 4 at the start of the eighth"},
        // k = 5 (v = -1.35), g = 0.375, sin(65.375 pi) = -0.92388, sin(49.03125 pi) = -0.0980171.
        {4.0f + 5.5f / 64, 2.25f * (0.035f * -1.35f * 0.625f + 0.075f * -0.9238795f + 0.03f * -1.35f * -0.0980171f),
         "mid-scratch"},
        {4.5f, 0, "spin back starts from rest (j = 8, g = 0)"},
        {4.53125f, -(4.25f * 0.0625f + 0.25f) * 0.75f, "easing in: j = 8, g = 0.5"},
        {4.75f, -(4.25f * 0.5f + 0.25f), "spinning back at full speed"},
        {4.96875f, -(4.25f * 0.9375f + 0.25f) + 4.25f * 0.25f, "easing out: j = 15, g = 0.5"},
    };
    for (const Case &c : cases) EXPECT_NEAR(card_record_turn(c.half_patterns), c.turn, 2e-4f) << c.why;
}

}  // namespace
