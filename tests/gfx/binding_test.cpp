// Texture binders: the filter table, the first-match coordinate generation,
// the combiner state each binder leaves, and the pixels the combiners make.
#include "platform/capabilities.h"
#include "gfx/binding.h"
#include "render_state_fixture.h"

namespace {

// Checks what the texture binders leave in the GL state machine and what that state draws. Each
// state test first puts GL into a disturbed or known condition, calls a binder, and reads
// parameters back with the small static getters; the pixel tests draw a quad over the letterbox
// and compare its centre with the combiner's arithmetic. The getters answer for the active unit
// and the texture bound there, so a test that selects unit 1 goes back to unit 0 before it ends.
struct Binding : RenderFixture {
    static GLint tex_param(GLenum pname) {
        GLint v = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, pname, &v);
        return v;
    }
    static GLint env(GLenum pname) {
        GLint v = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, pname, &v);
        return v;
    }
    static GLint gen_mode(GLenum coord) {
        GLint v = 0;
        glGetTexGeniv(coord, GL_TEXTURE_GEN_MODE, &v);
        return v;
    }
    static std::array<GLfloat, 4> object_plane(GLenum coord) {
        std::array<GLfloat, 4> v{};
        glGetTexGenfv(coord, GL_OBJECT_PLANE, v.data());
        return v;
    }
    // The unit tokens are consecutive, so unit 0 or 1 is just an offset. Texture enables,
    // environment, generation and texture matrix are all kept per unit and follow this selection.
    static void active_unit(int unit) { glActiveTextureARB(GL_TEXTURE0_ARB + unit); }

    // A quad over the whole letterbox with the given primary colour and
    // texture coordinates 0..1 on both units.
    static void draw_quad(float r, float g, float b, float a) {
        // Nothing here touches textures or combiners, so the quad is drawn with whatever the
        // binder under test left behind. Blending is off, which means the alpha passed in reaches
        // the pixel solely through the combiners.
        varnOrtho(0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glColor4f(r, g, b, a);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // Slightly beyond clip_near rather than exactly on it, where rounding could clip the quad.
        float z = clip_near + 0.001f;
        glBegin(GL_QUADS);
        for (const auto &c : corners) {
            glMultiTexCoord2fARB(GL_TEXTURE0_ARB, c[0], c[1]);
            glMultiTexCoord2fARB(GL_TEXTURE1_ARB, c[0], c[1]);
            // Maps 0..1 to -1..1, so the texture's (0, 0) lies at the lower left.
            glVertex3f(c[0] * 2 - 1, c[1] * 2 - 1, z);
        }
        glEnd();
    }
};

