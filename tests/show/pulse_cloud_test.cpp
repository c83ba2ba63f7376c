// Pulse cloud scene: music energy, sizes and runners, portraits, the sprite
// coverage test, and the frame on the show's assets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "show/assets.h"
#include "show/scene_pixels.h"
#include "show/scenes/pulse_cloud.h"
#include "sound/band_analysis.h"
#include "support/show_assets.h"

namespace {

const double PI = 3.14159265358979;

TEST(PulseCloudEnergy, FollowsTheTwoLowestBands) {
    struct {
        const char *name;
        float band0, band1, level;
        float energy, m, glow;
    } cases[] = {
        {"silence at level 1", 0, 0, 1, 0, 0, 0},
        {"silence at level 0.5", 0, 0, 0.5f, 0, 0, 0},
        {"silence at a flash level of 3", 0, 0, 3, 0, 0, 0},
        {"bass alone", 2, 0, 1, 0.66f, 0.66f, 1 - 0.34f * 0.34f},
        {"bass and low mids", 2, 2, 1, 0.99f, 0.99f, 1 - 0.01f * 0.01f},
        {"low mids alone, half level", 0, 2, 0.5f, 0.33f, 0.165f, 1 - 0.835f * 0.835f},
        {"loud bass saturates", 4, 0, 0.5f, 1, 0.5f, 0.75f},
        {"level 0 with music", 2, 2, 0, 0.99f, 0, 0},
    };
    for (const auto &c : cases) {
        PulseEnergy e = pulse_cloud_energy(c.band0, c.band1, c.level);
        EXPECT_NEAR(e.energy, c.energy, 1e-6) << c.name;
        EXPECT_NEAR(e.level, c.m, 1e-6) << c.name;
        EXPECT_NEAR(e.glow, c.glow, 1e-6) << c.name;
    }
}

TEST(PulseCloudRunners, IndexOfEachRunnerAndTheSkippedOnes) {
    struct {
        const char *name;
        float t;
        int j, particle;
    } cases[] = {
        {"runner 0 at the start sits before particle 0", 0, 0, -1},
        {"runner 1 at the start: 0.01875 of the cloud", 0, 1, 306},
        {"runner 0 on particle 0 is skipped", 1.5f / (16384 * 0.0375f), 0, -1},
        {"runner 0 on particle 1 is drawn", 0.004f, 0, 1},
        {"runner 0 at pattern 10", 10, 0, 6143},
        {"runner 19 at pattern 10", 10, 19, 11979},
        {"runner 0 wraps after 26.7 patterns", 30, 0, 2047},
    };
    for (const auto &c : cases) EXPECT_EQ(pulse_cloud_runner(c.t, c.j), c.particle) << c.name;
}

TEST(PulseCloudRunners, SizeTableHasTheRunnersAtFourThousandTimesTheBase) {
    std::vector<float> sizes(CLOUD_CAPACITY);
    for (float t : {0.0f, 10.0f, 21.3f}) {
        pulse_cloud_sizes(t, sizes.data());
        std::vector<int> runners;
        for (int j = 0; j < PULSE_RUNNERS; j++)
            if (pulse_cloud_runner(t, j) >= 0) runners.push_back(pulse_cloud_runner(t, j));
        int large = 0;
        for (int i = 0; i < CLOUD_CAPACITY; i++) {
            double wave = 1.2 + 0.5 * sin((8 * PI * t + 0.3 * i) / 4);
            bool runner = std::find(runners.begin(), runners.end(), i) != runners.end();
            EXPECT_NEAR(sizes[i], runner ? 4 * wave : 0.001 * wave, runner ? 1e-4 : 1e-7) << t << " " << i;
            if (sizes[i] > 0.01f) large++;
        }
        EXPECT_EQ(large, static_cast<int>(runners.size())) << t;
    }
    // Runner 0 sits before the cloud at t = 0: particle 0 keeps its base size.
    pulse_cloud_sizes(0, sizes.data());
    EXPECT_NEAR(sizes[0], 0.0012, 1e-7);
    EXPECT_EQ(pulse_cloud_runner(0, 0), -1);
    EXPECT_EQ(std::count_if(sizes.begin(), sizes.end(), [](float s) { return s > 0.01f; }), PULSE_RUNNERS - 1);
}

TEST(PulseCloudCamera, OrbitsWithTheTargetOnTheLineToTheOrigin) {
    for (float t : {0.0f, 0.5f, 0.51f, 3.7f, 12.25f, 21.0f}) {
        CameraEye eye;
        Vec3 target;
        pulse_cloud_camera(t, &eye, &target);
        EXPECT_EQ(eye.fov, 120) << t;
        // target = eye * k with k between 0.48 and 0.98
        float k = target.x / eye.x;
        EXPECT_NEAR(target.y, eye.y * k, 1e-5) << t;
        EXPECT_NEAR(target.z, eye.z * k, 1e-5) << t;
        EXPECT_GE(k, 0.48f - 1e-5f) << t;
        EXPECT_LE(k, 0.98f + 1e-5f) << t;
        double radius = 8 + 2 * sin(0.3 * PI * t);
        EXPECT_NEAR(hypot(eye.x, eye.z), radius, 1e-4) << t;
    }
    CameraEye eye;
    Vec3 target;
    pulse_cloud_camera(0, &eye, &target);
    EXPECT_NEAR(eye.x, 8 * sin(1.5), 1e-5);
    EXPECT_NEAR(eye.y, -2.25, 1e-5);
    EXPECT_NEAR(eye.z, 8 * cos(1.5), 1e-5);
    EXPECT_NEAR(target.x, 0.98 * eye.x, 1e-5);  // the jump at the half-pattern boundary
}

TEST(PulseCloudAtlas, BlurredFacesOnlyInHalfAPatternFrom22Point5) {
    Texture *saved_face = tex_face, *saved_cface = tex_cface;
    Texture face = {}, cface = {};
    tex_face = &face;
    tex_cface = &cface;
    EXPECT_EQ(pulse_cloud_atlas(10.5f), &face);
    EXPECT_EQ(pulse_cloud_atlas(22.49f), &face);
    EXPECT_EQ(pulse_cloud_atlas(22.5f), &cface);
    EXPECT_EQ(pulse_cloud_atlas(22.99f), &cface);
    EXPECT_EQ(pulse_cloud_atlas(23.0f), &face);
    tex_face = saved_face;
    tex_cface = saved_cface;
}

TEST(CreditCards, OnePortraitPerPatternFadingInAroundItsMiddle) {
    struct {
        const char *name;
        float t;
        int portrait;
        float offset, fade;
    } cases[] = {
        {"window still shut at 10.5", 10.5f, -1, 0, 0},
        {"before the window", 9.0f, -1, 0, 0},
        {"first portrait at full level", 11.0f, 0, 0.05f, 1},
        {"a quarter in, still dark", 10.75f, 0, 0.225f, 0},
        {"fading in", 10.9f, 0, 0.4f - 0.7f * 0.4f, 3 * 0.8f - 1.75f},
        {"second portrait", 12.0f, 1, 0.05f, 1},
        {"third portrait", 13.0f, 2, 0.05f, 1},
        {"fourth portrait", 14.0f, 3, 0.05f, 1},
        {"fourth portrait fading out", 14.1f, 3, 0.4f - 0.7f * 0.6f, 3 * 0.8f - 1.75f},
        {"window shut again at 14.5", 14.5f, -1, 0, 0},
    };
    for (const auto &c : cases) {
        CreditCard card = credit_card_at(c.t);
        EXPECT_EQ(card.portrait, c.portrait) << c.name;
        if (c.portrait < 0) continue;
        EXPECT_NEAR(card.offset, c.offset, 1e-4) << c.name;
        EXPECT_NEAR(card.fade, c.fade, 1e-4) << c.name;
    }
}

// A camera at the origin looking down -z with a 90-degree, square frustum
// onto a 100 x 100 viewport: the point (x, y, -1) lands on the window at
// (50 (x + 1), 50 (y + 1)), so a pixel is 0.02 units wide at depth 1.
SpriteScreen test_screen() {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float n = 0.1f, f = 100;
    const float perspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0, 2 * f * n / (n - f), 0};
    const int viewport[4] = {0, 0, 100, 100};
    const Vec3 eye = {0, 0, 0}, target = {0, 0, -1};
    SpriteScreen screen;
    sprite_screen_from(identity, perspective, viewport, &eye, &target, &screen);
    return screen;
}

