// Screen effects: glow chains, picture layers and the warped grid.
//
// Every effect draws screen-aligned quads under the orthographic set-up and
// wraps its work in varnPushState / varnPopState. The chain passes work in the
// render-target region (0, 0)-(rt_width, rt_height) of the back buffer, which
// they copy from with varnCaptureRegion; level i of a chain holds
// rt_width >> i by rt_height >> i captured pixels. After a chain pass that
// region holds the last level's picture: callers redraw the screen afterwards
// (normally with varnDrawChain).
//
// The flag words are render flags RF_* and texture flags TEX_* in one word.
//
// Shortcuts (effects_fast_path, on by default), for renderers that pay for
// every pixel of every pass: each chain step's eight taps (and the squaring
// of the first level) as one fragment-program pass; the composite with the
// layers over it as one such pass (varnDrawChainFolded); where the driver has
// no fragment programs, the composite's levels added in the texture combiner.
// The programs keep the framebuffer's eight-bit arithmetic (see
// gfx/fragment_program.h): the chain and the composite come out pixel for
// pixel as their passes draw them; a folded layer's texture coordinates are
// interpolated over the viewport instead of over its own taller quad, which
// now and then moves a channel by a step or two.
#pragma once

#include "core/vecmath.h"

struct Texture;
struct TextureChain;

// 1 (the default): the effects take their shortcuts, which keep the picture
// (see each routine); 0: every pass is drawn the straightforward way.
extern int effects_fast_path;

// Texture coordinate (s, t, r) of one grid vertex, written into out and
// returned. zero is (0, 0, 0); time, amplitude and extra are the caller's.
typedef Vec3 *(*warp_fn)(Vec3 *out, float time, const Vec3 *vertex, const Vec3 *zero,
                         float amplitude, float extra);

// Captures the frame into level 0, then fills levels 1..count-1 with halved
// copies, each the average of eight taps on a ring of `radius` destination
// texels. The first step is coloured by tint; square_first multiplies level 1
// by itself (keeps highlights, darkens the rest). The taps read texture
// coordinates from units 0..7 when folded, with those units' coordinate
// generation off for the pass.
void varnBlurChain(TextureChain *chain, int square_first, float radius, const float *tint);
// The same with a radial zoom blur: tap j magnifies the source about its
// centre by j * strength / 8 + 1.
void varnZoomChain(TextureChain *chain, int square_first, float strength, const float *tint);
// Resets and clears the frame, then adds every level of the chain full screen.
// The second argument has no effect. With effects_fast_path the levels are
// added in the texture combiner, as many per pass as the driver has units
// (one pass for eight levels on eight units); the picture is the same.
void varnDrawChain(const TextureChain *chain, float ignored, int flags);
// Passes of the composite for `count` levels on `units` texture units.
int varnChainCompositePasses(int count, int units);
// The most texture units the composite binds at once.
enum { CHAIN_COMPOSITE_UNITS_MAX = 8 };
// A layer over the whole viewport as one pass draws it: the texture with its
// flags (render flags, of which the blend choice counts, and texture flags),
// the fragment colour (clamped to 0..1 as GL clamps it), and the texture
// coordinates as an affine function of the position in the viewport (x, y
// from 0 at the lower left to 1 at the upper right), texture matrix included:
//   s = s[0] + s[1] x + s[2] y,   t = t[0] + t[1] x + t[2] y.
struct ScreenLayer {
    const Texture *tex;
    int flags;
    float colour[4];
    float s[3], t[3];
};
// The layer varnDrawPicture draws with the same arguments.
void varnPictureLayer(ScreenLayer *layer, const Texture *tex, float ds, float dt, float zoom, float sx,
                      float sy, float angle_deg, float level, int flags);
// varnDrawChain(chain, 1, flags) with the layers drawn over it, in order
// (each as one pass of it would draw it), as one fragment-program pass: the
// same picture, up to the rounding of the layers' texture coordinates.
// Returns 0 without drawing anything when it cannot: effects_fast_path off,
// no fragment programs, more than CHAIN_FOLD_LAYERS_MAX layers, a layer on
// another viewport or with mipmaps, levels of different scales; the caller
// then draws the passes. Binds textures on units up to count + levels - 1;
// the attribute stack puts back units 0..7, the others are left unbound.
int varnDrawChainFolded(const TextureChain *chain, int flags, const ScreenLayer *layers, int count);
// One coordinate set for the levels, one for each layer: eight sets in all.
enum { CHAIN_FOLD_LAYERS_MAX = 7 };
// Full-screen picture layer: the quad is 4/3 as tall as the viewport (the
// picture's upper and lower eighths lie outside), the picture upright; zoom,
// scale (sx, sy) and rotation about its centre, then shifted by (ds, dt) in
// texture space. Brightness level (alpha level with RF_ALPHA).
void varnDrawPicture(const Texture *tex, float ds, float dt, float zoom, float sx, float sy,
                     float angle_deg, float level, int flags);
// The same layer with the quad moved by (x, y * 4/3) on screen instead of a
// texture-space shift.
void varnDrawPictureAt(const Texture *tex, float x, float y, float zoom, float sx, float sy,
                       float angle_deg, float level, int flags);
// tex (texture coordinates 0..1, its own scale) laid over the whole viewport
// (render target with RF_RT_VIEWPORT, else the letterbox) at alpha `alpha`:
// frame x (1 - alpha) + tex x alpha.
void varnDrawFrameOver(const Texture *tex, float alpha, int flags);
// Draws tex through a cols x rows grid over the viewport (render target with
// RF_RT_VIEWPORT, else the letterbox) whose texture coordinates come from fn.
// Adds cols * rows * 2 to poly_count and cols * rows to vertex_count. The
// vertex and texture-coordinate client arrays are left enabled.
void varnWarpGrid(const Texture *tex, int cols, int rows, float time, warp_fn fn, float amplitude,
                  float extra, int flags);
// What varnWarpGrid adds to the counters, added without drawing.
void varnCountWarpGrid(int cols, int rows);
