// Scene helpers: the small pieces every scene shares.
//
// Beat-locked pulses (t in patterns: 16t counts beats, 2t half patterns), the
// full-screen colour layer the scenes use as background, the film grain the
// timeline lays over the finished frame, and the two texture-warp callbacks
// of the warped-grid pass (varnWarpGrid). Everything is a pure function of
// its arguments except draw_film_grain, which takes exactly two numbers of
// the shared random sequence per call, so anything drawn after it in the
// same frame sees a shifted sequence.
#pragma once

#include "core/vecmath.h"

struct ScreenLayer;

// 1 while a scene draws its steady form (the reduced-flashing show, set by
// the timeline from the plan): no strobes, flickers or sawtooth chops; what
// pulses does so smoothly, at most once every two beats.
extern int scene_steady;
// The steady form's pulse: 0 to 1 and back, smoothly, every two beats.
float steady_pulse(float t);

// floor(2t) as an int: the half pattern (8 beats) t falls in.
int half_pattern_index(float t);
// 1 at every half-pattern boundary, falling linearly to 0 after 1/(64 rate)
// half patterns: 1 - (2t - floor(2t)) * rate * 64, clamped to 0..1. Negative
// t still uses a phase in 0..1; rate 0 gives a constant 1.
float half_pattern_pulse(float t, float rate);
// The same shape on a period of 1/rate patterns, falling to 0 after 1/decay
// of the period, times scale: 1 - rate * fmod(t, 1/rate) * decay, clamped,
// times scale. C fmod keeps the sign of t, so every negative t gives scale.
float periodic_pulse(float t, float scale, float rate, float decay);

// The triangle wave of a phase f in 0..1: 2f up to f = 0.5, 2 - 2f after
// (0 at the beat, 1 half-way, 0 at the next). The text scenes scale their
// dots by half of it.
float triangle_wave(float f);

// A full-screen quad in colour rgba (red, green, blue, alpha) under the
// render flags, drawn between varnPushState and varnPopState. With
// RF_RT_VIEWPORT alone (no blending) it replaces the picture: the scenes'
// background right after varnResetState.
void fill_screen_color(const float *rgba, int flags);

// The grain texture blended over the letterbox at a random offset, one
// texel per screen pixel. Draws a, then b, from varnRandomFloat.
void draw_film_grain();
// The same in steps: the offset (a, then b, from varnRandomFloat), the grain
// pass at that offset, and the GL state the pass leaves (letterbox ortho, the
// grain bound with its texture scale, alpha blending, white), which
// film_grain_state sets without drawing.
struct FilmGrain {
    float a, b;
};
FilmGrain film_grain_offsets();
void draw_film_grain_at(const FilmGrain *g);
void film_grain_state();
// The grain pass at that offset as a screen layer, for folding it into the
// pass before it (varnDrawChainFolded).
void film_grain_layer(const FilmGrain *g, ScreenLayer *layer);

// Warp callbacks of the 16 x 9 frame grid (varnWarpGrid): vertex (x, y, z)
// with x, y in 0..1 becomes the texture coordinate
//   u = 0.8x + 0.1 + 0.04 amp sin(2 sin(4.1982t - 8.182x) + 8.172y + 3.929t)
//   v = 0.8y + 0.1 + 0.04 amp sin(3 sin(3.8129t - 5.812y) + 9.071x + 5.381t)
//   w = z
// where amp is the pass's `extra` value; `zero` and `amplitude` are unused.
Vec3 *warp_wobble(Vec3 *out, float t, const Vec3 *vertex, const Vec3 *zero, float amplitude,
                  float extra);
// As warp_wobble, with 0.5t added to u: the texture also drifts sideways by
// half its width per pattern.
Vec3 *warp_wobble_drift(Vec3 *out, float t, const Vec3 *vertex, const Vec3 *zero, float amplitude,
                        float extra);
