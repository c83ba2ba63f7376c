// Render state: the vocabulary every scene and effect starts from.
//
// Owns the render flags RF_* (bits disjoint from the texture flags TEX_*, so
// one word carries both; the selector keeps only RF_SELECTOR_MASK, the
// projections test RF_RT_VIEWPORT alone), the per-frame planes and counters
// below, and the two shared colours.
//
// Per-frame cycle: varnResetState zeroes clip_near/clip_far, the projection
// shift and the up vector; the first varnOrtho (0.1 / 10) or varnCamera (from
// the eye-target distance) fixes the planes for the rest of the frame;
// varnBegin2D sets -1 / 1. The counters are zeroed once per frame, before it
// is drawn (varnResetCounts), not by the resets within it: the glow's reset
// near the end of a frame leaves them counting the whole frame. Every routine
// assumes the show's GL context is current (main thread only).
//
// Viewports: the letterbox, varnLetterboxRect(screen_width, screen_height)
// (the largest centred 16:9 area; for 4:3 frames the full width and the
// middle three quarters of the height), unless the flags carry
// RF_RT_VIEWPORT, which selects the render-target region (0, 0, rt_width,
// rt_height) at the lower left.
//
// Where it is: render_state.cpp holds the globals, the reset and clear,
// push/pop, the selector, the 2D and full-screen layer helpers, fog and light;
// projection.cpp the viewports, projections and the camera.
#pragma once

#include "core/flags.h"
#include "core/vecmath.h"

enum {
    RF_NO_CULL = 0x40,           // face culling off
    RF_CULL_FRONT = 0x80,        // cull front faces instead of back faces
    RF_NO_DEPTH = 0x100,         // depth test and depth writes off
    RF_NO_DEPTH_WRITE = 0x200,   // depth test on, writes off
    RF_ADD = 0x400,              // blend (ONE, ONE)
    RF_INV_MULTIPLY = 0x800,     // blend (ZERO, ONE_MINUS_SRC_COLOR)
    RF_MULTIPLY = 0x1000,        // blend (ZERO, SRC_COLOR)
    RF_ALPHA = 0x2000,           // blend (SRC_ALPHA, ONE_MINUS_SRC_ALPHA), alpha test GREATER 0
    RF_RT_VIEWPORT = 0x4000,     // projections use the render-target viewport
    RF_FLAT = 0x8000,            // flat shading (also read by the mesh builder)
    RF_SCREEN = 0x40000,         // blend (ONE, ONE_MINUS_SRC_COLOR)
    RF_STENCIL_INVERT = 0x200000 // stencil test on, invert where the depth test passes
};

// Every render flag.
constexpr int render_flag_bits[] = {RF_NO_CULL,     RF_CULL_FRONT,   RF_NO_DEPTH, RF_NO_DEPTH_WRITE,
                                    RF_ADD,         RF_INV_MULTIPLY, RF_MULTIPLY, RF_ALPHA,
                                    RF_RT_VIEWPORT, RF_FLAT,         RF_SCREEN,   RF_STENCIL_INVERT};
enum { RF_ALL_FLAGS = varnFlagUnion(render_flag_bits) };
static_assert(varnFlagsDisjoint(render_flag_bits), "two render flags share a bit");

// The bits varnSetRenderFlags looks at: all but RF_RT_VIEWPORT, which only the
// projections read.
enum { RF_SELECTOR_MASK = RF_ALL_FLAGS & ~RF_RT_VIEWPORT };
static_assert(RF_SELECTOR_MASK == 0x24bfc0, "the render flags the selector reads");

// A camera position with its vertical field of view in degrees (0 selects 90).
struct CameraEye {
    float x, y, z;
    float fov;
};

extern float clip_near, clip_far;        // planes of the next projection; 0 = unset
extern float proj_shift_x, proj_shift_y; // projection translation before the perspective
extern float camera_up[3];               // up vector of varnCamera, reset to (0, 1, 0)
extern int poly_count, vertex_count;     // submitted this frame, for the statistics overlay
extern int show_clear_count;             // frame clears since the show started running
// The statistics overlay's two line counters, reset with the frame.
extern int stats_line_count, message_line_count;
// 0: draws reach the whole framebuffer. Otherwise every reset leaves the
// scissor test on, around the lower left draw_scissor x draw_scissor pixels:
// the same states drawn at a fraction of their cost (the warm-up's frames).
extern int draw_scissor;

// (0, 0, 0, 1) and (1, 1, 1, 1). Passing this very colour_black array to
// varnClearFrame / varnResetState means "clear only, no colour wash".
extern const float colour_black[4];
extern const float colour_white[4];

// Full GL state reset; then varnClearFrame(rgba) unless rgba is null; then the
// per-pass resets (projection shift, up vector, planes, the overlay's lines).
void varnResetState(const float *rgba);
// Zeroes poly_count and vertex_count: a frame starts.
void varnResetCounts();
// Clears the letterbox (the whole window for the show's first eight clears);
// unless rgba is colour_black, adds a full-screen quad of that colour.
void varnClearFrame(const float *rgba);

// Sets the viewport the flags choose: render target or letterbox.
void varnSetViewport(int flags);
// The matrices of every projection set-up, without the viewport: identity
// texture matrix (active unit), projection = glOrtho(left ... far), identity
// modelview left current.
void varnLoadOrtho(double left, double right, double bottom, double top, double near_plane,
                   double far_plane);
// Viewport, then varnLoadOrtho(-1, 1, -1, 1, -near, -far).
void varnOrtho(int flags);
// Viewport, identity texture and projection, shift, gluPerspective(fov, 1.6,
// near, far), identity modelview (current).
void varnPerspective(float fov_deg, int flags);
// Perspective plus gluLookAt(eye, target, camera_up); the first camera after a
// reset fixes clip_near / clip_far from the eye-target distance.
void varnCamera(const CameraEye *eye, const Vec3 *target, int flags);

// Saves every attribute group but line, transform, colour buffer, evaluators
// and scissor, then the active unit's texture matrix and the modelview matrix.
// The projection matrix is not saved. Modelview is left current.
void varnPushState();
void varnPopState();

// The selector: culling, depth, blending (first match), shading, stencil.
void varnSetRenderFlags(int flags);
// The blending part of the selector: the first of RF_ADD, RF_INV_MULTIPLY,
// RF_MULTIPLY, RF_ALPHA, RF_SCREEN in flags turns blending on with its
// function and sets the depth function to LEQUAL; none turns blending off
// (the depth function is left alone). Returns the flag that matched, or 0.
int varnSetBlendByFlags(int flags);
// Lighting, fog, depth test, culling and texture-coordinate generation off:
// the state of a plain textured layer pass.
void varnPlainLayerState();
// The full-screen layer quad: corners counter-clockwise from (-1, -1) with
// texture coordinates (s0, t0), (s1, t0), (s1, t1), (s0, t1), at depth
// clip_near + 0.001.
void varnFullscreenQuad(float s0, float t0, float s1, float t1);
// State for a full-screen 2D layer: only the blend choice of the flags
// survives; planes -1 / 1; ends with varnOrtho(flags).
void varnBegin2D(int flags);

// Linear fog from start to end in the given colour.
void varnFog(const float *rgba, float start, float end);
// Light 0 at pos (positional, through the current modelview), colour rgba,
// linear attenuation 1/range, and the matching front-and-back material.
void varnLight(const Vec3 *pos, const float *rgba, float range);
