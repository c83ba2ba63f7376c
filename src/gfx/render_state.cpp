// Render state: the full reset, the frame clear, push/pop, the render-flag
// selector, the 2D layer set-up, fog and light.
#include "gfx/render_state.h"

#include "gfx/binding.h"
#include "platform/display.h"
#include "platform/gl_api.h"

// Planes count as unset while neither is above zero. The -1 and 1 of varnBegin2D therefore count
// as set, since the far plane is positive, and stay until the next reset.
float clip_near = 0, clip_far = 0;
float proj_shift_x = 0, proj_shift_y = 0;
float camera_up[3] = {0, 1, 0};
int poly_count = 0, vertex_count = 0;
int show_clear_count = 0;
int draw_scissor = 0;
int stats_line_count = 0, message_line_count = 0;

const float colour_black[4] = {0, 0, 0, 1};
const float colour_white[4] = {1, 1, 1, 1};

// The show's first clears also wipe the bars outside the letterbox, so that
// every buffer of the swap chain starts black there.
enum { FULL_WINDOW_CLEARS = 8 };

// Blend functions of the selector, in first-match order.
struct BlendChoice {
    int flag;
    GLenum src, dst;
};
// Order decides when several blend flags are given: RF_ADD | RF_ALPHA (0x2400) stops at the first
// row, blends additively and returns 0x400.
static const BlendChoice blend_choices[] = {
    {RF_ADD, GL_ONE, GL_ONE},
    {RF_INV_MULTIPLY, GL_ZERO, GL_ONE_MINUS_SRC_COLOR},
    {RF_MULTIPLY, GL_ZERO, GL_SRC_COLOR},
    {RF_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {RF_SCREEN, GL_ONE, GL_ONE_MINUS_SRC_COLOR},
};

// GL's default material, set for front and back faces by every reset.
static void reset_material() {
    static const float ambient[4] = {0, 0, 0, 1};
    static const float diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    static const float specular[4] = {0, 0, 0, 1};
    static const float emission[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
}

void varnResetState(const float *rgba) {
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    varnTexGenOff();

    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);

    glShadeModel(GL_SMOOTH);
    glEnable(GL_NORMALIZE);
    glDisable(GL_AUTO_NORMAL);

    // With GL_ALWAYS the enabled test rejects nothing; the selector later tightens the function to
    // GREATER 0 for RF_ALPHA, which lasts until the next reset restores this one.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_ALWAYS, 0);

    static const GLenum off[] = {GL_COLOR_MATERIAL, GL_DITHER,       GL_LINE_SMOOTH,
                                 GL_POLYGON_SMOOTH, GL_POINT_SMOOTH, GL_SCISSOR_TEST,
                                 GL_STENCIL_TEST,   GL_LINE_STIPPLE, GL_COLOR_LOGIC_OP};
    for (GLenum cap : off) glDisable(cap);
    // Comes after the loop, which has just turned the scissor test off. glClear obeys the scissor,
    // so the clear below is confined to the same square.
    if (draw_scissor) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, draw_scissor, draw_scissor);
    }

    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    for (int i = 0; i < 6; i++) glDisable(GL_CLIP_PLANE0 + i);

    glColor4f(1, 1, 1, 1);
    // Both masks must be open before the clear, because glClear obeys them: a last draw with
    // RF_NO_DEPTH would otherwise leave the old depth values in place.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    reset_material();

    // The clear's colour quad still sees the previous frame's planes.
    if (rgba) varnClearFrame(rgba);

    // Must follow the clear: the wash's varnOrtho may have filled in 0.1 and 10, and the frame's
    // first varnCamera would then keep those instead of deriving its own planes.
    proj_shift_x = proj_shift_y = 0;
    camera_up[0] = 0, camera_up[1] = 1, camera_up[2] = 0;
    clip_near = clip_far = 0;
    stats_line_count = message_line_count = 0;
}

void varnResetCounts() { poly_count = vertex_count = 0; }