TEST(SpriteCoverage, OnlySpritesOverAPixelCentreReachGL) {
    const SpriteScreen screen = test_screen();
    // Window x of a point at depth 1 -> world x.
    auto wx = [](float window) { return window / 50 - 1; };
    const float tiny = 0.001f;  // corner distance: 0.035 px half side
    struct {
        const char *name;
        float x, y, z, size;
        int covers;
    } cases[] = {
        {"tiny, on a pixel centre", wx(50.5f), wx(50.5f), -1, tiny, 1},
        {"tiny, on a pixel corner", wx(50), wx(50), -1, tiny, 0},
        {"tiny, between centres in x only", wx(50), wx(50.5f), -1, tiny, 0},
        {"0.7 px half side, on a pixel corner", wx(50), wx(50), -1, 0.02f, 1},
        {"tiny, twice as far, on a centre", 2 * wx(20.5f), 2 * wx(70.5f), -2, tiny, 1},
        {"tiny, just inside the margin", wx(50.5f + 0.035f + 0.05f), wx(50.5f), -1, tiny, 1},
        {"tiny, beyond the margin", wx(50.5f + 0.035f + 0.1f), wx(50.5f), -1, tiny, 0},
        {"tiny, on the centre of the last column", wx(99.5f), wx(10.5f), -1, tiny, 1},
        {"tiny, on a centre right of the viewport", wx(100.5f), wx(10.5f), -1, tiny, 0},
        {"large, centre off screen, reaching in", wx(101), wx(50), -1, 0.1f, 1},
        {"large, behind the eye: the renderer drops it", 0, 0, 1, 0.1f, 0},
        {"large, in the eye plane: the renderer drops it", 0, 0, 0, 0.1f, 0},
        {"below the renderer's smallest size", wx(50.5f), wx(50.5f), -1, 0.00005f, 0},
    };
    for (const auto &c : cases) {
        const float p[3] = {c.x, c.y, c.z};
        EXPECT_EQ(sprite_covers_pixel(&screen, p, c.size), c.covers) << c.name;
    }
}

