// Card zoom scene: the frame decision as tables (no GL), then pixels on the
// offscreen context with the show's assets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/gl_api.h"
#include "scene_pixels.h"
#include "show/assets.h"
#include "show/scenes/card_zoom.h"
#include "support/show_assets.h"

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
        {4.0f + 5.5f / 64,
         2.25f * (0.035f * -1.35f * 0.625f + 0.075f * -0.9238795f + 0.03f * -1.35f * -0.0980171f),
         "mid-scratch"},
        {4.5f, 0, "spin back starts from rest (j = 8, g = 0)"},
        {4.53125f, -(4.25f * 0.0625f + 0.25f) * 0.75f, "easing in: j = 8, g = 0.5"},
        {4.75f, -(4.25f * 0.5f + 0.25f), "spinning back at full speed"},
        {4.96875f, -(4.25f * 0.9375f + 0.25f) + 4.25f * 0.25f, "easing out: j = 15, g = 0.5"},
    };
    for (const Case &c : cases) EXPECT_NEAR(card_record_turn(c.half_patterns), c.turn, 2e-4f) << c.why;
}

// --- the scene on the offscreen context -------------------------------------------------

struct CardScene : testing::Test {
    void SetUp() override {
        varnTestLoadShowAssets();
        close_frame();
    }
    void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

    // The render-target region in one colour (bytes), as a previous scene would leave it.
    static void fill_target(int r, int g, int b) {
        glViewport(0, 0, rt_width, rt_height);
        glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Pixels of the region that differ from (r, g, b) by more than one unit.
    static int pixels_off(const std::vector<unsigned char> &px, int r, int g, int b) {
        int n = 0;
        for (size_t i = 0; i + 2 < px.size(); i += 3)
            if (std::abs(px[i] - r) > 1 || std::abs(px[i + 1] - g) > 1 || std::abs(px[i + 2] - b) > 1) n++;
        return n;
    }
    // Pixels darker than (r, g, b) in some channel (beyond rounding).
    static int pixels_below(const std::vector<unsigned char> &px, int r, int g, int b) {
        int n = 0;
        for (size_t i = 0; i + 2 < px.size(); i += 3)
            if (px[i] < r - 1 || px[i + 1] < g - 1 || px[i + 2] < b - 1) n++;
        return n;
    }
};

// The background of level 1 is (0.02, 0.04, 0.1) in bytes.
const int BG_R = 5, BG_G = 10, BG_B = 26;

TEST_F(CardScene, StrobeEighthShowsOnlyTheBackgroundOrLeavesThePictureAlone) {
    const float strobe = 1.5f / 128;  // (int)(128t) odd: both cards black
    fill_target(200, 0, 0);
    scene_card_zoom(strobe, 1, 1, 1);
    EXPECT_EQ(pixels_off(read_scene_pixels(), BG_R, BG_G, BG_B), 0);

    fill_target(200, 0, 0);
    scene_card_zoom(strobe, 1, 1, 0);
    EXPECT_EQ(pixels_off(read_scene_pixels(), 200, 0, 0), 0);
    // Any with_background other than 1 draws over the picture too.
    scene_card_zoom(strobe, 1, 1, 2);
    EXPECT_EQ(pixels_off(read_scene_pixels(), 200, 0, 0), 0);
}

TEST_F(CardScene, CardsAreAddedOntoThePicture) {
    const float lit = 0.5f / 128;
    fill_target(40, 40, 40);
    scene_card_zoom(lit, 1, 1, 0);
    std::vector<unsigned char> over = read_scene_pixels();
    EXPECT_EQ(pixels_below(over, 40, 40, 40), 0);
    EXPECT_GT(pixels_off(over, 40, 40, 40), rt_width * rt_height / 2);

    scene_card_zoom(lit, 1, 1, 1);
    std::vector<unsigned char> own = read_scene_pixels();
    EXPECT_EQ(pixels_below(own, BG_R, BG_G, BG_B), 0);
    EXPECT_GT(pixels_off(own, BG_R, BG_G, BG_B), rt_width * rt_height / 2);
}

TEST_F(CardScene, CardsJustBeforeTwoRecordFromTwo) {
    float before = std::nextafter(2.0f, 0.0f);
    scene_card_zoom(before, 1, 1, 1);
    CardZoomFrame f = card_zoom_frame(before, 1, 1);
    Texture *a = nullptr, *b = nullptr;
    card_zoom_textures(&f, &a, &b);
    EXPECT_EQ(tex_pair_a, a);
    EXPECT_EQ(tex_pair_b, b);
    EXPECT_TRUE(a == tex_br64 || a == tex_br64_inv);  // the last half pattern shows pair 3
    EXPECT_TRUE(b == tex_plur64 || b == tex_plur64_inv);

    scene_card_zoom(2.0f, 1, 1, 1);
    EXPECT_EQ(tex_pair_a, tex_vinyl);
    EXPECT_EQ(tex_pair_b, tex_vinyl);
    EXPECT_GT(pixels_off(read_scene_pixels(), BG_R, BG_G, BG_B), rt_width * rt_height / 10);
}

// From t = 2 the strobe is gone: the record shows on the eighths that were black.
TEST_F(CardScene, NoStrobeOnTheRecord) {
    scene_card_zoom(2 + 1.5f / 128, 1, 1, 1);
    EXPECT_GT(pixels_off(read_scene_pixels(), BG_R, BG_G, BG_B), rt_width * rt_height / 10);
}

TEST_F(CardScene, PairReferencesFollowThePairAndTheInversion) {
    struct Case {
        float t;
        Texture **a, **b;
    } cases[] = {
        {0.5f / 128, &tex_mk64, &tex_pr64},
        {2.5f / 128, &tex_mk64_inv, &tex_pr64_inv},
        {0.6f, &tex_ti64, &tex_fo64},
        {1.1f, &tex_tf64, &tex_2005_64},
        {1.6f + 2.0f / 128, &tex_br64_inv, &tex_plur64_inv},
    };
    for (const Case &c : cases) {
        scene_card_zoom(c.t, 1, 1, 1);
        EXPECT_EQ(tex_pair_a, *c.a) << "t=" << c.t;
        EXPECT_EQ(tex_pair_b, *c.b) << "t=" << c.t;
    }
}

}  // namespace