// Minification and magnification, first match; the texture's own flags count.
TEST_F(Binding, FilterTable) {
    struct Case {
        const char *name;
        // The two sets of flags are joined before the lookup: TEX_TRILINEAR from the caller with
        // TEX_NO_MIPMAP from the texture gives plain GL_LINEAR, the same as if both came from one
        // side.
        int bind_flags, texture_flags;
        GLint min, mag;
    };
    const Case cases[] = {
        {"nearest, no mipmap", TEX_NEAREST | TEX_NO_MIPMAP, 0, GL_NEAREST, GL_NEAREST},
        {"nearest, texture without mipmaps", TEX_NEAREST, TEX_NO_MIPMAP, GL_NEAREST, GL_NEAREST},
        {"nearest only", TEX_NEAREST, 0, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
        {"nearest beats trilinear", TEX_NEAREST | TEX_TRILINEAR, 0, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
        {"no mipmap", TEX_NO_MIPMAP, 0, GL_LINEAR, GL_LINEAR},
        {"texture without mipmaps", 0, TEX_NO_MIPMAP, GL_LINEAR, GL_LINEAR},
        {"no mipmap beats trilinear", TEX_TRILINEAR, TEX_NO_MIPMAP, GL_LINEAR, GL_LINEAR},
        {"trilinear", TEX_TRILINEAR, 0, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
        {"none", 0, 0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
        {"render bits ignored", RF_ADD | RF_NO_CULL | RF_RT_VIEWPORT, 0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Filters and wrap modes are stored in the texture object, so a new texture for each row
        // keeps one case's settings from passing for the next one's.
        Texture *tex = solid_texture(10, 20, 30, 40, c.texture_flags);
        varnBindTexture(tex, c.bind_flags);
        EXPECT_EQ(tex_param(GL_TEXTURE_MIN_FILTER), c.min);
        EXPECT_EQ(tex_param(GL_TEXTURE_MAG_FILTER), c.mag);
        EXPECT_EQ(tex_param(GL_TEXTURE_WRAP_S), GL_REPEAT);
        EXPECT_EQ(tex_param(GL_TEXTURE_WRAP_T), GL_REPEAT);
    }
}

TEST_F(Binding, ClampUsesTheClampModeOfTheVersion) {
    Texture *tex = solid_texture(0, 0, 0, 0);
    const GLenum modes[] = {GL_CLAMP, GL_CLAMP_TO_EDGE};
    // clamp_mode is a global that other tests read too. The checks in the loop are EXPECTs, which
    // don't return early, so the restoring line is reached even after a failure.
    GLenum saved = clamp_mode;
    for (GLenum mode : modes) {
        clamp_mode = mode;
        varnBindTexture(tex, TEX_CLAMP);
        EXPECT_EQ(tex_param(GL_TEXTURE_WRAP_S), (GLint)mode);
        EXPECT_EQ(tex_param(GL_TEXTURE_WRAP_T), (GLint)mode);
    }
    clamp_mode = saved;
}

// Coordinate generation, first match in the order sphere, YZ, XZ, XY, diagonal,
// eye-linear, reflection.
TEST_F(Binding, GenerationTableFirstMatch) {
    using Plane = std::array<GLfloat, 4>;
    const Plane x = {1, 0, 0, 0}, y = {0, 1, 0, 0}, z = {0, 0, 1, 0};
    // A generated coordinate is the dot product of its plane with the object position. For the
    // diagonal case the point (1, 2, 3) gets s = y + z = 5 and t = x + z = 4.
    const Plane xz = {1, 0, 1, 0}, yz = {0, 1, 1, 0};
    struct Case {
        const char *name;
        int flags;
        GLint mode;  // 0: generation off
        Plane s, t;  // object planes (object-linear rows only)
    };
    const Case cases[] = {
        {"sphere", TEX_SPHERE_MAP, GL_SPHERE_MAP, {}, {}},
        {"sphere beats XY", TEX_SPHERE_MAP | TEX_GEN_XY, GL_SPHERE_MAP, {}, {}},
        {"YZ", TEX_GEN_YZ, GL_OBJECT_LINEAR, y, z},
        {"YZ beats XZ", TEX_GEN_YZ | TEX_GEN_XZ, GL_OBJECT_LINEAR, y, z},
        {"XZ", TEX_GEN_XZ, GL_OBJECT_LINEAR, x, z},
        {"XZ beats XY", TEX_GEN_XZ | TEX_GEN_XY | TEX_EYE_LINEAR, GL_OBJECT_LINEAR, x, z},
        {"XY", TEX_GEN_XY, GL_OBJECT_LINEAR, x, y},
        {"diagonal", TEX_GEN_DIAG, GL_OBJECT_LINEAR, yz, xz},
        {"diagonal beats eye", TEX_GEN_DIAG | TEX_EYE_LINEAR, GL_OBJECT_LINEAR, yz, xz},
        {"eye linear", TEX_EYE_LINEAR, GL_EYE_LINEAR, {}, {}},
        {"eye beats reflect", TEX_EYE_LINEAR | TEX_REFLECT, GL_EYE_LINEAR, {}, {}},
        {"reflect", TEX_REFLECT, GL_SPHERE_MAP, {}, {}},
        {"none", TEX_CLAMP | TEX_NEAREST, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Leave every generation on and the planes scrambled beforehand.
        for (GLenum cap : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q}) glEnable(cap);
        // With planes of 9 and generation switched on beforehand, a binder that skipped a plane or
        // left a switch alone would be caught.
        const GLfloat junk[4] = {9, 9, 9, 9};
        glTexGenfv(GL_S, GL_OBJECT_PLANE, junk);
        glTexGenfv(GL_T, GL_OBJECT_PLANE, junk);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);

        varnSetTexParams(c.flags);
        GLboolean on = c.mode != 0;
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_S), on);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_T), on);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_R));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_Q));
        // With generation off GL ignores the mode and the planes, so there is nothing more to
        // compare.
        if (!on) continue;
        EXPECT_EQ(gen_mode(GL_S), c.mode);
        EXPECT_EQ(gen_mode(GL_T), c.mode);
        // The planes are read by object-linear generation alone; the other modes leave them
        // without effect.
        if (c.mode == GL_OBJECT_LINEAR) {
            EXPECT_EQ(object_plane(GL_S), c.s);
            EXPECT_EQ(object_plane(GL_T), c.t);
        }
    }
}

