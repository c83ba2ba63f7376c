// Pulse cloud scene and the credit portraits.
#include "show/scenes/pulse_cloud.h"

#include <cmath>

#include "core/arena.h"
#include "core/vecmath.h"
#include "geom/particles.h"
#include "gfx/effects.h"
#include "gfx/texture.h"
#include "platform/gl_api.h"
#include "show/assets.h"
#include "show/scenes/scene_helpers.h"
#include "sound/band_analysis.h"

int pulse_cloud_cull_subpixel = 1;
int pulse_cloud_sprites_drawn = 0;

// Particles are drawn at about a thousandth of the batch size; a runner's
// particle is scaled back by the same thousandth and four times up.
static const float base_size = 0.001f;
static const float runner_gain = 4.0f;
static const float batch_size = 0.65f;
static const float batch_focus = 0.1f;

// Pixel centres this close to a sprite's edge count as covered: far above the
// rasteriser's sub-pixel snapping and float rounding of the transform.
static const float edge_margin = 1.0f / 16;

// -----------------------------------------------------------------------------
// Decisions

PulseEnergy pulse_cloud_energy(float band0, float band1, float level) {
    float b0 = 0.5f * band0, b1 = 0.5f * band1;
    PulseEnergy e;
    e.energy = varnClamp01(0.66f * b0 * b0 * b0 + 0.33f * b1 * b1 * b1);
    e.level = level * e.energy;
    e.glow = 1 - (1 - e.level) * (1 - e.level);
    return e;
}

int pulse_cloud_runner(float t, int j) {
    int n = (int)(CLOUD_CAPACITY * fmod((t + 0.5 * j) * 0.125 * 0.3, 1));
    int particle = n - 1;
    if (particle < 1 || particle > CLOUD_CAPACITY - 1) return -1;
    return particle;
}

void pulse_cloud_sizes(float t, float *sizes) {
    // sin(phase + 0.075 i) by turning (cos, sin) 0.075 radians per particle:
    // within a few 1e-12 of the library sine over the whole table, at a
    // fraction of the cost.
    double phase = 8 * VARN_PI * t / 4, step_c = cos(0.3 / 4), step_s = sin(0.3 / 4);
    double c = cos(phase), s = sin(phase);
    for (int i = 0; i < CLOUD_CAPACITY; i++) {
        sizes[i] = base_size * (float)(1.2 + 0.5 * s);
        double next_c = c * step_c - s * step_s;
        s = s * step_c + c * step_s;
        c = next_c;
    }
    for (int j = 0; j < PULSE_RUNNERS; j++) {
        int particle = pulse_cloud_runner(t, j);
        if (particle >= 0) sizes[particle] = sizes[particle] / base_size * runner_gain;
    }
}

void pulse_cloud_camera(float t, CameraEye *eye, Vec3 *target) {
    double radius = 8 + 2 * sin(0.3 * VARN_PI * t);
    double orbit = 0.25 * 0.245 * VARN_PI * t + 1.5;
    eye->x = (float)(radius * sin(orbit));
    eye->y = (float)(0.375 * radius * sin(2 * 0.4 * VARN_PI * t) - 2.25);
    eye->z = (float)(radius * cos(orbit));
    eye->fov = 120;
    float k = 0.48f + 0.5f * half_pattern_pulse(t, 0.15f);
    varnVec3Set(target, eye->x * k, eye->y * k, eye->z * k);
}

const Texture *pulse_cloud_atlas(float t) {
    return (t >= 22.5f && t < 23.0f) ? tex_cface : tex_face;
}

CreditCard credit_card_at(float t) {
    CreditCard card = {-1, 0, 0};
    if (!(t > 10.5f && t < 14.5f)) return card;
    float c = t - 10.5f;
    float phase = fmodf(c, 1);
    float d = 2 * phase;
    if (d > 1) d = 2 - d;
    card.portrait = (int)c < CREDIT_PORTRAITS ? (int)c : CREDIT_PORTRAITS - 1;
    card.offset = 0.4f - 0.7f * phase;
    card.fade = varnClamp01(3 * d - 1.75f);
    return card;
}

const Texture *credit_portrait(int portrait) {
    const Texture *portraits[CREDIT_PORTRAITS] = {tex_cred_rowan, tex_cred_alder, tex_cred_birch,
                                                  tex_cred_hazel};
    return portraits[portrait];
}

// -----------------------------------------------------------------------------
// Sprite coverage

static void transform4(const float m[16], const float v[4], float out[4]) {
    for (int r = 0; r < 4; r++)
        out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
}

