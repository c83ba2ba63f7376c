// Texture binders: filtering, wrapping, coordinate generation and the
// texture-environment combiners of the one- and two-unit modes.
#include "gfx/binding.h"

#include "platform/capabilities.h"
#include "platform/gl_api.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"

// Filter choices, first match: the flags that must be set, the flags that
// must be clear, and the minification / magnification filters.
struct FilterChoice {
    int set, clear;
    GLenum min, mag;
};
static const FilterChoice filter_choices[] = {
    {TEX_NEAREST | TEX_NO_MIPMAP, 0, GL_NEAREST, GL_NEAREST},
    {TEX_NEAREST, 0, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
    {TEX_NO_MIPMAP, 0, GL_LINEAR, GL_LINEAR},
    {TEX_TRILINEAR, 0, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
    {0, 0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
};

// Object planes for object-linear generation.
static const float plane_x[4] = {1, 0, 0, 0};
static const float plane_y[4] = {0, 1, 0, 0};
static const float plane_z[4] = {0, 0, 1, 0};
static const float plane_xz[4] = {1, 0, 1, 0};
static const float plane_yz[4] = {0, 1, 1, 0};

// Coordinate generation, first match: mode and, for object-linear, the S and T planes.
struct GenChoice {
    int flag;
    GLint mode;
    const float *s_plane, *t_plane;
};
static const GenChoice gen_choices[] = {
    {TEX_SPHERE_MAP, GL_SPHERE_MAP, nullptr, nullptr},
    {TEX_GEN_YZ, GL_OBJECT_LINEAR, plane_y, plane_z},
    {TEX_GEN_XZ, GL_OBJECT_LINEAR, plane_x, plane_z},
    {TEX_GEN_XY, GL_OBJECT_LINEAR, plane_x, plane_y},
    {TEX_GEN_DIAG, GL_OBJECT_LINEAR, plane_yz, plane_xz},
    {TEX_EYE_LINEAR, GL_EYE_LINEAR, nullptr, nullptr},  // eye planes left at their defaults
    {TEX_REFLECT, GL_SPHERE_MAP, nullptr, nullptr},
};

void varnSetTexParams(int flags) {
    flags &= TEX_PARAM_MASK;

    for (const FilterChoice &f : filter_choices) {
        if ((flags & f.set) != f.set) continue;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f.min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f.mag);
        break;
    }
    GLint wrap = flags & TEX_CLAMP ? (GLint)clamp_mode : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);

    for (const GenChoice &g : gen_choices) {
        if (!(flags & g.flag)) continue;
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, g.mode);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, g.mode);
        if (g.s_plane) {
            glTexGenfv(GL_S, GL_OBJECT_PLANE, g.s_plane);
            glTexGenfv(GL_T, GL_OBJECT_PLANE, g.t_plane);
        }
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        glDisable(GL_TEXTURE_GEN_Q);
        return;
    }
    varnTexGenOff();
}

void varnTexGenOff() {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_Q);
}

// Enables 2D texturing on the active unit, binds tex and applies its parameters.
static void bind_on_active_unit(const Texture *tex, int flags) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex->id);
    varnSetTexParams(flags | tex->flags);
}

static void load_texture_matrix(float s, float t, float r) {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(s, t, r);
    glMatrixMode(GL_MODELVIEW);
}

static void combine_source(GLenum source, GLenum operand, GLint value, GLint op) {
    glTexEnvi(GL_TEXTURE_ENV, source, value);
    glTexEnvi(GL_TEXTURE_ENV, operand, op);
}

void varnBindTexture(const Texture *tex, int flags) {
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(GL_TEXTURE_1D);
    bind_on_active_unit(tex, flags);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, colour_white);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour_white);
    load_texture_matrix(tex->scale_s, tex->scale_t, tex->scale_r);
}