TEST_F(Binding, BindTextureState) {
    // Leave unit 1 enabled and combining, unit 0 with 1D texturing.
    Texture *other = solid_texture(0, 0, 0, 0);
    // This returns with unit 0 active, so the 1D switch below lands on unit 0 while unit 1 stays
    // enabled for the binder to turn off.
    varnBindTwoTextures(other, 0, other, 0, RF_ADD);
    glEnable(GL_TEXTURE_1D);

    Texture *tex = solid_texture(10, 20, 30, 40);
    // Three different values, one of them negative, tell the axes apart, and each is exact in
    // binary, so the matrix can be compared without a tolerance.
    tex->scale_s = 0.625f, tex->scale_t = -0.9375f, tex->scale_r = 2;
    // Starting from another matrix mode shows that the binder itself selects GL_MODELVIEW at the
    // end; otherwise later matrix calls would change the wrong stack.
    glMatrixMode(GL_PROJECTION);
    varnBindTexture(tex, 0);

    EXPECT_EQ(get_int(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    EXPECT_EQ(get_int(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
    EXPECT_EQ(get_int(GL_TEXTURE_BINDING_2D), (GLint)tex->id);
    EXPECT_EQ(env(GL_TEXTURE_ENV_MODE), GL_MODULATE);
    GLfloat colour[4];
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
    // GL holds these components within 0..1, so a sum of 4 means opaque white.
    EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, colour);
    EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f);
    // A texture made without mipmaps, bound with flags 0: LINEAR, REPEAT, no generation.
    EXPECT_EQ(tex_param(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    auto m = get_matrix(GL_TEXTURE_MATRIX);
    // Matrices are stored by column: 0, 5 and 10 are the scale diagonal, and 12 to 14 the
    // translation, which has to stay zero.
    EXPECT_EQ(m[0], 0.625f);
    EXPECT_EQ(m[5], -0.9375f);
    EXPECT_EQ(m[10], 2.0f);
    EXPECT_EQ(m[12] + m[13] + m[14], 0.0f);

    active_unit(1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    active_unit(0);
}

TEST_F(Binding, CrossfadeCombinerState) {
    Texture *tex = solid_texture(10, 20, 30, 40);
    // A scale other than 1, so that the identity matrix checked below can't be mistaken for this
    // texture's own scale.
    tex->scale_s = 0.5f;
    varnBindCrossfade(tex, TEX_CLAMP);
    EXPECT_EQ(get_int(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    EXPECT_EQ(get_int(GL_MATRIX_MODE), GL_MODELVIEW);

    struct Row {
        GLenum pname;
        GLint unit0, unit1;
    };
    // Unit 0 makes texture * primary for colour and passes the texture's alpha through. Unit 1
    // interpolates between that result (GL_PREVIOUS_ARB) and the same texture again. Source 1 of
    // unit 0's alpha is set too, though GL_REPLACE reads source 0 alone.
    const Row rows[] = {
        {GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB, GL_COMBINE_ARB},
        {GL_COMBINE_RGB_ARB, GL_MODULATE, GL_INTERPOLATE_ARB},
        {GL_SOURCE0_RGB_ARB, GL_TEXTURE, GL_PREVIOUS_ARB},
        {GL_OPERAND0_RGB_ARB, GL_SRC_COLOR, GL_SRC_COLOR},
        {GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB, GL_TEXTURE},
        {GL_OPERAND1_RGB_ARB, GL_SRC_COLOR, GL_SRC_COLOR},
        {GL_COMBINE_ALPHA_ARB, GL_REPLACE, GL_INTERPOLATE_ARB},
        {GL_SOURCE0_ALPHA_ARB, GL_TEXTURE, GL_PREVIOUS_ARB},
        {GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA, GL_SRC_ALPHA},
        {GL_SOURCE1_ALPHA_ARB, GL_PRIMARY_COLOR_ARB, GL_TEXTURE},
        {GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA, GL_SRC_ALPHA},
    };
    for (int unit = 0; unit < 2; unit++) {
        SCOPED_TRACE(testing::Message() << "unit " << unit);
        active_unit(unit);
        for (const Row &r : rows) {
            EXPECT_EQ(env(r.pname), unit == 0 ? r.unit0 : r.unit1) << "pname 0x" << std::hex << r.pname;
        }
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(get_int(GL_TEXTURE_BINDING_2D), (GLint)tex->id);
        EXPECT_EQ(tex_param(GL_TEXTURE_WRAP_S), (GLint)clamp_mode);
        // The texture's scale is not applied on either unit.
        EXPECT_EQ(get_matrix(GL_TEXTURE_MATRIX)[0], 1.0f);
    }
    // Interpolation is the one function here with a third argument, so it is checked on unit 1
    // alone. The GL_SRC_ALPHA operand makes the primary's alpha the weight for colour as well.
    active_unit(1);
    EXPECT_EQ(env(GL_SOURCE2_RGB_ARB), GL_PRIMARY_COLOR_ARB);
    EXPECT_EQ(env(GL_OPERAND2_RGB_ARB), GL_SRC_ALPHA);
    EXPECT_EQ(env(GL_SOURCE2_ALPHA_ARB), GL_PRIMARY_COLOR_ARB);
    EXPECT_EQ(env(GL_OPERAND2_ALPHA_ARB), GL_SRC_ALPHA);
    active_unit(0);
}

// colour = (texture * primary) * a + texture * (1 - a), a = primary alpha.
TEST_F(Binding, CrossfadePixels) {
    Texture *tex = solid_texture(200, 100, 40, 255);
    varnBindCrossfade(tex, 0);
    // Alpha 0.25 gives the darkened picture a quarter of the weight: red is 100 * 0.25 + 200 *
    // 0.75 = 175.
    draw_quad(0.5f, 0.5f, 0.5f, 0.25f);
    auto p = pixel(320, 240);
    EXPECT_NEAR(p[0], 200 * 0.5 * 0.25 + 200 * 0.75, 2);
    EXPECT_NEAR(p[1], 100 * 0.5 * 0.25 + 100 * 0.75, 2);
    EXPECT_NEAR(p[2], 40 * 0.5 * 0.25 + 40 * 0.75, 2);
}

TEST_F(Binding, TwoTexturesCombinerPerMode) {
    Texture *a = solid_texture(10, 20, 30, 40);
    Texture *b = solid_texture(50, 60, 70, 80);
    // Different scales on the two textures show whose is used: a's must appear on unit 0 and b's
    // nowhere.
    a->scale_s = 0.25f;
    b->scale_s = 4;
    struct Case {
        const char *name;
        int mode;
        GLint function;
    };
    const Case cases[] = {
        {"add", RF_ADD, GL_ADD},
        {"add beats multiply", RF_ADD | RF_MULTIPLY, GL_ADD},
        {"multiply", RF_MULTIPLY, GL_MODULATE},
        {"neither", RF_ALPHA | RF_NO_CULL, GL_REPLACE},
        {"zero", 0, GL_REPLACE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The texture matrix belongs to the active unit, so the unit is chosen before the scale of
        // 3 is loaded. Resetting to identity first keeps the factor from growing with each case.
        active_unit(1);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(3, 3, 3);  // unit 1's matrix is not touched
        // Each texture gets a flag the other lacks, so the checks can tell that generation and
        // filtering are set on the right unit.
        varnBindTwoTextures(a, TEX_SPHERE_MAP, b, TEX_NEAREST, c.mode);
        EXPECT_EQ(get_int(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
        EXPECT_EQ(get_int(GL_MATRIX_MODE), GL_MODELVIEW);

        EXPECT_EQ(get_int(GL_TEXTURE_BINDING_2D), (GLint)a->id);
        EXPECT_EQ(env(GL_TEXTURE_ENV_MODE), GL_COMBINE_ARB);
        EXPECT_EQ(env(GL_COMBINE_RGB_ARB), GL_MODULATE);
        EXPECT_EQ(env(GL_SOURCE0_RGB_ARB), GL_TEXTURE);
        EXPECT_EQ(env(GL_SOURCE1_RGB_ARB), GL_PRIMARY_COLOR_ARB);
        EXPECT_EQ(env(GL_SOURCE1_ALPHA_ARB), GL_PRIMARY_COLOR_ARB);
        EXPECT_EQ(env(GL_OPERAND1_ALPHA_ARB), GL_SRC_ALPHA);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));  // a's own generation
        EXPECT_EQ(get_matrix(GL_TEXTURE_MATRIX)[0], 0.25f);

        active_unit(1);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(get_int(GL_TEXTURE_BINDING_2D), (GLint)b->id);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));  // b's own: none
        EXPECT_EQ(tex_param(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
        EXPECT_EQ(env(GL_TEXTURE_ENV_MODE), GL_COMBINE_ARB);
        EXPECT_EQ(env(GL_COMBINE_RGB_ARB), c.function);
        EXPECT_EQ(env(GL_SOURCE0_RGB_ARB), GL_PREVIOUS_ARB);
        EXPECT_EQ(env(GL_OPERAND0_RGB_ARB), GL_SRC_COLOR);
        EXPECT_EQ(env(GL_SOURCE1_RGB_ARB), GL_TEXTURE);
        EXPECT_EQ(env(GL_OPERAND1_RGB_ARB), GL_SRC_COLOR);
        // Still the 3 loaded above, neither b's scale of 4 nor the identity.
        EXPECT_EQ(get_matrix(GL_TEXTURE_MATRIX)[0], 3.0f);
        active_unit(0);
    }
}

// Unit 0's picture times the vertex colour; unit 1 adds, multiplies or has no effect.
TEST_F(Binding, TwoTexturesPixels) {
    Texture *a = solid_texture(200, 100, 40, 255);
    Texture *b = solid_texture(20, 60, 100, 255);
    struct Case {
        int mode;
        std::array<double, 3> expected;
    };
    // Unit 0 yields (100, 50, 20), the first texture at half brightness. Mode 0 keeps that; adding
    // (20, 60, 100) gives (120, 110, 120); multiplying gives red 100 * 20 / 255, about 7.8.
    const Case cases[] = {
        {0, {100, 50, 20}},
        {RF_ADD, {120, 110, 120}},
        {RF_MULTIPLY, {100 * 20 / 255.0, 50 * 60 / 255.0, 20 * 100 / 255.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        // Clears the previous case's picture, so that a quad that failed to draw can't pass on old
        // pixels.
        fill_window(0, 0, 0);
        varnBindTwoTextures(a, 0, b, 0, c.mode);
        draw_quad(0.5f, 0.5f, 0.5f, 1);
        auto p = pixel(320, 240);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(p[i], c.expected[i], 2) << "channel " << i;
    }
    // Back to one unit: unit 1 switched off again.
    varnBindTexture(a, 0);
    // The last case left unit 1 multiplying. Were it still on, red would come out near 8 instead
    // of 200 * 0.5 = 100.
    draw_quad(0.5f, 0.5f, 0.5f, 1);
    EXPECT_NEAR(pixel(320, 240)[0], 100, 2);
}

}  // namespace
