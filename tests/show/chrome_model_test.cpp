// Chrome model scene: the decisions as tables (no GL), then the frame drawn
// on the offscreen context with the show's assets.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/builtin_models.h"
#include "geom/mesh.h"
#include "geom/model_data.h"
#include "platform/gl_api.h"
#include "scene_pixels.h"
#include "show/assets.h"
#include "show/scenes/beat_words.h"
#include "show/scenes/chrome_model.h"
#include "support/show_assets.h"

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

TEST(ChromeWindows, ModelAndWordWindows) {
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

// Steady, the model turns about its axis at CHROME_STEADY_SPIN of the speed
// in the moves that spin it (enter, the finale before its burst, cruise);
// every other step is the same.
TEST(ChromeMove, SteadyTurnsSlowerAboutItsAxis) {
    struct Case {
        float t;
        int spin_step;  // the step that turns the model about y
    } cases[] = {{17.0f, 3}, {29.0f, 2}, {24.0f, 2}, {31.0f, 2}};
    for (const Case &c : cases) {
        ChromeMove made = chrome_move(c.t), held = chrome_move(c.t, 1);
        ASSERT_EQ(made.kind, held.kind) << c.t;
        ASSERT_EQ(made.step_count, held.step_count) << c.t;
        for (int i = 0; i < made.step_count; i++) {
            const MoveStep &a = made.steps[i], &b = held.steps[i];
            EXPECT_EQ(a.op, b.op) << c.t;
            float want = i == c.spin_step ? CHROME_STEADY_SPIN * a.angle : a.angle;
            EXPECT_NEAR(b.angle, want, 1e-2f + 1e-5f * fabsf(want)) << c.t << " step " << i;
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, b.y);
            EXPECT_EQ(a.z, b.z);
        }
        EXPECT_GT(fabsf(made.steps[c.spin_step].angle), 100) << c.t << ": a turn to slow down";
    }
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

// --- the frame on the offscreen context -----------------------------------------------

struct ChromeScene : testing::Test {
    int saved_fast_path = 1;
    void SetUp() override {
        varnTestLoadShowAssets();
        close_frame();
        saved_fast_path = chrome_fast_path;
    }
    void TearDown() override {
        chrome_fast_path = saved_fast_path;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // The scene's camera after a reset, at field of view 90.
    static void scene_camera() {
        close_frame();
        varnResetState(colour_black);
        CameraEye eye = {0, 0, 0.35f, 90};
        Vec3 target = {0, 0, -1};
        clip_near = 0.1f;
        clip_far = 200;
        varnCamera(&eye, &target, RF_RT_VIEWPORT);
    }

    // The frame draw_chrome_model draws its pieces in.
    static void model_frame(float t) {
        ChromeMove m = chrome_move(t);
        for (int i = 0; i < m.step_count; i++) {
            const MoveStep &s = m.steps[i];
            if (s.op == MOVE_TRANSLATE)
                glTranslatef(s.x, s.y, s.z);
            else if (s.op == MOVE_ROTATE)
                glRotatef(s.angle, s.x, s.y, s.z);
            else
                glScalef(s.x, s.y, s.z);
        }
        glRotatef(90, -1, 0, 0);
    }

    static int word_polygons(float t) {
        scene_camera();
        draw_beat_word(t);
        return poly_count;
    }

    static int part_polygons() {
        int n = 0;
        for (Mesh *m : {mesh_chrome_1, mesh_chrome_2, mesh_chrome_3, mesh_chrome_4, mesh_chrome_5,
                        mesh_chrome_7, mesh_chrome_8, mesh_chrome_9, mesh_chrome_10, mesh_chrome_11})
            n += m->face_count;
        return n;
    }

    static int lit_pixels(const std::vector<unsigned char> &px, int threshold) {
        int n = 0;
        for (size_t i = 0; i + 2 < px.size(); i += 3)
            if (px[i] + px[i + 1] + px[i + 2] > threshold) n++;
        return n;
    }
};

// The frame's polygon count tells which pieces were drawn: the ten parts, the
// photo panel with the 251 satellite tiles, glow set 1 (48 particles), halo
// sets 2 and 3 (8 + 210 particles), the beat word. Star layers count nothing.
TEST_F(ChromeScene, PiecesDrawnInEachWindow) {
    const int panel_and_satellites =
        mesh_chrome_6->face_count + CHROME_SATELLITE_COUNT * mesh_quad->face_count;
    const int glow = 2 * CHROME_GLOW_COUNT;
    const int halos = 2 * (mesh_chrome_6->vertex_count + mesh_chrome_3->vertex_count);
    struct Case {
        float t;
        int parts, satellites, glow, halos, word;
        const char *why;
    } cases[] = {
        {10.0f, 0, 0, 0, 0, 1, "before 16.5: only stars and the word"},
        {27.0f, 0, 0, 0, 0, 1, "26.5..28.5: only stars and the word"},
        {17.0f, 1, 0, 1, 0, 1, "enter: parts and glow, the word on top"},
        {19.0f, 1, 1, 1, 0, 0, "swoop before 19.2: satellites and glow, no word"},
        {19.5f, 1, 1, 0, 1, 0, "swoop after 19.2: halos instead of the glow"},
        {24.0f, 1, 1, 0, 1, 0, "cruise, still no word"},
        {25.0f, 1, 1, 0, 1, 1, "cruise with the word"},
        {29.0f, 1, 1, 0, 1, 0, "finale without the word"},
        {30.5f, 1, 1, 0, 1, 1, "30.5: together again, cruising, with the word"},
    };
    for (const Case &c : cases) {
        int expected = c.parts * part_polygons() + c.satellites * panel_and_satellites + c.glow * glow +
                       c.halos * halos + c.word * word_polygons(c.t);
        close_frame();
        scene_chrome_model(c.t, 1);
        EXPECT_EQ(poly_count, expected) << c.why;
    }
    EXPECT_GT(word_polygons(27.0f), 0);
}

TEST_F(ChromeScene, ZoomClosesTheCameraAt20_5) {
    float p[16];
    scene_chrome_model(std::nextafter(20.5f, 0.0f), 1);
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    EXPECT_GT(p[5], 10000);  // cot(fov / 2) of a field of view near 0
    scene_chrome_model(20.5f, 1);
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    EXPECT_NEAR(p[5], 1, 1e-5f);  // 90 degrees again
    scene_chrome_model(20.0f, 1);
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    EXPECT_NEAR(p[5], 1, 1e-5f);
}

TEST_F(ChromeScene, PhotoScreenIsBlackOnEveryOtherEighthOfABeat) {
    for (int i = 0; i < 4; i++) {
        float t = 25 + (i + 0.5f) / 128;
        // Facing the panel from in front of the hall's stage side, z up.
        close_frame();
        varnResetState(colour_black);
        CameraEye eye = {-0.8f, -12, 2.2f, 40};
        Vec3 target = {-0.8f, 8, 2.2f};
        camera_up[0] = 0, camera_up[1] = 0, camera_up[2] = 1;
        clip_near = 0.1f;
        clip_far = 200;
        varnCamera(&eye, &target, RF_RT_VIEWPORT);
        draw_chrome_photo_screen(t, 1, 0);
        int lit = lit_pixels(read_scene_pixels(), 30);
        if (i % 2)
            EXPECT_GT(lit, rt_width * rt_height / 20) << "t=" << t;
        else
            EXPECT_EQ(lit, 0) << "t=" << t;
    }
}

// The batched satellites against one draw_model_satellite per tile: the same
// tiles in the same places; the corners are transformed on the CPU instead of
// by GL, so a few pixels may differ by rounding (a unit or two).
TEST_F(ChromeScene, BatchedSatellitesMatchOneCallPerSatellite) {
    for (float t : {19.5f, 25.3f, 30.3f}) {
        float spread = chrome_move(t).spread;
        std::vector<unsigned char> px[2];
        for (int fast = 0; fast < 2; fast++) {
            chrome_fast_path = fast;
            scene_camera();
            model_frame(t);
            draw_chrome_satellites(t, spread, 1);
            px[fast] = read_scene_pixels();
        }
        int lit = lit_pixels(px[0], 30);
        EXPECT_GT(lit, 2000) << "t=" << t;
        EXPECT_LE(compare_pixels(px[0], px[1], 0).largest, 3) << "t=" << t;
    }
}

// The shortcuts (batched satellites, the pass-through unit of parts 1 to 9
// off) against the straightforward drawing of the whole frame.
TEST_F(ChromeScene, FastPathMatchesTheStraightforwardDrawing) {
    for (float t : {19.5f, 25.3f, 30.05f, 31.0f}) {
        std::vector<unsigned char> px[2];
        for (int fast = 0; fast < 2; fast++) {
            chrome_fast_path = fast;
            close_frame();
            scene_chrome_model(t, 1);
            px[fast] = read_scene_pixels();
        }
        EXPECT_GT(lit_pixels(px[0], 30), rt_width * rt_height / 10) << "t=" << t;
        EXPECT_LE(compare_pixels(px[0], px[1], 0).largest, 3) << "t=" << t;
    }
}

TEST_F(ChromeScene, DrawLeavesTheModelviewMatrixAndColourAsItFoundThem) {
    scene_camera();
    float before[16], after[16], colour[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    CameraEye eye = {0, 0, 0.35f, 90};
    Vec3 target = {0, 0, -1};
    draw_chrome_model(&eye, &target, 25.3f, 1);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; i++) EXPECT_EQ(before[i], after[i]);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    for (float c : colour) EXPECT_EQ(c, 1);
}

}  // namespace