void sprite_screen_from(const float modelview[16], const float projection[16], const int viewport[4],
                        const Vec3 *eye, const Vec3 *target, SpriteScreen *screen) {
    for (int c = 0; c < 4; c++) transform4(projection, modelview + 4 * c, screen->clip + 4 * c);
    Vec3 axis_right, axis_up;
    varnBillboardAxes(modelview, &axis_right, &axis_up);
    const float r4[4] = {axis_right.x, axis_right.y, axis_right.z, 0};
    const float u4[4] = {axis_up.x, axis_up.y, axis_up.z, 0};
    float right[4], up[4];
    transform4(screen->clip, r4, right);
    transform4(screen->clip, u4, up);
    // The renderer's corners are (sn, cs), (cs, -sn), (-sn, -cs), (-cs, sn)
    // along (right, up), sn = size sin(-pi/4), cs = size cos(-pi/4): each
    // coordinate of a corner is within size cos(pi/4) (|right| + |up|) of the
    // centre's.
    const float corner = (float)cos(VARN_PI / 4);
    screen->reach[0] = corner * (fabsf(right[0]) + fabsf(up[0]));
    screen->reach[1] = corner * (fabsf(right[1]) + fabsf(up[1]));
    screen->reach[2] = corner * (fabsf(right[3]) + fabsf(up[3]));
    for (int k = 0; k < 4; k++) screen->viewport[k] = viewport[k];
    screen->eye = *eye;
    screen->view = varnParticleViewVector(eye, target);
}

