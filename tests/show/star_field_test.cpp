// Star fields: built once from three varnRandom draws per star, streamed
// from t alone.
#include <gtest/gtest.h>

#include <cmath>

#include "core/random.h"
#include "show/scenes/star_field.h"

namespace {

// Replays the generator from the same seed beside the build, so the draw order (angle, radius,
// depth) is pinned as well as the values: one swapped or extra draw would shift every later star.
TEST(StarField, BuildTakesThreeDrawsPerStarInOrder) {
    static StarField field;
    random_seed = 4242;
    star_field_build(&field);
    uint32_t after = random_seed;

    random_seed = 4242;
    for (int i = 0; i < STAR_COUNT; i++) {
        double a = varnRandom() / 32768.0 * 2 * 3.14159265358979;
        double rad = varnRandom() / 32768.0 * 5;
        double z0 = varnRandom() / 32768.0 * 64;
        SCOPED_TRACE(i);
        EXPECT_NEAR(field.stars[i][0], std::sin(a) * rad, 1e-5);
        EXPECT_NEAR(field.stars[i][1], std::cos(a) * rad, 1e-5);
        EXPECT_NEAR(field.stars[i][2], z0, 1e-5);
        EXPECT_LE(std::hypot(field.stars[i][0], field.stars[i][1]), 5.0f);
    }
    // Equal seeds at the end show that the build used up the same sequence as the loop, 3 *
    // STAR_COUNT draws.
    EXPECT_EQ(random_seed, after);
}

TEST(StarField, OnlyTheFirstUseBuilds) {
    static StarField field;
    random_seed = 99;
    star_field_use(&field);
    uint32_t after_build = random_seed;
    float first = field.stars[17][2];
    star_field_use(&field);
    star_field_use(&field);
    EXPECT_EQ(random_seed, after_build);  // no further draws
    EXPECT_EQ(field.stars[17][2], first);
    // The count includes the use that built the field, and it relies on calls starting at zero.
    EXPECT_EQ(field.calls, 3);
}

TEST(StarField, StreamWrapsWithinPlusMinus32) {
    static StarField field;
    random_seed = 5;
    star_field_build(&field);
    for (float t : {0.0f, 0.1f, 0.25f, 10.5f, 36.9f}) {
        star_field_stream(&field, t);
        for (int i = 0; i < STAR_COUNT; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(field.stream[i][0], field.stars[i][0]);
            EXPECT_EQ(field.stream[i][1], field.stars[i][1]);
            EXPECT_GE(field.stream[i][2], -32.0f);
            EXPECT_LT(field.stream[i][2], 32.0f);
            // With t = 0.25 and a depth of 40, 32 + 40 = 72 wraps to 8, which is stored as -24.
            EXPECT_NEAR(field.stream[i][2], std::fmod(128.0 * t + field.stars[i][2], 64.0) - 32, 1e-3);
        }
    }
    // 1/128 pattern later every star is one unit nearer (or wrapped).
    star_field_stream(&field, 2.0f);
    float before = field.stream[0][2];
    star_field_stream(&field, 2.0f + 1 / 128.0f);
    float moved = field.stream[0][2] - before;
    // At t = 2 the offset 256 wraps to 0, so a depth of 63.5 goes from 31.5 to -31.5, a move of 1
    // - 64 = -63.
    EXPECT_TRUE(std::fabs(moved - 1) < 1e-3 || std::fabs(moved + 63) < 1e-3) << moved;
}

}  // namespace
