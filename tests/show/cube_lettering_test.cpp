// Cube lettering: the CPU matrices follow GL's, and one vertex array per word
// draws the same picture as one display-list call per cube.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "gfx/render_state.h"
#include "platform/gl_api.h"
#include "scene_pixels.h"
#include "show/scenes/beat_words.h"
#include "show/scenes/cube_lettering.h"
#include "show/scenes/party_name.h"
#include "support/show_assets.h"

namespace {

// Loads the show's assets before each test, and puts the global cube_batching back to 1
// afterwards, so a test that switches it cannot change how a later one draws.
struct CubeLettering : testing::Test {
    void SetUp() override { varnTestLoadShowAssets(); }
    void TearDown() override { cube_batching = 1; }
};

// Both matrices accumulate over the steps, so this checks the order of multiplication too: after
// the move by 3 and the scale by 0.37 the x translation must still be 3. Multiplied the other way
// round it would be 1.11.
TEST_F(CubeLettering, MatricesFollowTheGlMatrixStack) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    CubeTransform t;
    cube_identity(&t);
    // The same operation in both forms. The cpu half changes the shared t through its reference,
    // so the steps must run once each and in order.
    struct Step {
        std::function<void()> gl;
        std::function<void()> cpu;
    } steps[] = {
        {[] { glTranslatef(3, -4, 0.5f); }, [&] { cube_translate(&t, 3, -4, 0.5f); }},
        {[] { glScalef(0.37f, 0.37f, 0.37f); }, [&] { cube_scale(&t, 0.37f); }},
        {[] { glRotatef(33.4f, 0.75f, -0.75f, 0); }, [&] { cube_rotate(&t, 33.4f, 0.75f, -0.75f, 0); }},
        {[] { glRotatef(-94, 0, 0, 1); }, [&] { cube_rotate(&t, -94, 0, 0, 1); }},
        {[] { glRotatef(120, 1, -1, 1); }, [&] { cube_rotate(&t, 120, 1, -1, 1); }},
        {[] { glTranslatef(-1, 2, -3); }, [&] { cube_translate(&t, -1, 2, -3); }},
        {[] { glScalef(1.26f, 1.26f, 1.26f); }, [&] { cube_scale(&t, 1.26f); }},
    };
    for (size_t s = 0; s < sizeof steps / sizeof steps[0]; s++) {
        steps[s].gl();
        steps[s].cpu();
        float gl[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, gl);
        // Entry i is compared with entry i, which holds CubeTransform to GL's column-major layout,
        // with the translation in entries 12 to 14.
        for (int i = 0; i < 16; i++) EXPECT_NEAR(t.m[i], gl[i], 1e-5) << "step " << s << " entry " << i;
    }
    glLoadIdentity();
}

// An axis of length 0 cannot be normalised: dividing by its length would fill the matrix with NaN.
// The move and the scale come first so that a reset to identity would show as well.
TEST(CubeMatrices, ZeroAxisLeavesTheMatrixUnrotated) {
    CubeTransform t, before;
    cube_identity(&t);
    cube_translate(&t, 1, 2, 3);
    cube_scale(&t, 0.5f);
    before = t;
    cube_rotate(&t, 47, 0, 0, 0);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(t.m[i], before.m[i]);
        EXPECT_FALSE(std::isnan(t.m[i]));
    }
}

// Renders a frame with cube_batching on and off.
void render_both(const std::function<void()> &frame, std::vector<unsigned char> *batched,
                 std::vector<unsigned char> *one_by_one, int *polys_batched, int *polys_one_by_one) {
    // Both passes take the same steps in the same order, leaving the switch as the only difference
    // between them.
    cube_batching = 1;
    close_frame();
    frame();
    *polys_batched = poly_count;
    *batched = read_scene_pixels();
    cube_batching = 0;
    close_frame();
    frame();
    *polys_one_by_one = poly_count;
    *one_by_one = read_scene_pixels();
    cube_batching = 1;
}

TEST_F(CubeLettering, OneVertexArrayDrawsTheSamePicture) {
    struct Case {
        const char *name;
        // Times count sixteen beats to the unit, so 85.25f / 16 is a quarter into beat 85.
        std::function<void()> frame;
    } cases[] = {
        {"words balls, mid-beat", [] { scene_words_balls(0.5f / 16, 1); }},
        {"words lights, a quarter into beat 85", [] { scene_words_lights(85.25f / 16, 0.8f); }},
        {"words lights, late in beat 41 (two words)", [] { scene_words_lights(41.9f / 16, 1); }},
        {"party name full, TARN half-way", [] { scene_party_name(0.125f, 1, 1); }},
        {"party name reduced, FEST", [] { scene_party_name(1.3f, 1, 0); }},
        {"party name full, the half-size line", [] { scene_party_name(3.6f, 0.9f, 1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> batched, one_by_one;
        int polys_batched, polys_one_by_one;
        render_both(c.frame, &batched, &one_by_one, &polys_batched, &polys_one_by_one);
        EXPECT_EQ(polys_batched, polys_one_by_one);
        // Not an empty frame: the comparison below has something to compare.
        std::vector<unsigned char> blank(batched.size(), 0);
        EXPECT_GT(compare_pixels(batched, blank, 8).pixels, 1000);
        // Rounding of the vertex positions moves a few edge pixels.
        PixelDiff diff = compare_pixels(batched, one_by_one, 2);
        // Bytes over 3 gives pixels, and a 500th of those is the limit: 614 for a 640x480 picture.
        EXPECT_LT(diff.pixels, static_cast<int>(batched.size() / 3 / 500)) << "largest " << diff.largest;
    }
    // GL holds an error until it is read, so one check after the loop covers the cases together.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