// The sprites in front of the eye are counted whether they are kept or not
// (the frame's counters count them all): here all but the last two, one
// behind the eye and one in its plane.
TEST(SpriteCoverage, KeepsTheCoveringSpritesInInputOrder) {
    const SpriteScreen screen = test_screen();
    auto wx = [](float window) { return window / 50 - 1; };
    // Sizes are scaled by 0.5 like the renderer's size_scale.
    const float positions[] = {wx(50), wx(50), -1,       wx(10.5f), wx(10.5f), -1, wx(3), wx(3), -1,
                               wx(80.5f), wx(30.5f), -1, wx(60), wx(60), -1,         wx(50.5f), wx(50.5f), -1,
                               0, 0, 1,                  0, 0, 0};
    const float sizes[] = {0.002f, 0.002f, 0.2f, 0.002f, 0.002f, 0.0001f, 0.2f, 0.2f};
    const float light[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    float kept_positions[24], kept_sizes[8], kept_light[8];
    int in_front = -1;
    int kept = sprite_keep_visible(&screen, positions, sizes, light, 8, 0.5f, kept_positions, kept_sizes, kept_light,
                                   &in_front);
    EXPECT_EQ(in_front, 6);  // the one below the renderer's smallest size too
    ASSERT_EQ(kept, 3);
    const int expected[3] = {1, 2, 3};
    for (int k = 0; k < kept; k++) {
        int i = expected[k];
        for (int c = 0; c < 3; c++) EXPECT_EQ(kept_positions[3 * k + c], positions[3 * i + c]) << k;
        EXPECT_EQ(kept_sizes[k], sizes[i]) << k;
        EXPECT_EQ(kept_light[k], light[i]) << k;
    }
}

}  // namespace