void varnClearFrame(const float *rgba) {
    // Clears made while loading is still under way are not counted.
    if (loading_done) {
        if (show_clear_count < FULL_WINDOW_CLEARS) {
            glViewport(0, 0, screen_width, screen_height);
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        show_clear_count++;
    }
    varnSetViewport(0);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Compares addresses, not values: another array holding 0, 0, 0, 1 still goes through the quad
    // below, and so through varnOrtho, which fixes unset planes.
    if (rgba == colour_black) return;

    // An additive wash of the colour over the cleared frame.
    varnPushState();
    varnOrtho(0);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    // The corners below run clockwise, which is the back face under GL_CCW, so culling would drop
    // the quad.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    // The push leaves out the blend function, so (ONE, ONE) is still set after the pop, although
    // blending itself returns to its earlier on or off state.
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4fv(rgba);
    // varnOrtho passes negated planes, so z = clip_near lies exactly on the near plane. The small
    // offset keeps the quad just inside: 0.101 for planes 0.1 and 10.
    float z = clip_near + 0.001f;
    glBegin(GL_QUADS);
    glVertex3f(-1, 1, z);
    glVertex3f(1, 1, z);
    glVertex3f(1, -1, z);
    glVertex3f(-1, -1, z);
    glEnd();
    varnPopState();
}

// Every attribute group except line, transform, colour buffer, evaluators and
// scissor: blend function, alpha function and colour writes are not saved.
static const GLbitfield pushed_attributes =
    GL_CURRENT_BIT | GL_POINT_BIT | GL_POLYGON_BIT | GL_POLYGON_STIPPLE_BIT | GL_PIXEL_MODE_BIT |
    GL_LIGHTING_BIT | GL_FOG_BIT | GL_DEPTH_BUFFER_BIT | GL_ACCUM_BUFFER_BIT |
    GL_STENCIL_BUFFER_BIT | GL_VIEWPORT_BIT | GL_ENABLE_BIT | GL_HINT_BIT | GL_LIST_BIT |
    GL_TEXTURE_BIT;

void varnPushState() {
    glPushAttrib(pushed_attributes);
    glMatrixMode(GL_TEXTURE);
    // GL guarantees only two entries on a texture matrix stack, so one push per unit is all that
    // is sure to fit.
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void varnPopState() {
    // Attributes come back first because the texture group includes the active unit; the texture
    // matrix is then popped on the same unit it was pushed on.
    glPopAttrib();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void varnPlainLayerState() {
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    varnTexGenOff();
}

void varnFullscreenQuad(float s0, float t0, float s1, float t1) {
    // clip_near must still be the value the current projection was built with, or the quad may be
    // clipped. After varnBegin2D this gives -0.999.
    float z = clip_near + 0.001f;
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex3f(-1, -1, z);
    glTexCoord2f(s1, t0);
    glVertex3f(1, -1, z);
    glTexCoord2f(s1, t1);
    glVertex3f(1, 1, z);
    glTexCoord2f(s0, t1);
    glVertex3f(-1, 1, z);
    glEnd();
}

int varnSetBlendByFlags(int flags) {
    for (const BlendChoice &b : blend_choices) {
        if (!(flags & b.flag)) continue;
        glEnable(GL_BLEND);
        glBlendFunc(b.src, b.dst);
        glDepthFunc(GL_LEQUAL);
        return b.flag;
    }
    glDisable(GL_BLEND);
    return 0;
}

void varnSetRenderFlags(int flags) {
    flags &= RF_SELECTOR_MASK;

    if (flags & RF_NO_CULL) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(flags & RF_CULL_FRONT ? GL_FRONT : GL_BACK);
    }

    if (flags & RF_NO_DEPTH) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(flags & RF_NO_DEPTH_WRITE ? GL_FALSE : GL_TRUE);
    }
    // Set before the blend choice, which replaces it with LEQUAL when a blend flag matches, so
    // blended passes can draw over surfaces of equal depth while opaque ones cannot.
    glDepthFunc(GL_LESS);

    if (varnSetBlendByFlags(flags) == RF_ALPHA) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0);
    }

    glShadeModel(flags & RF_FLAT ? GL_FLAT : GL_SMOOTH);

    // Each fragment that passes the depth test flips the stencil bits, so two overlapping layers
    // cancel out and an odd number leaves them inverted. The selector never turns the test off;
    // varnResetState does.
    if (flags & RF_STENCIL_INVERT) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 0xffffffffu);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
    }
}

void varnBegin2D(int flags) {
    // Runs first so that the calls below can override its culling, depth, shading and alpha test.
    // A stencil request in the flags is not overridden.
    varnSetRenderFlags(flags);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    varnTexGenOff();
    glDisable(GL_TEXTURE_1D);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_NORMALIZE);
    glDisable(GL_AUTO_NORMAL);
    glDisable(GL_ALPHA_TEST);
    glColor4f(1, 1, 1, 1);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    proj_shift_x = proj_shift_y = 0;
    camera_up[0] = 0, camera_up[1] = 1, camera_up[2] = 0;
    // Set before varnOrtho so that it does not substitute its defaults. A varnCamera call
    // afterwards would reuse these planes, so a reset has to come between.
    clip_near = -1;
    clip_far = 1;
    varnOrtho(flags);
}

void varnFog(const float *rgba, float start, float end) {
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    // Density has no effect in linear mode, where only start and end count.
    glFogf(GL_FOG_DENSITY, 1);
    glFogfv(GL_FOG_COLOR, rgba);
    glFogf(GL_FOG_START, start);
    glFogf(GL_FOG_END, end);
    glHint(GL_FOG_HINT, GL_DONT_CARE);
}

void varnLight(const Vec3 *pos, const float *rgba, float range) {
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const float position[4] = {pos->x, pos->y, pos->z, 1};
    // GL transforms the position by the modelview current at this call, so the camera must be set
    // up beforehand.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, rgba);
    glLightfv(GL_LIGHT0, GL_AMBIENT, colour_black);
    glLightfv(GL_LIGHT0, GL_SPECULAR, rgba);
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 0);
    glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0);
    // With the other two terms zero, the light is scaled by range / distance: for range 10 it is
    // doubled at 5, unchanged at 10 and halved at 20. range must not be zero.
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 1.0f / range);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, colour_black);
    // Light and material colours multiply, so a channel of 0.5 contributes 0.25 before
    // attenuation.
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, rgba);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, colour_black);
    // An exponent of zero makes the specular factor 1 wherever the surface faces the light, so
    // that term does not depend on the viewing direction.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
}
