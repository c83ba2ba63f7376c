// Render state: the letterbox and render-target viewports, the planes fixed by
// the first projection of a frame, the render-flag selector, the reset, the
// frame clear with its first eight full-window clears, push/pop and 2D layers.
#include <cmath>

#include "render_state_fixture.h"

namespace {

using RenderState = RenderFixture;

// Every projection of a mode uses the same viewport: the letterbox, or the
// render target with RF_RT_VIEWPORT.
TEST_F(RenderState, ViewportsOfTheThreeModes) {
    struct Case {
        int sw, sh, rw, rh;
        std::array<GLint, 4> letterbox, target;
    };
    const Case cases[] = {
        {640, 480, 512, 256, {0, 60, 640, 360}, {0, 0, 512, 256}},
        {800, 600, 512, 512, {0, 75, 800, 450}, {0, 0, 512, 512}},
        {1024, 768, 1024, 512, {0, 96, 1024, 576}, {0, 0, 1024, 512}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh);
        screen_width = c.sw, screen_height = c.sh, rt_width = c.rw, rt_height = c.rh;
        varnResetState(nullptr);
        varnOrtho(0);
        EXPECT_EQ(get_int4(GL_VIEWPORT), c.letterbox);
        varnOrtho(RF_RT_VIEWPORT);
        EXPECT_EQ(get_int4(GL_VIEWPORT), c.target);
        varnPerspective(60, 0);
        EXPECT_EQ(get_int4(GL_VIEWPORT), c.letterbox);
        // Other bits in the word do not move the viewport.
        varnPerspective(60, RF_RT_VIEWPORT | RF_ADD | TEX_CLAMP);
        EXPECT_EQ(get_int4(GL_VIEWPORT), c.target);
    }
}

// gluPerspective(fov, 1.6, near, far) in column-major order, entries that are not zero.
void expect_perspective(const std::array<GLfloat, 16> &m, float fov, float near, float far) {
    float f = 1.0f / tanf(fov * 3.14159265f / 360.0f);
    EXPECT_NEAR(m[0], f / 1.6f, 1e-5);
    EXPECT_NEAR(m[5], f, 1e-5);
    EXPECT_NEAR(m[10], (far + near) / (near - far), 1e-4);
    EXPECT_NEAR(m[11], -1, 1e-6);
    EXPECT_NEAR(m[14], 2 * far * near / (near - far), 1e-5);
}

TEST_F(RenderState, FirstCameraOfAFrameFixesThePlanes) {
    CameraEye eye = {0, 0, 10, 0};
    Vec3 origin = {0, 0, 0};
    varnResetState(nullptr);
    varnCamera(&eye, &origin, 0);
    EXPECT_FLOAT_EQ(clip_near, 0.02f);
    EXPECT_FLOAT_EQ(clip_far, 20.0f);
    expect_perspective(get_matrix(GL_PROJECTION_MATRIX), 90, 0.02f, 20);
    // The look-at: the eye 10 units in front of the origin.
    EXPECT_NEAR(get_matrix(GL_MODELVIEW_MATRIX)[14], -10, 1e-5);

    // Another distance in the same frame keeps the planes; its own fov applies.
    CameraEye far_eye = {0, 0, 50, 45};
    varnCamera(&far_eye, &origin, 0);
    EXPECT_FLOAT_EQ(clip_near, 0.02f);
    EXPECT_FLOAT_EQ(clip_far, 20.0f);
    expect_perspective(get_matrix(GL_PROJECTION_MATRIX), 45, 0.02f, 20);

    // The next frame's first camera chooses again.
    varnResetState(nullptr);
    varnCamera(&far_eye, &origin, 0);
    EXPECT_FLOAT_EQ(clip_near, 0.1f);
    EXPECT_FLOAT_EQ(clip_far, 100.0f);
}

TEST_F(RenderState, OrthoFillsUnsetPlanesAndKeepsSetOnes) {
    varnResetState(nullptr);
    varnOrtho(0);
    EXPECT_FLOAT_EQ(clip_near, 0.1f);
    EXPECT_FLOAT_EQ(clip_far, 10.0f);
    // glOrtho(-1, 1, -1, 1, -0.1, -10)
    auto m = get_matrix(GL_PROJECTION_MATRIX);
    EXPECT_NEAR(m[10], -2 / (-10 + 0.1), 1e-5);
    EXPECT_NEAR(m[14], -(-10 - 0.1) / (-10 + 0.1), 1e-5);
    EXPECT_EQ(get_int(GL_MATRIX_MODE), GL_MODELVIEW);

    // A camera after the ortho keeps 0.1 / 10.
    CameraEye eye = {0, 0, 3, 0};
    Vec3 origin = {0, 0, 0};
    varnCamera(&eye, &origin, 0);
    EXPECT_FLOAT_EQ(clip_far, 10.0f);
}

TEST_F(RenderState, ProjectionShiftAndUpVector) {
    varnResetState(nullptr);
    proj_shift_x = 0.25f, proj_shift_y = -0.5f;
    camera_up[0] = 1, camera_up[1] = 0;
    CameraEye eye = {0, 0, 10, 0};
    Vec3 origin = {0, 0, 0};
    varnCamera(&eye, &origin, 0);
    auto p = get_matrix(GL_PROJECTION_MATRIX);
    // Translation applied before the perspective: x' = P x + shift * w, w = -z.
    EXPECT_NEAR(p[8], -0.25f, 1e-6);
    EXPECT_NEAR(p[9], 0.5f, 1e-6);
    // Up = +x: world x maps to eye y.
    auto mv = get_matrix(GL_MODELVIEW_MATRIX);
    EXPECT_NEAR(mv[1], 1, 1e-6);

    varnResetState(nullptr);
    EXPECT_EQ(proj_shift_x, 0);
    EXPECT_EQ(proj_shift_y, 0);
    EXPECT_EQ(camera_up[0], 0);
    EXPECT_EQ(camera_up[1], 1);
    EXPECT_EQ(camera_up[2], 0);
}

// The selector, one row per flag word: culling, depth, blending (first match) and shading.
TEST_F(RenderState, SelectorTable) {
    struct Case {
        const char *name;
        int flags;
        GLboolean cull;
        GLint cull_face;
        GLboolean depth_test, depth_write;
        GLint depth_func;
        GLboolean blend;
        GLint src, dst;
        GLint shade;
    };
    const Case cases[] = {
        {"defaults", 0, 1, GL_BACK, 1, 1, GL_LESS, 0, -1, -1, GL_SMOOTH},
        {"no cull", RF_NO_CULL, 0, -1, 1, 1, GL_LESS, 0, -1, -1, GL_SMOOTH},
        {"cull front", RF_CULL_FRONT, 1, GL_FRONT, 1, 1, GL_LESS, 0, -1, -1, GL_SMOOTH},
        {"no depth", RF_NO_DEPTH, 1, GL_BACK, 0, 0, GL_LESS, 0, -1, -1, GL_SMOOTH},
        {"no depth wins", RF_NO_DEPTH | RF_NO_DEPTH_WRITE, 1, GL_BACK, 0, 0, GL_LESS, 0, -1, -1, GL_SMOOTH},
        {"no depth write", RF_NO_DEPTH_WRITE, 1, GL_BACK, 1, 0, GL_LESS, 0, -1, -1, GL_SMOOTH},
        {"add", RF_ADD, 1, GL_BACK, 1, 1, GL_LEQUAL, 1, GL_ONE, GL_ONE, GL_SMOOTH},
        {"inv multiply", RF_INV_MULTIPLY, 1, GL_BACK, 1, 1, GL_LEQUAL, 1, GL_ZERO, GL_ONE_MINUS_SRC_COLOR, GL_SMOOTH},
        {"multiply", RF_MULTIPLY, 1, GL_BACK, 1, 1, GL_LEQUAL, 1, GL_ZERO, GL_SRC_COLOR, GL_SMOOTH},
        {"alpha", RF_ALPHA, 1, GL_BACK, 1, 1, GL_LEQUAL, 1, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SMOOTH},
        {"screen", RF_SCREEN, 1, GL_BACK, 1, 1, GL_LEQUAL, 1, GL_ONE, GL_ONE_MINUS_SRC_COLOR, GL_SMOOTH},
        {"add before alpha", RF_ADD | RF_ALPHA, 1, GL_BACK, 1, 1, GL_LEQUAL, 1, GL_ONE, GL_ONE, GL_SMOOTH},
        {"multiply before screen", RF_MULTIPLY | RF_SCREEN, 1, GL_BACK, 1, 1, GL_LEQUAL, 1, GL_ZERO, GL_SRC_COLOR, GL_SMOOTH},
        {"flat", RF_FLAT, 1, GL_BACK, 1, 1, GL_LESS, 0, -1, -1, GL_FLAT},
        // Texture bits in the same word are ignored (TEX_NEAREST etc.).
        {"texture bits", TEX_NEAREST | TEX_CLAMP | TEX_TRILINEAR, 1, GL_BACK, 1, 1, GL_LESS, 0, -1, -1, GL_SMOOTH},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Start from the opposite of the defaults so every row must set its state.
        glDisable(GL_CULL_FACE);
        glCullFace(GL_FRONT_AND_BACK);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_ALWAYS);
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_SRC_ALPHA_SATURATE);
        glShadeModel(GL_FLAT);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_ALWAYS, 0);

        varnSetRenderFlags(c.flags);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.cull);
        if (c.cull) {
            EXPECT_EQ(get_int(GL_CULL_FACE_MODE), c.cull_face);
        }
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), c.depth_test);
        EXPECT_EQ((GLboolean)get_int(GL_DEPTH_WRITEMASK), c.depth_write);
        EXPECT_EQ(get_int(GL_DEPTH_FUNC), c.depth_func);
        EXPECT_EQ(glIsEnabled(GL_BLEND), c.blend);
        if (c.blend) {
            EXPECT_EQ(get_int(GL_BLEND_SRC), c.src);
            EXPECT_EQ(get_int(GL_BLEND_DST), c.dst);
        }
        EXPECT_EQ(get_int(GL_SHADE_MODEL), c.shade);
        // Only RF_ALPHA as the first blend match touches the alpha test.
        EXPECT_EQ(get_int(GL_ALPHA_TEST_FUNC), c.flags == RF_ALPHA ? GL_GREATER : GL_ALWAYS);
        EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    }
}

