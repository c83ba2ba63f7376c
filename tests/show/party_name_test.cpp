// Party-name scene: the line table and the line of each pattern, the cube
// clusters (defined for zero axes, under 1,100 cubes), the reduced form, the
// star field on the first call, and the lettering's size on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/random.h"
#include "geom/mesh.h"
#include "gfx/render_state.h"
#include "scene_pixels.h"
#include "show/assets.h"
#include "show/dot_font.h"
#include "show/scenes/party_name.h"
#include "support/show_assets.h"

namespace {

TEST(PartyLines, TableAndLineOfEachPattern) {
    static_assert(sizeof party_lines == 144, "12 records of 12 bytes");
    EXPECT_STREQ(party_lines[0], "TARN");
    EXPECT_STREQ(party_lines[1], "FEST");
    EXPECT_STREQ(party_lines[2], "2005");
    EXPECT_GT(std::strlen(party_lines[3]), 0u);
    EXPECT_LE(std::strlen(party_lines[3]), 11u);
    for (int k = 4; k < PARTY_LINE_COUNT; k++) EXPECT_STREQ(party_lines[k], "") << k;

    struct { float t; int line; } cases[] = {
        {0, 0}, {0.999f, 0}, {1, 1}, {1.5f, 1}, {2.5f, 2}, {3.5f, 3},
        {4, 4}, {7.25f, 7}, {11.99f, 11},
        {12, 0}, {12.9f, 0},        // TARN again
        {-0.5f, 0}, {-1.5f, 11},    // negative times fold into the table
    };
    for (const auto &c : cases) EXPECT_EQ(party_line_index(c.t), c.line) << c.t;
}

bool finite(const CubeTransform &t) {
    for (float v : t.m)
        if (!std::isfinite(v)) return false;
    return true;
}

// R: code 82, 82 % 3 = 1, and its dot at column 1, row 1 has c % 3 = r % 3 = 1:
// the per-dot axis is (0, 0, 0). Its cubes carry only the translation, the
// scale and the common swing.
TEST(PartyCubes, ZeroAxisLeavesTheDotUnrotated) {
    std::vector<CubeTransform> cubes(96);
    int n = party_word_cubes("R", 1, cubes.data());
    ASSERT_EQ(n, 3 * text_dot_count("R"));
    ASSERT_TRUE(font_dot(font_glyph('R'), 0, 1));
    // Dots in order: (c 0, r 1) is the first, (c 1, r 1) the second.
    const CubeTransform *second_dot = &cubes[3];
    float swing = 188 * ((1 - 1.0f) - 0.5f);
    for (int j = 0; j < 3; j++) {
        CubeTransform want;
        cube_identity(&want);
        cube_translate(&want, 1, -3, 0);
        cube_scale(&want, 0.5f);
        cube_rotate(&want, swing, static_cast<float>(1 - (1 + j) % 3), static_cast<float>(1 - (1 + j) % 3),
                    static_cast<float>(1 - (82 + j) % 3));
        cube_scale(&want, 1.25f + 0.01f * j);
        for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(second_dot[j].m[i], want.m[i]) << j << " " << i;
    }
    // j = 0 there has the swing axis (1 - 1, 1 - 1, 1 - 82 % 3) = (0, 0, 0) too.
    CubeTransform plain;
    cube_identity(&plain);
    cube_translate(&plain, 1, -3, 0);
    cube_scale(&plain, 0.5f * 1.25f);
    for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(second_dot[0].m[i], plain.m[i]) << i;
}

TEST(PartyCubes, EveryGlyphGivesFiniteTransformsAtEveryPhase) {
    std::string all;
    for (int code = 1; code < 256; code++)
        if (font_glyphs[code]) all += static_cast<char>(code);
    std::vector<CubeTransform> cubes(96 * all.size());
    for (float d : {0.0f, 0.3f, 1.0f}) {
        int n = party_word_cubes(all.c_str(), d, cubes.data());
        EXPECT_EQ(n, 3 * text_dot_count(all.c_str()));
        for (int i = 0; i < n; i++) ASSERT_TRUE(finite(cubes[i])) << "cube " << i << " d " << d;
    }
}

TEST(PartyCubes, LongestLineStaysUnder1100Cubes) {
    int most = 0;
    for (int k = 0; k < PARTY_LINE_COUNT; k++) {
        std::vector<CubeTransform> cubes(96 * PARTY_LINE_SIZE);
        most = std::max(most, party_word_cubes(party_lines[k], 1, cubes.data()));
    }
    EXPECT_LT(most, 1100);
    // Even eleven of the densest glyph would.
    int densest = 0;
    for (int code = 0; code < 256; code++) {
        char s[2] = {static_cast<char>(code), 0};
        densest = std::max(densest, code ? text_dot_count(s) : 0);
    }
    EXPECT_LT(3 * densest * 11, 1100);
}

struct PartyScene : testing::Test {
    void SetUp() override { varnTestLoadShowAssets(); }