void varnBindCrossfade(const Texture *tex, int flags) {
    // Unit 0: texture times primary colour; alpha from the texture.
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(GL_TEXTURE_1D);
    bind_on_active_unit(tex, flags);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour_white);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
    combine_source(GL_SOURCE0_RGB_ARB, GL_OPERAND0_RGB_ARB, GL_TEXTURE, GL_SRC_COLOR);
    combine_source(GL_SOURCE1_RGB_ARB, GL_OPERAND1_RGB_ARB, GL_PRIMARY_COLOR_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE);
    combine_source(GL_SOURCE0_ALPHA_ARB, GL_OPERAND0_ALPHA_ARB, GL_TEXTURE, GL_SRC_ALPHA);
    combine_source(GL_SOURCE1_ALPHA_ARB, GL_OPERAND1_ALPHA_ARB, GL_PRIMARY_COLOR_ARB, GL_SRC_ALPHA);
    load_texture_matrix(1, 1, 1);

    // Unit 1: previous * a + texture * (1 - a), a = primary alpha, for colour and alpha.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_1D);
    bind_on_active_unit(tex, flags);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour_white);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_INTERPOLATE_ARB);
    combine_source(GL_SOURCE0_RGB_ARB, GL_OPERAND0_RGB_ARB, GL_PREVIOUS_ARB, GL_SRC_COLOR);
    combine_source(GL_SOURCE1_RGB_ARB, GL_OPERAND1_RGB_ARB, GL_TEXTURE, GL_SRC_COLOR);
    combine_source(GL_SOURCE2_RGB_ARB, GL_OPERAND2_RGB_ARB, GL_PRIMARY_COLOR_ARB, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_INTERPOLATE_ARB);
    combine_source(GL_SOURCE0_ALPHA_ARB, GL_OPERAND0_ALPHA_ARB, GL_PREVIOUS_ARB, GL_SRC_ALPHA);
    combine_source(GL_SOURCE1_ALPHA_ARB, GL_OPERAND1_ALPHA_ARB, GL_TEXTURE, GL_SRC_ALPHA);
    combine_source(GL_SOURCE2_ALPHA_ARB, GL_OPERAND2_ALPHA_ARB, GL_PRIMARY_COLOR_ARB, GL_SRC_ALPHA);
    load_texture_matrix(1, 1, 1);

    glActiveTextureARB(GL_TEXTURE0_ARB);
}

void varnBindTwoTextures(const Texture *a, int flags_a, const Texture *b, int flags_b, int mode) {
    // Unit 0: a times the primary colour (the alpha function is left as it is).
    glActiveTextureARB(GL_TEXTURE0_ARB);
    bind_on_active_unit(a, flags_a);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour_white);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
    combine_source(GL_SOURCE0_RGB_ARB, GL_OPERAND0_RGB_ARB, GL_TEXTURE, GL_SRC_COLOR);
    combine_source(GL_SOURCE1_RGB_ARB, GL_OPERAND1_RGB_ARB, GL_PRIMARY_COLOR_ARB, GL_SRC_COLOR);
    combine_source(GL_SOURCE1_ALPHA_ARB, GL_OPERAND1_ALPHA_ARB, GL_PRIMARY_COLOR_ARB, GL_SRC_ALPHA);

    // Unit 1: b added, multiplied, or passed over (REPLACE of the previous result).
    glActiveTextureARB(GL_TEXTURE1_ARB);
    bind_on_active_unit(b, flags_b);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour_white);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    GLint function = mode & RF_ADD ? GL_ADD : mode & RF_MULTIPLY ? GL_MODULATE : GL_REPLACE;
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, function);
    combine_source(GL_SOURCE0_RGB_ARB, GL_OPERAND0_RGB_ARB, GL_PREVIOUS_ARB, GL_SRC_COLOR);
    combine_source(GL_SOURCE1_RGB_ARB, GL_OPERAND1_RGB_ARB, GL_TEXTURE, GL_SRC_COLOR);

    glActiveTextureARB(GL_TEXTURE0_ARB);
    load_texture_matrix(a->scale_s, a->scale_t, a->scale_r);
}
