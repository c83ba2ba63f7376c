// Raster painting for the picture generator: float RGB images, anti-aliased
// shapes given as signed distance functions, blurs, noise and the seeded
// random generator.
//
// Invariants callers rely on:
// - An Image holds w*h RGB triples of floats, rows top to bottom; values are
//   nominally 0..1 and are clamped only when the picture is written.
// - Shapes are painted in "view" coordinates set by view_set: a picture that
//   the show stretches (most are shown at 4:3 on a square texture) is painted
//   in the proportions it is shown at, and lands squeezed in the texture.
// - Everything is deterministic: no clocks, no locale, no global random state
//   other than the explicit Rng records.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct Rgb {
    float r, g, b;
};

struct Image {
    int w = 0, h = 0;
    std::vector<float> px; // r, g, b per pixel, rows top to bottom
};

enum BlendMode { BLEND_OVER, BLEND_ADD, BLEND_MULTIPLY, BLEND_SCREEN, BLEND_MAX };

// ---- colours -------------------------------------------------------------
Rgb rgb_hex(uint32_t hex);
Rgb rgb_mix(Rgb a, Rgb b, float t);
Rgb rgb_scale(Rgb a, float k);
Rgb rgb_add(Rgb a, Rgb b);
Rgb rgb_hsv(float hue, float sat, float val); // hue in turns (0..1 wraps)

// ---- images --------------------------------------------------------------
Image image_new(int w, int h, Rgb fill);
Rgb image_get(const Image &img, int x, int y);
void image_set(Image &img, int x, int y, Rgb c);
void image_blend(Image &img, int x, int y, Rgb c, float a, BlendMode mode);
Rgb image_sample(const Image &img, float x, float y, bool wrap); // bilinear, pixel units
// Composites src (same size) onto dst with the given mode and strength.
void image_composite(Image &dst, const Image &src, float k, BlendMode mode);
// Box-filter reduction by an integer factor (supersampled painting).
Image image_shrink(const Image &img, int factor);
// Bilinear resize to any size.
Image image_resize(const Image &img, int w, int h);
// Gaussian-like blur (three box passes) of the given radius in pixels;
// wrap makes it seamless for tiling textures, otherwise outside is black.
void image_blur(Image &img, float radius, bool wrap);
// Multiplies by a radial falloff that leaves the centre alone and takes the
// borders to black: photographic vignetting, and black edges for the
// pictures the show draws with clamped, additive edges.
void image_vignette(Image &img, float strength, float power);
// Reframes the picture as a camera would: turned by angle (radians) and
// magnified by zoom about the centre shifted by (dx, dy), all in view
// units of the current view; edges repeat the border pixels.
void image_reframe(Image &img, float angle, float zoom, float dx, float dy);
// Forces a frame of `width` pixels to black.
void image_black_border(Image &img, int width);
// Replaces every pixel by its grey level (alpha pictures carry alpha in it).
void image_to_grey(Image &img);
void image_clamp(Image &img);
// Adds zero-mean grain of the given amplitude.
void image_grain(Image &img, uint64_t seed, float amount);

// ---- view: the coordinates shapes are painted in --------------------------
// The view spans (0, 0) to (vw, vh) across the whole image; one view unit is
// w/vw pixels across and h/vh pixels down.
struct View {
    float kx = 1, ky = 1; // view units per pixel
    float aa = 1;         // width of the anti-aliasing edge in view units
};
extern thread_local View view; // per painting thread
void view_set(const Image &img, float vw, float vh);

// ---- shapes ----------------------------------------------------------------
// A signed distance in view units, negative inside.
using Sdf = std::function<float(float, float)>;

// Paints the shape inside the view rectangle (x0, y0)-(x1, y1) with
// anti-aliased coverage times alpha. soft widens the edge (in view units).
void paint_sdf(Image &img, float x0, float y0, float x1, float y1, const Sdf &sdf, Rgb c,
               float alpha, BlendMode mode, float soft = 0);
// Fills every pixel whose view coordinate a callback colours; the callback
// returns the colour and writes the blending weight.
void paint_field(Image &img, const std::function<Rgb(float, float, float &)> &fn, BlendMode mode);

float sd_circle(float x, float y, float cx, float cy, float r);
float sd_ellipse(float x, float y, float cx, float cy, float rx, float ry); // approximate
float sd_box(float x, float y, float cx, float cy, float hw, float hh, float round);
float sd_segment(float x, float y, float ax, float ay, float bx, float by, float r);
float sd_polygon(float x, float y, const float *xy, int n); // n corners, any winding

void fill_circle(Image &img, float cx, float cy, float r, Rgb c, float a, BlendMode m);
void fill_box(Image &img, float x0, float y0, float x1, float y1, Rgb c, float a, BlendMode m);
void draw_line(Image &img, float ax, float ay, float bx, float by, float width, Rgb c, float a,
               BlendMode m);
void fill_polygon(Image &img, const std::vector<float> &xy, Rgb c, float a, BlendMode m);
// Soft radial glow: c * a * falloff(d / r) added (or blended) around a point.
void glow_spot(Image &img, float cx, float cy, float r, Rgb c, float a, BlendMode m);
// Vertical gradient over the whole image (view y from 0 to vh).
void fill_vertical_gradient(Image &img, const Rgb *stops, const float *at, int n);

// ---- random numbers and noise ---------------------------------------------
struct Rng {
    uint64_t s;
};
Rng rng_seeded(const char *text, uint64_t salt);
uint32_t rng_u32(Rng &r);
float rng_float(Rng &r);                 // [0, 1)
float rng_range(Rng &r, float a, float b); // [a, b)
int rng_int(Rng &r, int n);              // 0..n-1

// Smooth value noise in 0..1; the periodic form repeats every `period`
// units on both axes (for tiling textures).
// A random value in 0..1 for each integer lattice point.
float hash2(int x, int y, uint32_t seed);
float noise2(float x, float y, uint32_t seed);
float noise2_periodic(float x, float y, int period, uint32_t seed);
float fbm2(float x, float y, int octaves, uint32_t seed);
float fbm2_periodic(float x, float y, int period, int octaves, uint32_t seed);

float clamp01(float v);
float smoothstep(float e0, float e1, float v);
constexpr float PI = 3.14159265358979f;