TEST_F(RenderState, SelectorStencilInvert) {
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_NEVER, 5, 0x3);
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    varnSetRenderFlags(0);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(get_int(GL_STENCIL_FUNC), GL_NEVER);  // untouched without the flag

    varnSetRenderFlags(RF_STENCIL_INVERT);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(get_int(GL_STENCIL_FUNC), GL_ALWAYS);
    // The reference reads back clamped to the stencil depth (0 bits here).
    if (get_int(GL_STENCIL_BITS) > 0) {
        EXPECT_EQ(get_int(GL_STENCIL_REF), 1);
    }
    EXPECT_EQ(get_int(GL_STENCIL_FAIL), GL_KEEP);
    EXPECT_EQ(get_int(GL_STENCIL_PASS_DEPTH_FAIL), GL_KEEP);
    EXPECT_EQ(get_int(GL_STENCIL_PASS_DEPTH_PASS), GL_INVERT);
}

TEST_F(RenderState, ResetSetsTheKnownStateAndLeavesTheRest) {
    // Disturb everything the reset sets, and two things it must leave.
    glFrontFace(GL_CW);
    glCullFace(GL_FRONT);
    for (GLenum cap : {GL_LIGHTING, GL_BLEND, GL_FOG, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_Q, GL_TEXTURE_2D,
                       GL_AUTO_NORMAL, GL_DITHER, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_CLIP_PLANE5,
                       GL_COLOR_MATERIAL, GL_COLOR_LOGIC_OP})
        glEnable(cap);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_NORMALIZE);
    glDepthFunc(GL_GREATER);
    glShadeModel(GL_FLAT);
    glAlphaFunc(GL_LESS, 0.5f);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE);
    const float red[4] = {1, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, red);
    glBlendFunc(GL_ONE, GL_ONE);
    poly_count = 7, vertex_count = 9, clip_near = 3, clip_far = 4;
    stats_line_count = 2, message_line_count = 3;

    varnResetState(nullptr);

    EXPECT_EQ(get_int(GL_FRONT_FACE), GL_CCW);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(get_int(GL_CULL_FACE_MODE), GL_BACK);
    for (GLenum cap : {GL_LIGHTING, GL_BLEND, GL_FOG, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_Q, GL_TEXTURE_2D,
                       GL_AUTO_NORMAL, GL_DITHER, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_CLIP_PLANE5,
                       GL_COLOR_MATERIAL, GL_COLOR_LOGIC_OP})
        EXPECT_FALSE(glIsEnabled(cap)) << "capability 0x" << std::hex << cap;
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(get_int(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(get_int(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(get_int(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
    EXPECT_EQ(get_int(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f);
    EXPECT_EQ(get_int(GL_DEPTH_WRITEMASK), GL_TRUE);
    EXPECT_EQ(get_int4(GL_COLOR_WRITEMASK), (std::array<GLint, 4>{1, 1, 1, 1}));
    GLfloat diffuse[4];
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 0.8f);
    EXPECT_FLOAT_EQ(diffuse[3], 1.0f);
    // The blend function is not part of the reset.
    EXPECT_EQ(get_int(GL_BLEND_SRC), GL_ONE);
    // The counters count the whole frame, across its resets.
    EXPECT_EQ(poly_count, 7);
    EXPECT_EQ(vertex_count, 9);
    varnResetCounts();
    EXPECT_EQ(poly_count + vertex_count, 0);
    EXPECT_EQ(clip_near, 0);
    EXPECT_EQ(clip_far, 0);
    EXPECT_EQ(stats_line_count + message_line_count, 0);
}

// glClear ignores the viewport, so the letterbox clear wipes the bars too and
// they stay black even where the render-target passes drew into them (the
// region (0, 0)-(512, 256) overlaps the lower bar). The first eight clears of
// the show set the whole-window viewport first; later ones go straight to the
// letterbox viewport. Every clear of the running show is counted.
TEST_F(RenderState, FirstEightClearsOfTheShowAndTheNinth) {
    loading_done = 1;
    show_clear_count = 0;
    for (int clear = 1; clear <= 9; clear++) {
        SCOPED_TRACE(testing::Message() << "clear " << clear);
        fill_window(255, 0, 0);
        varnClearFrame(colour_black);
        EXPECT_EQ(show_clear_count, clear);
        // Row 10 lies in the lower bar, 470 in the upper one, 240 in the letterbox (60..419).
        for (int y : {10, 240, 470}) EXPECT_EQ(pixel(320, y)[0], 0) << "row " << y;
        EXPECT_EQ(get_int4(GL_VIEWPORT), (std::array<GLint, 4>{0, 60, 640, 360}));
        GLfloat depth = 0;
        glReadPixels(320, 240, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_EQ(depth, 1.0f);
    }
    // A frame that resets twice uses two counts.
    varnResetState(colour_black);
    varnResetState(colour_black);
    EXPECT_EQ(show_clear_count, 11);
}

TEST_F(RenderState, ClearsDuringLoadingAreNotCounted) {
    loading_done = 0;
    show_clear_count = 0;
    fill_window(255, 0, 0);
    varnResetState(colour_black);
    EXPECT_EQ(show_clear_count, 0);
    EXPECT_EQ(pixel(320, 240)[0], 0);
    EXPECT_EQ(get_int4(GL_VIEWPORT), (std::array<GLint, 4>{0, 60, 640, 360}));
}

TEST_F(RenderState, ClearWithAColourAddsAWashOverTheLetterbox) {
    loading_done = 0;
    const float wash[4] = {0.5f, 0.25f, 0, 1};
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    varnResetState(wash);
    auto p = pixel(320, 240);
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_NEAR(p[1], 64, 1);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(pixel(320, 10)[0], 0);  // the bars are cleared, not washed
    EXPECT_EQ(pixel(320, 470)[0], 0);
    // The wash's state was popped: culling and depth test as the reset set them.
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // colour_black itself clears only; a copy of its values draws the (invisible) quad.
    const float black_copy[4] = {0, 0, 0, 1};
    varnClearFrame(black_copy);
    EXPECT_EQ(pixel(320, 240)[0], 0);
}

TEST_F(RenderState, PushPopRestoresAttributesAndTwoMatrices) {
    varnOrtho(0);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_BLEND);
    auto projection = get_matrix(GL_PROJECTION_MATRIX);

    varnPushState();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE);
    glViewport(1, 2, 3, 4);
    glMatrixMode(GL_TEXTURE);
    glScalef(2, 2, 2);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(5, 0, 0);
    varnPerspective(60, 0);
    varnPopState();

    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(get_int4(GL_VIEWPORT), (std::array<GLint, 4>{0, 60, 640, 360}));
    EXPECT_EQ(get_matrix(GL_TEXTURE_MATRIX)[0], 1);
    EXPECT_EQ(get_matrix(GL_MODELVIEW_MATRIX)[12], 0);
    EXPECT_EQ(get_int(GL_MATRIX_MODE), GL_MODELVIEW);
    // Not saved: the blend function and the projection.
    EXPECT_EQ(get_int(GL_BLEND_SRC), GL_ZERO);
    EXPECT_NE(get_matrix(GL_PROJECTION_MATRIX), projection);
}

TEST_F(RenderState, Begin2DKeepsOnlyTheBlendChoice) {
    varnBegin2D(RF_ALPHA | RF_FLAT | RF_RT_VIEWPORT);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(get_int(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
    EXPECT_EQ(get_int(GL_DEPTH_WRITEMASK), GL_FALSE);
    EXPECT_EQ(get_int(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_EQ(clip_near, -1);
    EXPECT_EQ(clip_far, 1);
    EXPECT_EQ(get_int4(GL_VIEWPORT), (std::array<GLint, 4>{0, 0, 512, 256}));
    // glOrtho(-1, 1, -1, 1, 1, -1): z passes through unchanged.
    EXPECT_NEAR(get_matrix(GL_PROJECTION_MATRIX)[10], 1, 1e-6);
}

TEST_F(RenderState, FogAndLight) {
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    varnFog(grey, 2, 30);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_EQ(get_int(GL_FOG_MODE), GL_LINEAR);
    GLfloat v[4];
    glGetFloatv(GL_FOG_START, v);
    EXPECT_EQ(v[0], 2);
    glGetFloatv(GL_FOG_END, v);
    EXPECT_EQ(v[0], 30);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -5);  // the position goes through the current modelview
    Vec3 pos = {1, 2, 3};
    const float orange[4] = {1, 0.5f, 0, 1};
    varnLight(&pos, orange, 4);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    glGetLightfv(GL_LIGHT0, GL_POSITION, v);
    EXPECT_EQ(v[2], -2);
    EXPECT_EQ(v[3], 1);
    glGetLightfv(GL_LIGHT0, GL_LINEAR_ATTENUATION, v);
    EXPECT_FLOAT_EQ(v[0], 0.25f);
    glGetLightfv(GL_LIGHT0, GL_CONSTANT_ATTENUATION, v);
    EXPECT_EQ(v[0], 0);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, v);
    EXPECT_FLOAT_EQ(v[1], 0.5f);
    glGetMaterialfv(GL_BACK, GL_AMBIENT, v);
    EXPECT_EQ(v[0] + v[1] + v[2], 0);
}

}  // namespace