// --- the frame, on the show's assets ------------------------------------------

namespace {

struct PulseCloudFrame : ::testing::Test {
    float saved_bands[4];
    int saved_cull = 1;
    void SetUp() override {
        varnTestLoadShowAssets();
        for (int k = 0; k < 4; k++) saved_bands[k] = music_bands[k];
        saved_cull = pulse_cloud_cull_subpixel;
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override {
        for (int k = 0; k < 4; k++) music_bands[k] = saved_bands[k];
        pulse_cloud_cull_subpixel = saved_cull;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // The render-target region the scene draws into, RGB.
    std::vector<unsigned char> frame(float t, float level, float band0, float band1) {
        music_bands[0] = band0;
        music_bands[1] = band1;
        close_frame();  // as the end of the show's previous frame leaves unit 1
        scene_pulse_cloud(t, level);
        return read_scene_pixels();
    }
};

// Dropping the sprites that cover no pixel centre leaves the picture exactly
// as the whole batch draws it (tolerance 0: every byte equal), and the counts
// of the statistics overlay, while the renderer gets only a small part of the
// cloud.
TEST_F(PulseCloudFrame, DroppingSubpixelSpritesKeepsThePictureByteForByte) {
    struct {
        float t, level, band0, band1;
    } cases[] = {
        {11.0f, 1, 2, 2},       // first portrait at full level
        {12.3f, 1, 2, 2},       // between portraits
        {13.77f, 0.6f, 1.5f, 0.5f},
        {21.1f, 0.65f, 2, 1},   // second stretch, no portraits
        {22.7f, 1, 2, 2},       // the blurred faces
        {24.5f, 0.3f, 0, 0},    // silence: black sprites
    };
    for (const auto &c : cases) {
        pulse_cloud_cull_subpixel = 0;
        std::vector<unsigned char> plain = frame(c.t, c.level, c.band0, c.band1);
        int plain_polygons = poly_count, plain_sprites = pulse_cloud_sprites_drawn;
        pulse_cloud_cull_subpixel = 1;
        std::vector<unsigned char> culled = frame(c.t, c.level, c.band0, c.band1);
        PixelDiff diff = compare_pixels(plain, culled, 0);
        EXPECT_EQ(diff.pixels, 0) << "t = " << c.t << ", largest difference " << diff.largest;
        // Most of the cloud never reaches GL, yet the frame counts it all.
        EXPECT_LT(10 * pulse_cloud_sprites_drawn, plain_sprites) << "t = " << c.t;
        EXPECT_EQ(poly_count, plain_polygons) << "t = " << c.t;
        EXPECT_GT(poly_count, 2 * 288) << "t = " << c.t;  // more than the two grids
    }
}

// Without music M is 0: the layers and portraits add nothing and the sprites
// are black, so no pixel is brighter than the background (0.1, 0.1, 0.2) * level.
TEST_F(PulseCloudFrame, SilenceLeavesNothingAboveTheBackground) {
    for (float level : {1.0f, 0.5f}) {
        for (float t : {11.0f, 12.0f, 21.3f}) {
            std::vector<unsigned char> px = frame(t, level, 0, 0);
            int top[3] = {0, 0, 0};
            for (size_t k = 0; k < px.size(); k++) top[k % 3] = std::max(top[k % 3], static_cast<int>(px[k]));
            EXPECT_LE(top[0], ceil(25.5f * level)) << t << " " << level;
            EXPECT_LE(top[1], ceil(25.5f * level)) << t << " " << level;
            EXPECT_LE(top[2], ceil(51 * level)) << t << " " << level;
        }
    }
    // With music the same frames light up.
    std::vector<unsigned char> px = frame(11.0f, 1, 2, 2);
    EXPECT_GT(*std::max_element(px.begin(), px.end()), 128);
}

}  // namespace
