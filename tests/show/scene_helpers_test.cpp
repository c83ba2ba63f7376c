// Scene helpers: the pulses as one table, the warp formula, the triangle
// wave; film grain's use of the random sequence and the colour layer on the
// offscreen context.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/random.h"
#include "gfx/render_state.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "show/assets.h"
#include "show/scenes/scene_helpers.h"
#include "support/show_assets.h"

namespace {

// Each row holds a result already computed while the table is built, so calls to two functions
// with different parameters can share one comparison loop; `why` names the row when it fails.
struct PulseCase {
    const char *why;
    float value;
    float expected;
};

TEST(ScenePulses, EdgeCases) {
    // The half-pattern rows fit 1 - 64 * rate * frac(2t), clipped at 0: at t = 0.5 + 1/64 and rate
    // 0.1, frac(2t) is 1/32, which gives 1 - 0.2 = 0.8. The periodic rows fit scale * (1 - decay *
    // frac(rate * t)) for positive t: at 0.25 + 1/16 with rate 4 and decay 2, the fraction is 0.25
    // and the result 0.5. Negative t differs between the two: one folds by floor, the other holds
    // at scale.
    const PulseCase cases[] = {
        {"half pattern: 1 at the boundary", half_pattern_pulse(0.5f, 0.1f), 1},
        {"half pattern: 0.8 a quarter beat later", half_pattern_pulse(0.5f + 1 / 64.0f, 0.1f), 0.8f},
        {"half pattern: 0 after 1.25 beats", half_pattern_pulse(0.5f + 0.1f, 0.1f), 0},
        {"half pattern: rate 0.05 lasts 2.5 beats", half_pattern_pulse(2.5f / 16 - 0.001f, 0.05f), 0.0064f},
        {"half pattern: rate 0 is constant", half_pattern_pulse(0.37f, 0), 1},
        {"half pattern: rate 0 at a negative time", half_pattern_pulse(-3.3f, 0), 1},
        {"half pattern: negative t uses 2t - floor(2t)", half_pattern_pulse(-0.5f + 1 / 128.0f, 0.1f), 0.9f},
        {"half pattern: negative t late in its half", half_pattern_pulse(-0.25f, 0.1f), 0},
        {"periodic: 1 times scale at a multiple", periodic_pulse(0.5f, 2, 4, 2), 2},
        {"periodic: half-way down", periodic_pulse(0.25f + 1 / 16.0f, 1, 4, 2), 0.5f},
        {"periodic: 0 after 1/decay of the period", periodic_pulse(0.25f + 0.2f, 1, 4, 2), 0},
        {"periodic: negative t saturates at scale", periodic_pulse(-0.1f, 3, 4, 2), 3},
        {"periodic: far negative t too", periodic_pulse(-7.9f, 0.5f, 1, 8), 0.5f},
    };
    for (const PulseCase &c : cases) EXPECT_NEAR(c.value, c.expected, 1e-5) << c.why;
}

// At 7.75 the doubled time is 15.5, hence 15. Just below zero, -0.02 must give -1, or the half
// patterns on both sides of 0 would share an index.
TEST(ScenePulses, HalfPatternIndexFloorsTwiceTheTime) {
    EXPECT_EQ(half_pattern_index(0), 0);
    EXPECT_EQ(half_pattern_index(0.49f), 0);
    EXPECT_EQ(half_pattern_index(0.5f), 1);
    EXPECT_EQ(half_pattern_index(7.75f), 15);
    EXPECT_EQ(half_pattern_index(-0.01f), -1);  // floor, not truncation
}

// Rises from 0 to 1 over the first half and falls back over the second. Quarters are exact in
// binary, so they compare with EXPECT_EQ; 0.999 is not and needs a tolerance.
TEST(ScenePulses, TriangleWave) {
    EXPECT_EQ(triangle_wave(0), 0);
    EXPECT_EQ(triangle_wave(0.25f), 0.5f);
    EXPECT_EQ(triangle_wave(0.5f), 1);
    EXPECT_EQ(triangle_wave(0.75f), 0.5f);
    EXPECT_NEAR(triangle_wave(0.999f), 0.002f, 1e-6);
}

// The warp formula worked out in double precision.
Vec3 expected_warp(double x, double y, double z, double t, double amp) {
    // 0.8 * x + 0.1 maps 0..1 to 0.1..0.9, and the nested sine moves that by at most 0.04 * amp.
    // With amp 2, the largest used here, the coordinate stays within 0.02..0.98.
    double u = 0.8 * x + 0.1 + 0.04 * amp * std::sin(2 * std::sin(4.1982 * t - 8.182 * x) + 8.172 * y + 3.929 * t);
    double v = 0.8 * y + 0.1 + 0.04 * amp * std::sin(3 * std::sin(3.8129 * t - 5.812 * y) + 9.071 * x + 5.381 * t);
    return {static_cast<float>(u), static_cast<float>(v), static_cast<float>(z)};
}

TEST(SceneWarp, WobbleAtGridVertices) {
    const Vec3 zero = {0, 0, 0};
    struct { Vec3 vertex; float t, extra; } cases[] = {
        {{0, 0, 0.101f}, 0, 0},        // no amplitude: the inner 80% of the texture
        {{1, 1, 0.101f}, 3.7f, 0},
        {{0.5f, 0.25f, 0.2f}, 1.3f, 1},
        {{0.0625f, 1, 0}, 12.25f, 2},
        {{1, 0.5555f, 0.3f}, 20.9f, 0.5f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.t);
        Vec3 out, drift;
        // The pass's `amplitude` argument is not this callback's amplitude.
        EXPECT_EQ(warp_wobble(&out, c.t, &c.vertex, &zero, 123.0f, c.extra), &out);
        Vec3 want = expected_warp(c.vertex.x, c.vertex.y, c.vertex.z, c.t, c.extra);
        // The tolerance covers float against double arithmetic; z is passed through unchanged and
        // so must match exactly.
        EXPECT_NEAR(out.x, want.x, 2e-5);
        EXPECT_NEAR(out.y, want.y, 2e-5);
        EXPECT_EQ(out.z, c.vertex.z);
        EXPECT_EQ(warp_wobble_drift(&drift, c.t, &c.vertex, &zero, 0, c.extra), &drift);
        // The drifting variant is the same warp plus half the time on x alone: at t = 20.9 it adds
        // 10.45.
        EXPECT_NEAR(drift.x, want.x + 0.5f * c.t, 2e-5);
        EXPECT_NEAR(drift.y, want.y, 2e-5);
        EXPECT_EQ(drift.z, c.vertex.z);
    }
    Vec3 corner;
    const Vec3 origin = {0, 0, 0};
    // A check by hand that does not rely on expected_warp: at the origin with no amplitude only
    // the 0.1 border remains.
    warp_wobble(&corner, 0, &origin, &zero, 0, 0);
    EXPECT_FLOAT_EQ(corner.x, 0.1f);
    EXPECT_FLOAT_EQ(corner.y, 0.1f);
}

struct SceneLayers : testing::Test {
    void SetUp() override { varnTestLoadShowAssets(); }

