// Scene helpers: pulses, the colour layer, film grain and the warp callbacks.
#include "show/scenes/scene_helpers.h"

#include <cmath>
#include <type_traits>

#include "core/random.h"
#include "gfx/binding.h"
#include "gfx/effects.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "platform/letterbox.h"
#include "show/assets.h"

// Supplies the scenes with time-driven pulse values and two full-screen quads, a flat colour and
// the grain. The grain has two routes that must agree: draw_film_grain_at draws the quad under
// film_grain_state, while film_grain_layer gives the same mapping as coefficients for the
// timeline's folded pass. After a folded pass the timeline calls film_grain_state itself, so both
// routes end with that state set.
int scene_steady = 0;

// The cosine's period is 1/8 pattern: t = 0 gives 0, t = 1/16 gives 1, t = 1/8 gives 0 again.
float steady_pulse(float t) { return 0.5f - 0.5f * std::cos(16 * VARN_PI_F * t); }

// The floor matters below zero: t = -0.25 gives -1, where the cast alone would give 0.
int half_pattern_index(float t) {
    return static_cast<int>(std::floor(2 * t));
}

float half_pattern_pulse(float t, float rate) {
    // 64 is the routine's own factor: rate 0.1 falls in 1.25 beats.
    float phase = 2 * t - std::floor(2 * t);
    // With rate 0.1 and t = 0.54 the phase is 0.08, giving 1 - 0.08 * 6.4 = 0.488.
    return varnClamp01(1 - phase * rate * 64);
}

// The clamp comes before scale, so results can exceed 1: t = 0.3, scale 2, rate 4, decay 2 gives
// 0.6 * 2 = 1.2. A rate of 0 would divide by zero.
float periodic_pulse(float t, float scale, float rate, float decay) {
    return varnClamp01(1 - rate * std::fmod(t, 1 / rate) * decay) * scale;
}

float triangle_wave(float f) {
    return f <= 0.5f ? 2 * f : 2 - 2 * f;
}

void fill_screen_color(const float *rgba, int flags) {
    varnPushState();
    varnBegin2D(flags);
    glColor4fv(rgba);
    float z = clip_near + 0.001f;
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, z);
    glVertex3f(1, -1, z);
    glVertex3f(1, 1, z);
    glVertex3f(-1, 1, z);
    glEnd();
    varnPopState();
}

FilmGrain film_grain_offsets() {
    FilmGrain g;
    // Separate statements fix the draw order, so restoring random_seed, as draw_cut_fade does,
    // repeats the same pair.
    g.a = varnRandomFloat();
    g.b = varnRandomFloat();
    return g;
}

// One texel per screen pixel of the letterbox; the grain is square, so its
// width serves both axes.
static float grain_scale_x() {
    return varnLetterboxRect(screen_width, screen_height).width / static_cast<float>(tex_grain->width);
}
static float grain_scale_y() {
    return varnLetterboxRect(screen_width, screen_height).height / static_cast<float>(tex_grain->width);
}

void film_grain_state() {
    varnOrtho(0);
    varnBindTexture(tex_grain, 0);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(grain_scale_x(), grain_scale_y(), 1);
    // Later matrix calls would otherwise edit the texture matrix, which keeps the grain's scale.
    glMatrixMode(GL_MODELVIEW);
    varnSetRenderFlags(RF_ALPHA | RF_NO_DEPTH | RF_NO_CULL);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glColor4f(1, 1, 1, 1);
}

void draw_film_grain_at(const FilmGrain *g) {
    film_grain_state();
    float a = g->a, b = g->b;
    float z = clip_near + 0.001f;
    glBegin(GL_QUADS);
    glTexCoord2f(a, b + 1);
    glVertex3f(-1, -1, z);
    glTexCoord2f(a + 1, b + 1);
    glVertex3f(1, -1, z);
    glTexCoord2f(a + 1, b);
    glVertex3f(1, 1, z);
    glTexCoord2f(a, b);
    glVertex3f(-1, 1, z);
    glEnd();
}

void draw_film_grain() {
    FilmGrain g = film_grain_offsets();
    draw_film_grain_at(&g);
}

void film_grain_layer(const FilmGrain *g, ScreenLayer *layer) {
    // The quad's coordinates run (a + x, b + 1 - y) over the letterbox, then
    // the texture matrix scales them.
    float kx = grain_scale_x(), ky = grain_scale_y();
    layer->tex = tex_grain;
    layer->flags = RF_ALPHA | RF_NO_DEPTH | RF_NO_CULL;
    for (float &c : layer->colour) c = 1;
    layer->s[0] = kx * g->a;
    layer->s[1] = kx;
    layer->s[2] = 0;
    // At y = 1 this and t[2] sum to ky * b, the quad's top edge.
    layer->t[0] = ky * (g->b + 1);
    layer->t[1] = 0;
    layer->t[2] = -ky;
}

// Both callbacks are handed to varnWarpGrid.
static_assert(std::is_same<decltype(&warp_wobble), warp_fn>::value, "warp_wobble is a warp_fn");
static_assert(std::is_same<decltype(&warp_wobble_drift), warp_fn>::value, "warp_wobble_drift is a warp_fn");

Vec3 *warp_wobble(Vec3 *out, float t, const Vec3 *vertex, const Vec3 *zero, float amplitude,
                  float extra) {
    (void)zero;
    (void)amplitude;
    // Copied before out is written, so out may alias vertex.
    float x = vertex->x, y = vertex->y;
    // For x in 0..1 and extra 1, u stays within 0.06..0.94.
    out->x = 0.8f * x + 0.1f +
             0.04f * extra * std::sin(2 * std::sin(4.1982f * t - 8.182f * x) + 8.172f * y + 3.929f * t);
    out->y = 0.8f * y + 0.1f +
             0.04f * extra * std::sin(3 * std::sin(3.8129f * t - 5.812f * y) + 9.071f * x + 5.381f * t);
    out->z = vertex->z;
    return out;
}

Vec3 *warp_wobble_drift(Vec3 *out, float t, const Vec3 *vertex, const Vec3 *zero, float amplitude,
                        float extra) {
    warp_wobble(out, t, vertex, zero, amplitude, extra);
    // The drift is unbounded: t = 4 adds 2 to u, so it leaves 0..1.
    out->x += 0.5f * t;
    return out;
}