void sprite_screen_read(const Vec3 *eye, const Vec3 *target, SpriteScreen *screen) {
    float modelview[16], projection[16];
    int viewport[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    sprite_screen_from(modelview, projection, viewport, eye, target, screen);
}

// Is there an integer i in [first, last] with lo <= i + 0.5 <= hi?
static int pixel_centre_between(float lo, float hi, int first, int last) {
    float from = ceilf(lo - edge_margin - 0.5f), to = floorf(hi + edge_margin - 0.5f);
    if (from < first) from = (float)first;
    if (to > last) to = (float)last;
    return from <= to;
}

// 1 when the renderer keeps the sprite at p by its depth key (above 0).
static int sprite_in_front(const SpriteScreen *screen, const float p[3]) {
    const Vec3 &e = screen->eye, &v = screen->view;
    return v.x * (p[0] - e.x) + v.y * (p[1] - e.y) + v.z * (p[2] - e.z) > 0;
}

// sprite_covers_pixel for a sprite the renderer keeps (in front, not too small).
static int kept_sprite_covers_pixel(const SpriteScreen *screen, const float p[3], float size) {
    // Centre in clip space; a corner lies within size * reach of it in x, y, w.
    const float *m = screen->clip;
    float cx = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    float cy = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    float cw = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
    float rx = size * screen->reach[0], ry = size * screen->reach[1], rw = size * screen->reach[2];
    // A corner at or behind the eye plane: the quad is clipped, keep it.
    if (!(cw - rw > 1e-6f)) return 1;
    // |(cx + ox) / (cw + ow) - cx / cw| <= (rx cw + |cx| rw) / (cw (cw - rw)), so
    // the screen box of the quad lies within these half extents of its centre.
    float bound = 1 / (cw * (cw - rw));
    const int *vp = screen->viewport;
    float half_w = 0.5f * vp[2], half_h = 0.5f * vp[3];
    float x = vp[0] + (cx / cw + 1) * half_w, y = vp[1] + (cy / cw + 1) * half_h;
    float dx = (rx * cw + fabsf(cx) * rw) * bound * half_w;
    float dy = (ry * cw + fabsf(cy) * rw) * bound * half_h;
    return pixel_centre_between(x - dx, x + dx, vp[0], vp[0] + vp[2] - 1) &&
           pixel_centre_between(y - dy, y + dy, vp[1], vp[1] + vp[3] - 1);
}

int sprite_covers_pixel(const SpriteScreen *screen, const float p[3], float size) {
    // The renderer's own tests, computed as it computes them.
    if (size < PS_MIN_SIZE || !sprite_in_front(screen, p)) return 0;
    return kept_sprite_covers_pixel(screen, p, size);
}

int sprite_keep_visible(const SpriteScreen *screen, const float *positions, const float *sizes,
                        const float *brightness, int count, float size_scale, float *positions_out,
                        float *sizes_out, float *brightness_out, int *in_front) {
    int kept = 0, front = 0;
    for (int i = 0; i < count; i++) {
        const float *p = positions + 3 * i;
        if (!sprite_in_front(screen, p)) continue;
        front++;
        float size = size_scale * sizes[i];
        if (size < PS_MIN_SIZE || !kept_sprite_covers_pixel(screen, p, size)) continue;
        for (int c = 0; c < 3; c++) positions_out[3 * kept + c] = p[c];
        sizes_out[kept] = sizes[i];
        brightness_out[kept] = brightness[i];
        kept++;
    }
    *in_front = front;
    return kept;
}

// -----------------------------------------------------------------------------
// Drawing

void draw_credit_cards(float t, float level) {
    CreditCard card = credit_card_at(t);
    // At level 0 the additive layer (colour 0 in all four channels) adds nothing.
    if (card.portrait < 0 || !(level * card.fade > 0)) return;
    varnDrawPicture(credit_portrait(card.portrait), card.offset, 0, 1, 1.25f, 2.5f, 0, level * card.fade,
                    RF_RT_VIEWPORT | RF_ADD | RF_NO_DEPTH | RF_NO_CULL | TEX_CLAMP);
}

// The cloud's particles under the current camera, at brightness `brightness`.
static void draw_cloud(float t, const CameraEye *eye, const Vec3 *target, float brightness) {
    void *mark = tempmalloc(0);
    float *sizes = (float *)tempmalloc(sizeof(float) * CLOUD_CAPACITY);
    pulse_cloud_sizes(t, sizes);

    const float *positions = &cloud_points[0][0];
    const float *light = cloud_light;
    int count = cloud_count;
    const Vec3 eye3 = {eye->x, eye->y, eye->z};
    int dropped = 0;  // in front of the eye, but covering no pixel centre
    if (pulse_cloud_cull_subpixel) {
        SpriteScreen screen;
        sprite_screen_read(&eye3, target, &screen);
        float *kept_positions = (float *)tempmalloc(sizeof(float) * 3 * count);
        float *kept_sizes = (float *)tempmalloc(sizeof(float) * count);
        float *kept_light = (float *)tempmalloc(sizeof(float) * count);
        int in_front = 0;
        count = sprite_keep_visible(&screen, positions, sizes, light, count, batch_size, kept_positions,
                                    kept_sizes, kept_light, &in_front);
        dropped = in_front - count;
        positions = kept_positions;
        sizes = kept_sizes;
        light = kept_light;
    }
    varnDrawParticles(positions, sizes, light, count, &eye3, target, pulse_cloud_atlas(t), batch_focus,
                      batch_size, brightness, PS_SORT | PS_DEPTH_BLUR, RF_ALPHA | RF_NO_DEPTH);
    varnCountParticles(dropped);  // counted as the whole batch counts them
    pulse_cloud_sprites_drawn = count;
    tmpfree(mark);
}

void scene_pulse_cloud(float t, float level) {
    PulseEnergy music = pulse_cloud_energy(music_bands[0], music_bands[1], level);
    float m = music.level, g = music.glow;
    const float bg[4] = {0.1f * level, 0.1f * level, 0.2f * level, 1};

    varnResetState(colour_black);
    fill_screen_color(bg, RF_RT_VIEWPORT);

    // The wobbling picture and a fainter echo of it slightly behind in time.
    const int layer_flags = RF_RT_VIEWPORT | RF_ADD | RF_NO_DEPTH | RF_NO_CULL;
    glColor4f(0.875f * g, 0.875f * g, 0.875f * g, 1);
    varnWarpGrid(tex_a8tf, 16, 9, 3 * t, warp_wobble, 0.5f, 0.5f, layer_flags);
    glColor4f(0.325f * g, 0.325f * g, 0.325f * g, 1);
    varnWarpGrid(tex_a8tf, 16, 9, 3 * (t - 0.0643f), warp_wobble, 0.5f, 0.5f, layer_flags);

    draw_credit_cards(t, 0.5f * m * g);
    glColor4f(1, 1, 1, 1);

    CameraEye eye;
    Vec3 target;
    pulse_cloud_camera(t, &eye, &target);
    camera_up[0] = 0.1f;
    camera_up[1] = 0.9f;
    camera_up[2] = 0.2f;
    clip_near = 0.1f;
    clip_far = 200;
    proj_shift_x = 0.236f;
    proj_shift_y = -0.236f;
    varnCamera(&eye, &target, RF_RT_VIEWPORT);

    draw_cloud(t, &eye, &target, m * m);

    // The portrait again over the particles, flickering eight times a pattern.
    draw_credit_cards(t, 0.35f * m * g * (float)(0.5 + 0.5 * sin(16 * VARN_PI * t)));
}