    // The render-target region, RGBA.
    static std::vector<unsigned char> read_target() {
        // Four bytes per pixel keep the rows free of padding at GL's default pack alignment of 4,
        // so it needs no glPixelStorei call.
        std::vector<unsigned char> px(rt_width * rt_height * 4);
        glReadPixels(0, 0, rt_width, rt_height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
};

// The random sequence is shared state, so drawing one number more or less here would change what
// every later user of it gets. The reset runs after seeding, so it must not take any either.
TEST_F(SceneLayers, FilmGrainTakesExactlyTwoRandomNumbers) {
    for (uint32_t seed : {0u, 1776291u, 0xdeadbeefu}) {
        random_seed = seed;
        varnRandomFloat();
        varnRandomFloat();
        uint32_t after_two = random_seed;
        random_seed = seed;
        varnResetState(colour_black);
        draw_film_grain();
        EXPECT_EQ(random_seed, after_two) << seed;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The grain pattern moves with the random offset.
TEST_F(SceneLayers, FilmGrainShiftsWithTheSequence) {
    // Seeding and clearing to black before each draw leave the seed as the only difference between
    // pictures.
    auto grain_at = [](uint32_t seed) {
        random_seed = seed;
        varnResetState(colour_black);
        draw_film_grain();
        std::vector<unsigned char> px(screen_width * screen_height * 4);
        glReadPixels(0, 0, screen_width, screen_height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    // The repeat with seed 7 shows the picture is reproducible; without it, a difference between a
    // and b would prove nothing about the seed.
    auto a = grain_at(7), again = grain_at(7), b = grain_at(8);
    EXPECT_EQ(a, again);
    EXPECT_NE(a, b);
}

TEST_F(SceneLayers, ColourLayerReplacesTheTargetAndRestoresState) {
    varnResetState(colour_black);
    // An unusual current colour, different from the layer's own, so that the check below can tell
    // restored from overwritten.
    glColor4f(0.25f, 0.5f, 0.75f, 1);
    const float colour[4] = {0.2f, 0.4f, 0.6f, 1};
    fill_screen_color(colour, RF_RT_VIEWPORT);
    auto px = read_target();
    // First, middle and last pixel of the region, to show that the layer reaches opposite corners.
    // The expected bytes are colour * 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153, with 1
    // allowed for rounding.
    for (int i : {0, rt_width * rt_height / 2 + rt_width / 2, rt_width * rt_height - 1}) {
        EXPECT_NEAR(px[4 * i + 0], 51, 1);
        EXPECT_NEAR(px[4 * i + 1], 102, 1);
        EXPECT_NEAR(px[4 * i + 2], 153, 1);
    }
    // The current colour and the depth test of the reset come back.
    float current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_FLOAT_EQ(current[0], 0.25f);
    EXPECT_FLOAT_EQ(current[2], 0.75f);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // The layer's planes stay for the scene to replace.
    EXPECT_EQ(clip_near, -1);
    EXPECT_EQ(clip_far, 1);
}

}  // namespace