    static void frame(float t, float level, int full) {
        close_frame();
        scene_party_name(t, level, full);
    }

    // Bounding box of the pixels that differ from the background colour,
    // read at a corner of the target; empty when nothing differs.
    struct Box {
        int left = -1, right = -1, bottom = -1, top = -1;
        int height() const { return bottom < 0 ? 0 : top - bottom + 1; }
    };
    static Box lettering_box(const std::vector<unsigned char> &px) {
        const unsigned char *bg = px.data();
        Box box;
        for (int y = 0; y < rt_height; y++)
            for (int x = 0; x < rt_width; x++) {
                const unsigned char *p = &px[(static_cast<size_t>(y) * rt_width + x) * 3];
                if (std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) <= 24) continue;
                if (box.bottom < 0) box.bottom = y, box.left = box.right = x;
                box.top = y;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
            }
        return box;
    }
    static int lettering_height(const std::vector<unsigned char> &px) { return lettering_box(px).height(); }
};

// The star field comes from the first call, whatever its form; the reduced
// form leaves the stream positions alone and draws only the lettering's cubes.
TEST_F(PartyScene, ReducedFormDrawsNoTunnelAndNoParticles) {
    party_stars.calls = 0;
    random_seed = 31337;
    static StarField expected;
    star_field_build(&expected);
    uint32_t after_build = random_seed;

    random_seed = 31337;
    party_stars.stream[5][2] = 1234.5f;
    frame(0.5f, 1, 0);
    EXPECT_EQ(random_seed, after_build);
    EXPECT_EQ(party_stars.calls, 1);
    EXPECT_EQ(std::memcmp(party_stars.stars, expected.stars, sizeof expected.stars), 0);
    EXPECT_EQ(party_stars.stream[5][2], 1234.5f);
    int cubes = 3 * text_dot_count("TARN");
    EXPECT_EQ(poly_count, cubes * mesh_cube->face_count);

    for (int form : {2, -1}) {
        frame(0.5f, 1, form);
        EXPECT_EQ(poly_count, cubes * mesh_cube->face_count) << form;
        EXPECT_EQ(party_stars.stream[5][2], 1234.5f);
    }

    // The full form adds the tube and (up to) 500 particles, and moves the stars.
    frame(0.5f, 1, 1);
    EXPECT_GT(poly_count, cubes * mesh_cube->face_count + mesh_tube->face_count);
    EXPECT_NE(party_stars.stream[5][2], 1234.5f);
    EXPECT_EQ(party_stars.calls, 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PartyScene, NothingIsLetteredInPatternsFourToTwelve) {
    for (float t : {4.5f, 8.125f, 11.5f}) {
        frame(t, 1, 0);
        EXPECT_EQ(poly_count, 0) << t;
        EXPECT_EQ(lettering_height(read_scene_pixels()), 0) << t;
    }
    frame(12.5f, 1, 0);
    EXPECT_EQ(poly_count, 3 * text_dot_count("TARN") * mesh_cube->face_count);
}

TEST_F(PartyScene, LetteringVanishesAtEachFourBeatBoundary) {
    for (float t : {0.25f, 1.0f, 2.75f}) {
        frame(t, 1, 0);
        EXPECT_EQ(lettering_height(read_scene_pixels()), 0) << t;
    }
}

// Line 3 is drawn at half size. The translation towards the viewer sits
// inside the scale, so the line also comes to half the distance: on screen
// it stands nearly as tall as TARN (at full size and full distance it would
// be as tall or taller), and its ten characters keep inside the left edge,
// where at full size they would run off both sides.
TEST_F(PartyScene, LineThreeIsDrawnAtHalfSize) {
    frame(0.125f, 1, 0);  // half-way through the 4 beats: largest
    Box tarn = lettering_box(read_scene_pixels());
    frame(3.125f, 1, 0);
    Box third = lettering_box(read_scene_pixels());
    ASSERT_STREQ(party_lines[3], "MOTHWEILER");
    EXPECT_GT(tarn.height(), 40);
    double ratio = static_cast<double>(third.height()) / tarn.height();
    EXPECT_GT(ratio, 0.75);
    EXPECT_LT(ratio, 0.97);
    EXPECT_GT(third.left, 0);  // at full size it runs off the left edge too
}

TEST_F(PartyScene, WordLeavesTheModelviewMatrixAsItFoundIt) {
    frame(0.125f, 1, 1);
    float before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    draw_party_word(0.125f);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; i++) EXPECT_EQ(before[i], after[i]);
}

}  // namespace
