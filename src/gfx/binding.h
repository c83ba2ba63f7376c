// Texture binders: the only way textured draws make a Texture current.
//
// The caller's flag word is OR-ed with the texture's own creation flags and
// masked with TEX_PARAM_MASK (render flags in the same word are ignored), so a
// texture made without mipmaps is never sampled with mipmap filtering.
// After every binder the active texture unit is unit 0 and the matrix mode is
// modelview. Nothing is restored: after a two-unit binder, unit 1 stays
// enabled until the next varnBindTexture switches it off.
#pragma once

#include "gfx/render_state.h"
#include "gfx/texture.h"

// The texture-flag bits varnSetTexParams reads: all but TEX_INVERT, which only
// creation knows.
enum {
    TEX_PARAM_MASK = TEX_NEAREST | TEX_CLAMP | TEX_SPHERE_MAP | TEX_EYE_LINEAR | TEX_GEN_YZ | TEX_NO_MIPMAP |
                     TEX_GEN_XZ | TEX_GEN_XY | TEX_GEN_DIAG | TEX_TRILINEAR | TEX_REFLECT
};
static_assert(TEX_PARAM_MASK == 0xc58003f, "the texture flags the binders read");

// Render and texture flags travel in one word: no bit may mean both.
static_assert(varnFlagsDisjoint({RF_ALL_FLAGS, TEX_ALL_FLAGS}), "a render flag and a texture flag share a bit");

// Filtering, wrapping and coordinate generation for the texture bound on the
// active unit (first matching generation flag wins).
void varnSetTexParams(int flags);
// Texture-coordinate generation off for S, T, R and Q on the active unit.
void varnTexGenOff();
// tex on unit 0 with MODULATE, unit 1 off; texture matrix = the texture's scale.
void varnBindTexture(const Texture *tex, int flags);
// tex on both units, unit 0 modulated by the primary colour and unit 1 mixed
// in by (1 - primary alpha); both texture matrices identity.
void varnBindCrossfade(const Texture *tex, int flags);
// a on unit 0 modulated by the primary colour; b on unit 1 added (RF_ADD),
// multiplied (RF_MULTIPLY) or ignored (neither) per the mode word.
void varnBindTwoTextures(const Texture *a, int flags_a, const Texture *b, int flags_b, int mode);
