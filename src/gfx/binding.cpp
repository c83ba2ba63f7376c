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

// One argument of a texture-environment combiner: which source it reads and
// with which operand.
struct CombineArg {
    GLenum source_name, operand_name;
    GLint source, operand;
};

// The combiners of the two-unit modes, one table per unit.
// Crossfade, unit 0: texture times primary colour; alpha from the texture.
static const CombineArg crossfade_unit0[] = {
    {GL_SOURCE0_RGB_ARB, GL_OPERAND0_RGB_ARB, GL_TEXTURE, GL_SRC_COLOR},
    {GL_SOURCE1_RGB_ARB, GL_OPERAND1_RGB_ARB, GL_PRIMARY_COLOR_ARB, GL_SRC_COLOR},
    {GL_SOURCE0_ALPHA_ARB, GL_OPERAND0_ALPHA_ARB, GL_TEXTURE, GL_SRC_ALPHA},
    {GL_SOURCE1_ALPHA_ARB, GL_OPERAND1_ALPHA_ARB, GL_PRIMARY_COLOR_ARB, GL_SRC_ALPHA},
};
// Crossfade, unit 1: previous * a + texture * (1 - a), a = primary alpha, for
// colour and alpha.
static const CombineArg crossfade_unit1[] = {
    {GL_SOURCE0_RGB_ARB, GL_OPERAND0_RGB_ARB, GL_PREVIOUS_ARB, GL_SRC_COLOR},
    {GL_SOURCE1_RGB_ARB, GL_OPERAND1_RGB_ARB, GL_TEXTURE, GL_SRC_COLOR},
    {GL_SOURCE2_RGB_ARB, GL_OPERAND2_RGB_ARB, GL_PRIMARY_COLOR_ARB, GL_SRC_ALPHA},
    {GL_SOURCE0_ALPHA_ARB, GL_OPERAND0_ALPHA_ARB, GL_PREVIOUS_ARB, GL_SRC_ALPHA},
    {GL_SOURCE1_ALPHA_ARB, GL_OPERAND1_ALPHA_ARB, GL_TEXTURE, GL_SRC_ALPHA},
    {GL_SOURCE2_ALPHA_ARB, GL_OPERAND2_ALPHA_ARB, GL_PRIMARY_COLOR_ARB, GL_SRC_ALPHA},
};
// Two textures, unit 0: a times the primary colour (source 0 alpha is left as it is).
static const CombineArg two_textures_unit0[] = {
    {GL_SOURCE0_RGB_ARB, GL_OPERAND0_RGB_ARB, GL_TEXTURE, GL_SRC_COLOR},
    {GL_SOURCE1_RGB_ARB, GL_OPERAND1_RGB_ARB, GL_PRIMARY_COLOR_ARB, GL_SRC_COLOR},
    {GL_SOURCE1_ALPHA_ARB, GL_OPERAND1_ALPHA_ARB, GL_PRIMARY_COLOR_ARB, GL_SRC_ALPHA},
};
// Two textures, unit 1: the previous result and b, combined by the mode's function.
static const CombineArg two_textures_unit1[] = {
    {GL_SOURCE0_RGB_ARB, GL_OPERAND0_RGB_ARB, GL_PREVIOUS_ARB, GL_SRC_COLOR},
    {GL_SOURCE1_RGB_ARB, GL_OPERAND1_RGB_ARB, GL_TEXTURE, GL_SRC_COLOR},
};

// The combiner of the active unit: environment colour white, mode COMBINE,
// the RGB function, the alpha function unless it is 0 (left as it is), then
// the arguments.
template <int N>
static void set_combiner(GLint rgb_function, GLint alpha_function, const CombineArg (&args)[N]) {
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour_white);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, rgb_function);
    if (alpha_function) glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, alpha_function);
    for (const CombineArg &a : args) {
        glTexEnvi(GL_TEXTURE_ENV, a.source_name, a.source);
        glTexEnvi(GL_TEXTURE_ENV, a.operand_name, a.operand);
    }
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
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(GL_TEXTURE_1D);
    bind_on_active_unit(tex, flags);
    set_combiner(GL_MODULATE, GL_REPLACE, crossfade_unit0);
    load_texture_matrix(1, 1, 1);

    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_1D);
    bind_on_active_unit(tex, flags);
    set_combiner(GL_INTERPOLATE_ARB, GL_INTERPOLATE_ARB, crossfade_unit1);
    load_texture_matrix(1, 1, 1);

    glActiveTextureARB(GL_TEXTURE0_ARB);
}

void varnBindTwoTextures(const Texture *a, int flags_a, const Texture *b, int flags_b, int mode) {
    glActiveTextureARB(GL_TEXTURE0_ARB);
    bind_on_active_unit(a, flags_a);
    set_combiner(GL_MODULATE, 0, two_textures_unit0);  // the alpha function is left as it is

    // b added, multiplied, or passed over (REPLACE of the previous result).
    glActiveTextureARB(GL_TEXTURE1_ARB);
    bind_on_active_unit(b, flags_b);
    GLint function = mode & RF_ADD ? GL_ADD : mode & RF_MULTIPLY ? GL_MODULATE : GL_REPLACE;
    set_combiner(function, 0, two_textures_unit1);

    glActiveTextureARB(GL_TEXTURE0_ARB);
    load_texture_matrix(a->scale_s, a->scale_t, a->scale_r);
}
