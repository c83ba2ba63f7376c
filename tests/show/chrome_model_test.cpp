// Chrome model scene: the decisions as tables (no GL), then the frame drawn
// on the offscreen context with the show's assets.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/model_data.h"
#include "show/scenes/chrome_model.h"

namespace {

const float EPS = 1e-3f;

// --- star roll, field of view, what is shown -----------------------------------

TEST(ChromeStarRoll, RollsTwiceAndRestsAtNinetyDuringTheSwoop) {
    struct Case {
        float t, roll;
        const char *why;
    } cases[] = {
        {0.0f, 0, "no roll outside the windows"},
        {8.25f, 0, "the roll starts from 0"},
        {8.5f, 90 * 0.375f * 0.375f * 0.375f, "cubic start: 90 * (1.5 * 0.25)^3"},
        {9.0f, 90, "quarter turn reached"},
        {9.25f, 225, "w = 0.5: 90 + 180 * 0.75"},
        {9.75f, 270, "three quarters, resting"},
        {10.0f, 0, "back to 0 after 10"},
        {16.6f, 0, "second roll not started yet (8.1 after the shift)"},
        {17.0f, 90 * 0.375f * 0.375f * 0.375f, "second roll = first shifted by 8.5"},
        {18.25f, 270, "second roll resting"},
        {18.5f, 90, "rests at 90 during the swoop"},
        {20.49f, 90, "still 90 just before 20.5"},
        {20.5f, 0, "0 again from 20.5"},
    };
    for (const Case &c : cases) EXPECT_NEAR(chrome_star_roll(c.t), c.roll, EPS) << c.why << " t=" << c.t;
}

TEST(ChromeCamera, ZoomClosesTheFieldOfViewAt20_5AndReopens) {
    EXPECT_FLOAT_EQ(chrome_camera_fov(20.25f), 90);
    EXPECT_NEAR(chrome_camera_fov(20.375f), 90 * (1 - 0.0625f), EPS);
    EXPECT_NEAR(chrome_camera_fov(20.4f), 90 * (1 - 0.6f * 0.6f * 0.6f * 0.6f), EPS);
    float last = chrome_camera_fov(std::nextafter(20.5f, 0.0f));
    EXPECT_GT(last, 0);  // 0 would make the camera select 90 again
    EXPECT_LT(last, 0.01f);
    EXPECT_FLOAT_EQ(chrome_camera_fov(20.5f), 90);
    EXPECT_FLOAT_EQ(chrome_camera_fov(25.0f), 90);
}

TEST(ChromeScene, ModelAndWordWindows) {
    struct Case {
        float t;
        int model, word;
    } cases[] = {
        {0.0f, 0, 1},   {10.0f, 0, 1},  {16.49f, 0, 1}, {16.5f, 1, 1},  {18.49f, 1, 1},
        {18.5f, 1, 0},  {20.0f, 1, 0},  {24.49f, 1, 0}, {24.5f, 1, 1},  {26.49f, 1, 1},
        {26.5f, 0, 1},  {28.49f, 0, 1}, {28.5f, 1, 0},  {30.49f, 1, 0}, {30.5f, 1, 1},
        {35.0f, 1, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(chrome_shows_model(c.t), c.model) << "t=" << c.t;
        EXPECT_EQ(chrome_shows_word(c.t), c.word) << "t=" << c.t;
    }
}

// --- moves ------------------------------------------------------------------------

struct Step {
    int op;
    float angle, x, y, z;
};

void expect_steps(const ChromeMove &m, const std::vector<Step> &want, float t) {
    ASSERT_EQ(m.step_count, static_cast<int>(want.size())) << "t=" << t;
    for (size_t i = 0; i < want.size(); i++) {
        const MoveStep &s = m.steps[i];
        EXPECT_EQ(s.op, want[i].op) << "t=" << t << " step " << i;
        if (s.op == MOVE_ROTATE) {
            EXPECT_NEAR(s.angle, want[i].angle, 2e-2f) << "t=" << t << " step " << i;
        }
        EXPECT_NEAR(s.x, want[i].x, EPS) << "t=" << t << " step " << i;
        EXPECT_NEAR(s.y, want[i].y, EPS) << "t=" << t << " step " << i;
        EXPECT_NEAR(s.z, want[i].z, EPS) << "t=" << t << " step " << i;
    }
}

const int T = MOVE_TRANSLATE, R = MOVE_ROTATE, S = MOVE_SCALE;

TEST(ChromeMove, EnterSlidesInThenRises) {
    // t = 17: F = 0.5, w = 1 - 0.125; x = -120 * (0.5 - 0.25).
    ChromeMove m = chrome_move(17.0f);
    EXPECT_EQ(m.kind, CHROME_ENTER);
    EXPECT_EQ(m.satellites, 0);
    EXPECT_EQ(m.glow, 1);
    expect_steps(m, {{T, 0, -30, 0, -25}, {R, 33.25f, 0, 0, -1}, {S, 0, 0.75f, 0.75f, 0.75f},
                     {R, 12240, 0, 1, 0}}, 17.0f);
    // t = 17.5: the slide has arrived (x = 0) and the tilt is gone.
    expect_steps(chrome_move(17.5f), {{T, 0, 0, 0, -25}, {R, 0, 0, 0, -1}, {S, 0, 0.75f, 0.75f, 0.75f},
                                      {R, 12600, 0, 1, 0}}, 17.5f);
    // t = 18: r = 0.5 rises by 45 * 0.125.
    expect_steps(chrome_move(18.0f), {{T, 0, 0, 5.625f, -25}, {R, 0, 0, 0, -1}, {S, 0, 0.75f, 0.75f, 0.75f},
                                      {R, 12960, 0, 1, 0}}, 18.0f);
    // 16.5 itself belongs to the cruise (the enter window is open).
    EXPECT_EQ(chrome_move(16.5f).kind, CHROME_CRUISE);
}

TEST(ChromeMove, SwoopDropsInThenCircles) {
    // t = 18.75: G = 0.625 pi, sin G = 0.92388, s = 0.96194, r = 0.038^7 ~ 0;
    // drop 25 * 0.5^2; sin(12 pi * 1.25) = 0; tilt 10 sin(0.75 pi).
    ChromeMove m = chrome_move(18.75f);
    EXPECT_EQ(m.kind, CHROME_SWOOP);
    EXPECT_EQ(m.satellites, 1);
    EXPECT_EQ(m.glow, 1);
    expect_steps(m, {{T, 0, 0, 6.25f, 0}, {T, 0, 2.54328f, -0.2f, -24.04850f}, {R, 0, 0, 1, 0},
                     {R, 7.07107f, 0, 0, 1}, {R, 130, 0, 1, 0}}, 18.75f);
    // t = 19.5: G = pi, s = 0.5, r = 1/128; no drop after 19; glow off after 19.2.
    m = chrome_move(19.5f);
    EXPECT_EQ(m.glow, 0);
    expect_steps(m, {{T, 0, -2.9765625f, -0.215625f, -12.5f}, {R, -1.4375f, 0, 1, 0},
                     {R, -9.921875f, 0, 0, 1}, {R, 130, 0, 1, 0}}, 19.5f);
    EXPECT_EQ(chrome_move(19.19f).glow, 1);
    EXPECT_EQ(chrome_move(18.5f).kind, CHROME_CRUISE);
    EXPECT_EQ(chrome_move(20.5f).kind, CHROME_CRUISE);
}

TEST(ChromeMove, FinaleSpinsThenFliesApartAndFades) {
    // t = 29: 25 sin(-1.5 pi) = 25; -720 * -1.
    ChromeMove m = chrome_move(29.0f);
    EXPECT_EQ(m.kind, CHROME_FINALE);
    EXPECT_EQ(m.satellites, 1);
    EXPECT_EQ(m.glow, 0);
    EXPECT_FLOAT_EQ(m.sep, 0);
    EXPECT_FLOAT_EQ(m.fade, 1);
    expect_steps(m, {{R, 25, 0, 0, 1}, {T, 0, 0.5f, -0.5f, 0}, {R, 720, 0, 1, 0}}, 29.0f);
    EXPECT_EQ(chrome_move(28.5f).kind, CHROME_FINALE);

    // t = 30.25: E = 0.5^5; light at half; 25 sin(0.375 pi) + 165 E; 1440 * 0.0625.
    m = chrome_move(30.25f);
    EXPECT_NEAR(m.burst, 0.03125f, 1e-6f);
    EXPECT_NEAR(m.fade, 0.5f, 1e-6f);
    EXPECT_NEAR(m.sep, 76 * 0.03125f, 1e-5f);
    EXPECT_NEAR(m.spread, 20 * 0.03125f, 1e-5f);
    expect_steps(m, {{R, -(23.09699f + 5.15625f), 0, 0, 1}, {T, 0, 0.5f, -0.5f, 0}, {R, 90, 0, 1, 0}},
                 30.25f);

    // Just before 30.5 the parts are 76 units apart and the light is out.
    m = chrome_move(std::nextafter(30.5f, 0.0f));
    EXPECT_EQ(m.kind, CHROME_FINALE);
    EXPECT_NEAR(m.sep, 76, 0.01f);
    EXPECT_NEAR(m.fade, 0, 1e-5f);
}

TEST(ChromeMove, CruiseBeforeAndFromTheEndOfTheFinale) {
    // t = 10: sin(15 pi) = sin(25 pi) = 0.
    ChromeMove m = chrome_move(10.0f);
    EXPECT_EQ(m.kind, CHROME_CRUISE);
    EXPECT_EQ(m.satellites, 1);
    EXPECT_EQ(m.glow, 0);
    expect_steps(m, {{R, 1800, 0, 0, 1}, {T, 0, 6.2f, -2.25f, 0}, {R, 4500, 0, -1, 0}}, 10.0f);
    // t = 30.5 exactly: the parts are together again and the later cruise applies:
    // sin(45.75 pi) = -0.70711, sin(76.25 pi) = 0.70711.
    m = chrome_move(30.5f);
    EXPECT_EQ(m.kind, CHROME_CRUISE);
    EXPECT_FLOAT_EQ(m.sep, 0);
    EXPECT_FLOAT_EQ(m.spread, 0);
    EXPECT_FLOAT_EQ(m.fade, 1);
    expect_steps(m, {{R, -10.60660f, 0, 0, 1}, {T, 0, 13.2f, -(3.95f - 0.742462f), 0}, {R, 13725, 0, 1, 0}},
                 30.5f);
}

// --- light, halos, photo screen ----------------------------------------------------

TEST(ChromeLight, FlickersFourTimesPerBeat) {
    ChromeLight l = chrome_light(0.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(l.flicker, 1);
    EXPECT_NEAR(l.colour[0], 1.472f * 0.75f, 1e-5f);
    EXPECT_NEAR(l.colour[1], 1.35f * 0.5f, 1e-5f);
    EXPECT_NEAR(l.colour[2], 1.25f * 0.75f, 1e-5f);
    EXPECT_FLOAT_EQ(l.colour[3], 1);
    EXPECT_NEAR(l.position.y, 1, 1e-6f);
    EXPECT_FLOAT_EQ(l.range, 15);
    // Half-way through a quarter beat: P = 0.5^4; the finale's fade and the
    // level scale the colour, not its alpha.
    l = chrome_light(1.0f / 128, 0.5f, 0.5f);
    EXPECT_NEAR(l.flicker, 0.0625f, 1e-6f);
    EXPECT_NEAR(l.range, 5.625f, 1e-5f);
    ChromeLight full = chrome_light(1.0f / 128, 1.0f, 1.0f);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(l.colour[i], 0.25f * full.colour[i], 1e-5f);
    EXPECT_FLOAT_EQ(l.colour[3], 1);
}

TEST(ChromeHalos, PulseTwiceAndOneAndAHalfTimesPerBeatAndFallWithTheBurst) {
    float a, b;
    chrome_halo_levels(0.0f, 0, &a, &b);
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FLOAT_EQ(b, 1);
    chrome_halo_levels(1.0f / 64, 0, &a, &b);  // fmod(32t) = 0.5, fmod(24t) = 0.375
    EXPECT_NEAR(a, 0.1f, 1e-5f);
    EXPECT_NEAR(b, 1.2f * 0.625f * 0.625f - 0.2f, 1e-5f);
    chrome_halo_levels(0.9f / 32, 0, &a, &b);  // late in the pulse: clamped to 0
    EXPECT_FLOAT_EQ(a, 0);
    chrome_halo_levels(0.0f, 0.5f, &a, &b);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.5f);
}

TEST(ChromePhotoScreen, DarkOnEveryOtherEighthOfABeatAndANewPhotoEveryQuarterBeat) {
    for (int i = 0; i < 256; i++) {
        float t = 20 + (i + 0.5f) / 128;
        EXPECT_EQ(chrome_photo_lit(t), i % 2) << "t=" << t;
    }
    EXPECT_EQ(chrome_photo_index(0.0f), 0);
    EXPECT_EQ(chrome_photo_index(47.5f / 64), 47);
    EXPECT_EQ(chrome_photo_index(48.5f / 64), 0);
    EXPECT_EQ(chrome_photo_index(1.0f), 16);
}

// --- satellites ---------------------------------------------------------------------

TEST(ChromeSatellites, PlacementFollowsTheVertexSetAndSpreadsInTheFinale) {
    ASSERT_EQ(chrome_satellite_verts.vertex_count, CHROME_SATELLITE_COUNT);
    ASSERT_EQ(chrome_glow_verts.vertex_count, CHROME_GLOW_COUNT);
    for (int b : {0, 19, 250}) {
        const float *v = chrome_satellite_verts.vertices + 3 * b;
        SatellitePlacement s = chrome_satellite_placement(b, 0);
        EXPECT_FLOAT_EQ(s.pos.x, v[1]);
        EXPECT_FLOAT_EQ(s.pos.y, v[2]);
        EXPECT_FLOAT_EQ(s.pos.z, v[0]);
        EXPECT_EQ(s.kind, b % 18);
        EXPECT_NEAR(s.turn, std::sin(0.75421 * b + 0.2 * (b % 3)), 1e-5);
        SatellitePlacement wide = chrome_satellite_placement(b, 20);
        EXPECT_NEAR(wide.pos.x, 21 * v[1], 1e-4f);
        EXPECT_NEAR(wide.pos.y, 21 * v[2], 1e-4f);
        EXPECT_NEAR(wide.pos.z, 3 * v[0], 1e-4f);
    }
}

TEST(ChromeSatellites, PictureByKindAndFrameTables) {
    struct Case {
        int kind;
        float t;
        int family, index;
    } cases[] = {
        {0, 0, SAT_ALIEN, 0},  {6, 0, SAT_ALIEN, 1}, {12, 0, SAT_ALIEN, 2},
        {2, 0, SAT_F, 2},      {5, 0, SAT_F, 2},     {1, 0, SAT_FF, 0},
        {3, 0, SAT_FF, 0},     {4, 0, SAT_ANI0, 0},
        // 3.5/64: frame 3 of the tables (A = 5, B = 4), (int)(32t) = 1 (C = 2).
        {8, 3.5f / 64, SAT_F, 4}, {9, 3.5f / 64, SAT_FF, 3}, {10, 3.5f / 64, SAT_ANI0, 1},
        // frame 6: A = 4, B = 7.
        {11, 6.5f / 64, SAT_F, 3}, {13, 6.5f / 64, SAT_FF, 6},
    };
    for (const Case &c : cases) {
        SatellitePicture p = satellite_picture(c.kind, c.t);
        EXPECT_EQ(p.family, c.family) << "kind " << c.kind << " t=" << c.t;
        EXPECT_EQ(p.index, c.index) << "kind " << c.kind << " t=" << c.t;
    }
}

TEST(ChromeSatellites, MatrixMovesTheTileCorners) {
    // Quarter turn about y, quarter turn about x: corner (0.5, 0, 0.5) of the
    // quad goes to (0.5, -0.5, 0), then (0, -0.5, -0.5), scaled by 1.2 and
    // moved to (1, 2, 3).
    Vec3 pos = {1, 2, 3};
    float m[16];
    satellite_matrix(&pos, 1.2f, 0.25f, 1, m);
    float x = 0.5f, z = 0.5f;
    EXPECT_NEAR(m[0] * x + m[8] * z + m[12], 1.0f, 1e-5f);
    EXPECT_NEAR(m[1] * x + m[9] * z + m[13], 1.4f, 1e-5f);
    EXPECT_NEAR(m[2] * x + m[10] * z + m[14], 2.4f, 1e-5f);
    // The alien tiles (kind % 6 = 0) move by -0.3 along their own z (the
    // quad's y after the quarter turn about x) and grow by 1.3: the centre of
    // an unturned tile at the origin ends at (0, 0.3 * 1.2, 0).
    Vec3 origin = {0, 0, 0};
    satellite_matrix(&origin, 1.2f, 0, 6, m);
    EXPECT_NEAR(m[12], 0, 1e-6f);
    EXPECT_NEAR(m[13], 0.36f, 1e-6f);
    EXPECT_NEAR(m[14], 0, 1e-6f);
    EXPECT_NEAR(m[0], 1.56f, 1e-6f);
}

}  // namespace
