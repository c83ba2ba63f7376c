// The frame plan: the show script as a function of the show time.
//
// Times are in patterns of 16 beats: 1/16 is a beat, 1/32 half a beat, 1/64 a
// quarter beat, 1/128 an eighth. Beat arithmetic follows the C library:
// frac is fmod(x, 1), tr truncates toward zero and % keeps the dividend's sign.
#include "show/frame_plan.h"

#include <cmath>
#include <initializer_list>

#include "core/vecmath.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "show/assets.h"

namespace {

const float NO_END = INFINITY;

// --- beat arithmetic ---------------------------------------------------------

float frac(float x) { return fmodf(x, 1.0f); }
float sq(float x) { return x * x; }
float cube(float x) { return x * x * x; }
int tr(float x) { return (int)x; }
// The beat within the pattern, 0..15.
int beat_in_pattern(float t) { return tr(16 * t) % 16; }
// 0 to 1 smoothly (the cubic smoothstep) for x in 0..1.
float smooth_step(float x) { return x * x * (3 - 2 * x); }
// A sine mapped to 0..1.
float wave01(float radians) { return sinf(radians) / 2 + 0.5f; }
// 1 on each beat, falling (squared) to 0 at the next.
float beat_decay(float t) { return sq(1 - frac(16 * t)); }
// 1 until the last eighth of a pattern before `end`, then falling (squared) to 0 at `end`.
float fade_last_eighth(float t, float end) { return t >= end - 0.125f ? sq(1 - (t - (end - 0.125f)) * 8) : 1; }
// 0 to 1 over the first `over` of a phase f, then 1: a soft rise.
float soft_rise(float f, float over) { return fminf(f / over, 1.0f); }
// 0 to 1 and back, smoothly, every two beats (as the steady scenes pulse).
float two_beat_pulse(float t) { return 0.5f - 0.5f * cosf(16 * VARN_PI_F * t); }
// A photo flash: 1.5 times the glow on the beat, fading (cubed) over the beat,
// chopped by an eighth-beat sawtooth; steady, unchopped at half the light
// (the glow's boost capped), rising over 0.4 of the beat.
float photo_flash_level(float t, float glow_level, int steady) {
    if (steady) return 0.75f * (1 - cube(frac(16 * t))) * fminf(glow_level, 1.3f) * soft_rise(frac(16 * t), 0.4f);
    return 1.5f * (1 - cube(frac(16 * t))) * glow_level * (1 - frac(128 * t));
}
// The record laid over the main scene (the hall, the cuts): at 1.5 on every
// half pattern, falling (squared) to 0 at the next; its first beat is the
// beat flash's, so it strikes on the second. Steady, at half the light,
// rising over that second beat instead of at once.
float record_in_scene_level(float t, int steady) {
    float level = 1.5f * sq(1 - frac(2 * t));
    return steady ? 0.5f * level * soft_rise(fmaxf(frac(2 * t) - 0.125f, 0), 0.125f) : level;
}
// The record as an overlay layer: at 0.75 on every half pattern, falling
// (cubed); steady, rising over a quarter beat instead of at once.
float record_overlay_level(float t, int steady) {
    float level = 0.75f * cube(1 - frac(2 * t));
    return steady ? level * soft_rise(frac(2 * t), 1.0f / 32) : level;
}
// The ball mask's extra zoom over the quarter pattern from `start`: up to 128 times.
float ball_mask_closing(float t, float start) { return 127 * sq(4 * (t - start)); }

// --- windows -----------------------------------------------------------------

// [from, to), or (from, to) when open_from is set.
struct Window {
    float from, to;
    bool open_from = false;
};

bool inside(const Window &w, float t) { return (w.open_from ? t > w.from : t >= w.from) && t < w.to; }

template <int N>
bool inside_any(const Window (&windows)[N], float t) {
    for (const Window &w : windows)
        if (inside(w, t)) return true;
    return false;
}

// The sections the main chain is built from.
const Window INTRO_RECORD = {0, 2};           // the record spins in
const Window INTRO_CARDS = {2, 4};            // picture cards
const Window TUNNEL_INTRO = {4, 6};           // tunnel, the record on top from 5.5
const Window BEAT_FLASHES = {6, 36.5f};       // the beat-one and mid-pattern flashes run here
const Window HALL_AND_WORDS = {6, 10};
const Window TUNNEL_REWIND = {10, 10.5f};     // tunnel time running back from 6
const Window CREDITS_CLOUD = {10.5f, 14.5f};  // pulse cloud with the credit portraits
const Window WORDS_AND_HALL = {14.5f, 20.5f};
const Window CLOUD_RUSH = {20.5f, 22.5f};     // pulse cloud whose time runs ahead
const Window CUTS = {22.5f, 28.5f};           // a different scene every half pattern
const Window CUTS_WITH_RECORD = {26.5f, 28.5f};
const Window HALL_FINALE = {28.5f, 30.5f};
const Window HALL_AND_TUNNEL = {30.5f, 36.5f};
const float FINALE = 36.5f;                   // the party name to the end
const float GLOW_FADE = 38;                   // the glow fades out over one pattern from here
const Window END_CARD = {37.5f, 39.5f};
// The opening (the record spinning in) flashes nowhere as made until its
// glow's fast pulse grows: it is planned as made up to OPENING_AS_MADE, and
// the glow's pulse passes to its steady form over OPENING_BLEND after it.
const float OPENING_AS_MADE = 1.0f;
const float OPENING_BLEND = 0.25f;

// --- flag words --------------------------------------------------------------

// Picture layers over the render-target region.
const int TARGET_LAYER = RF_RT_VIEWPORT | RF_NO_DEPTH | RF_NO_CULL;
const int ADD_LAYER = TARGET_LAYER | RF_ADD;
const int MULTIPLY_LAYER = TARGET_LAYER | RF_MULTIPLY;
const int ALPHA_LAYER = TARGET_LAYER | RF_ALPHA;
// Layers over the finished letterbox picture.
const int CARD_LAYER = RF_ADD | RF_NO_DEPTH | RF_NO_CULL | TEX_CLAMP;
const int COLOUR_LAYER = RF_SCREEN | RF_NO_DEPTH | RF_NO_CULL | TEX_CLAMP;

// --- building the plan -------------------------------------------------------

PlanDraw *add_draw(PlanDraw *list, int *count, int capacity, int layer, int call) {
    static PlanDraw overflow;  // never reached: the arrays hold every layer at once
    PlanDraw *d = *count < capacity ? &list[(*count)++] : &overflow;
    *d = PlanDraw{};
    d->layer = layer;
    d->call = call;
    return d;
}

void add_scene(FramePlan *p, int layer, int scene, float t, float level, float zoom = 0, int option = 0) {
    PlanDraw *d = add_draw(p->draws, &p->draw_count, PLAN_MAX_DRAWS, layer, DRAW_SCENE);
    d->scene = scene;
    d->t = t;
    d->level = level;
    d->zoom = zoom;
    d->option = option;
    d->steady = p->steady;
}

void set_picture(PlanDraw *d, Texture *const *tex, float x, float y, float zoom, float sx, float sy,
                 float angle, float level, int flags) {
    d->tex = tex;
    d->x = x;
    d->y = y;
    d->zoom = zoom;
    d->sx = sx;
    d->sy = sy;
    d->angle = angle;
    d->level = level;
    d->flags = flags;
}

void add_picture(FramePlan *p, int layer, Texture *const *tex, float ds, float dt, float zoom, float sx,
                 float sy, float angle, float level, int flags) {
    set_picture(add_draw(p->draws, &p->draw_count, PLAN_MAX_DRAWS, layer, DRAW_PICTURE), tex, ds, dt, zoom,
                sx, sy, angle, level, flags);
}

void add_picture_at(FramePlan *p, int layer, Texture *const *tex, float x, float y, float zoom, float sx,
                    float sy, float angle, float level, int flags) {
    set_picture(add_draw(p->draws, &p->draw_count, PLAN_MAX_DRAWS, layer, DRAW_PICTURE_AT), tex, x, y, zoom,
                sx, sy, angle, level, flags);
}

void add_finish_picture(FramePlan *p, int layer, Texture *const *tex, float ds, float dt, float sx, float sy,
                        float angle, float level, int flags) {
    set_picture(add_draw(p->finish, &p->finish_count, PLAN_MAX_FINISH, layer, DRAW_PICTURE), tex, ds, dt, 1,
                sx, sy, angle, level, flags);
}

// The record of the card-zoom scene added over the picture at half size.
void add_record_overlay(FramePlan *p, int layer, float scene_t, float level) {
    add_scene(p, layer, PLAN_CARD_ZOOM, scene_t, level, 0.5f, 0);
}

// --- step 3: the main scene ----------------------------------------------------

// From 36.5: the party name line by line, a quarter pattern each, pulsing at
// four beats; darkened again inside [38, 39).
void plan_finale(float t, FramePlan *p) {
    float s = wave01(8 * VARN_PI_F * t);
    if (t >= 38 && t < 39) s *= 1 - fmodf(t - 37.5f, 1);
    if (s < 0) s = 0;
    add_scene(p, LAYER_MAIN_SCENE, PLAN_PARTY_NAME, fmodf(t - 36.5f, 1) + tr((t - 36.75f + 3) * 4), s, 0, 0);
}

// [0, 4): the record (scene time from 2), then the picture cards; the first
// fades in over an eighth of a pattern, each fades out over the last eighth.
void plan_intro(float t, FramePlan *p) {
    if (inside(INTRO_RECORD, t)) {
        float v = t < 0.125f ? sq(8 * t) : fade_last_eighth(t, INTRO_RECORD.to);
        p->glow.level = v;
        add_scene(p, LAYER_MAIN_SCENE, PLAN_CARD_ZOOM, t + 2, v, 1.0f, 1);
    } else {
        float v = fade_last_eighth(t, INTRO_CARDS.to);
        p->glow.level = v;
        add_scene(p, LAYER_MAIN_SCENE, PLAN_CARD_ZOOM, t - 2, v, 1.0f, 1);
    }
}

// [4, 6): the tunnel; at 5.625 its time jumps back and snaps forward, from
// 5.75 it stutters every quarter pattern. From 5.5 the record is added on top;
// from 5.875 its level is driven far past full (the 47 makes it about two
// thousand), burning the picture out before the first flash at 6.
void plan_tunnel_intro(float t, FramePlan *p) {
    float u = t, v = 1;
    if (t >= 5.75f) {
        float f = frac(4 * t);
        u = 5.635f - sq(sq(f));
        v = 1 - sq(f);
    } else if (t >= 5.625f) {
        float y = cube(1 - frac((t - 5.625f) * 8));
        u = 1 - y + 5.625f;
    }
    add_scene(p, LAYER_MAIN_SCENE, PLAN_TUNNEL_LOGO, u, v);
    if (t >= 5.5f) {
        float a = sq(frac(2 * t)), b = a;
        // The burn-out; steady, a rise to at most 4/3 of the record's light.
        if (t >= 5.875f) a = p->steady ? fminf(a * (1 + 4 * (t - 5.875f)), 1.333f) : sq(a - (t - 47.0f));
        add_scene(p, LAYER_MAIN_SCENE, PLAN_CARD_ZOOM, t - 5.25f + 2, a * 2.25f * 0.5f, 1 - sq(b), 0);
    }
}

// The scene of the window that holds t, between the flashes.
void plan_window_scene(float t, FramePlan *p) {
    PlanGlow &g = p->glow;
    // The first half of every other beat; steady, the glow keeps its ring.
    bool zoom_beat = tr(32 * t) % 4 == 2 && !p->steady;
    if (inside(HALL_AND_WORDS, t)) {
        if (tr(t) % 2 == 0 || t >= 8) {
            add_scene(p, LAYER_MAIN_SCENE, PLAN_CHROME_MODEL, t - 6, 1.0f);
            if (t >= 8) add_record_overlay(p, LAYER_MAIN_SCENE, fmodf(t, 2) + 2, record_in_scene_level(t, p->steady));
        } else {
            add_scene(p, LAYER_MAIN_SCENE, PLAN_WORDS_BALLS, t - 6, 1.0f);
            g.warp_amp = 2;
        }
    } else if (inside(TUNNEL_REWIND, t)) {
        float c = t >= 10.25f ? sq(t - 10.25f) : 0;
        add_scene(p, LAYER_MAIN_SCENE, PLAN_TUNNEL_LOGO, 6 - (t - 10 + c), 1 - sq(frac(2 * t)));
    } else if (inside(CREDITS_CLOUD, t)) {
        float a = fminf(sq(fmodf(t + 0.5f, 1) * 4 - 1), 1);
        if (t >= 14.25f) a = sq(1 - (t - 14.25f) * 4);
        add_scene(p, LAYER_MAIN_SCENE, PLAN_PULSE_CLOUD, t, a);
        g.warp_amp = 2 * sinf(2 * VARN_PI_F * t) + 2.01f;
        g.level = a / 2;
    } else if (inside(WORDS_AND_HALL, t)) {
        if (tr(2 * t) % 2 == 0 && t < 16.5f) {
            add_scene(p, LAYER_MAIN_SCENE, PLAN_WORDS_BALLS, t - 14.5f, 1.0f);
            g.warp_amp = 5;
        } else {
            add_scene(p, LAYER_MAIN_SCENE, PLAN_CHROME_MODEL, t, 1.0f);
        }
        if (zoom_beat) g.zoom = 1;
    } else if (inside(CLOUD_RUSH, t)) {
        float h = (t - 20.5f) / 2;
        float v = t >= 22.25f ? 0.65f * sq(1 - (t - 22.25f) * 4) : 0.65f;
        add_scene(p, LAYER_MAIN_SCENE, PLAN_PULSE_CLOUD, t + cube(h), v);
        g.zoom = 1;
        g.warp_amp = 2 * sq(t - 20.5f) + 4;
    } else if (inside(CUTS, t)) {
        switch (tr(2 * t) % 4) {
        case 0:
            add_scene(p, LAYER_MAIN_SCENE, PLAN_PULSE_CLOUD, t,
                      p->steady ? 0.6f + 0.4f * two_beat_pulse(t) : 1 - frac(32 * t));
            g.warp_amp = 5;
            break;
        case 1: add_scene(p, LAYER_MAIN_SCENE, PLAN_CARD_ZOOM, fmodf(t + 0.5f, 2), 0.6667f, 1.0f, 1); break;
        case 2: add_scene(p, LAYER_MAIN_SCENE, PLAN_TUNNEL_LOGO, t, 1.0f); break;
        default: add_scene(p, LAYER_MAIN_SCENE, PLAN_CHROME_MODEL, t, 1.0f); break;
        }
        if (inside(CUTS_WITH_RECORD, t))
            add_record_overlay(p, LAYER_MAIN_SCENE, fmodf(t + 0.5f, 2) + 2,
                               record_in_scene_level(t, p->steady));
    } else if (inside(HALL_FINALE, t)) {
        add_scene(p, LAYER_MAIN_SCENE, PLAN_CHROME_MODEL, t, 1.0f);
        if (zoom_beat && !inside({30.25f, 30.375f}, t)) g.zoom = 1;
    } else {  // HALL_AND_TUNNEL
        int scene = tr(4 * t) % 4 == 2 ? PLAN_TUNNEL_LOGO : PLAN_CHROME_MODEL;
        add_scene(p, LAYER_MAIN_SCENE, scene, t, 1.0f);
        if (zoom_beat && t >= 32.5f) g.zoom = 1;
    }
}

// [6, 36.5): the first beat of every pattern flashes the word lights; the
// ninth beat flashes the tunnel (in the credits cloud: the party name in the
// third quarter of the pattern). Neither cloud section has the first-beat flash.
void plan_beat_flashes(float t, FramePlan *p) {
    bool in_credits = inside(CREDITS_CLOUD, t);
    int beat = beat_in_pattern(t);
    // Steady, a flash rises over the first quarter of its beat and lights the glow half as much.
    float rise = p->steady ? soft_rise(frac(16 * t), 0.25f) : 1;
    float flash_glow = p->steady ? 1.2f : 2.5f;
    float flash = beat_decay(t) * rise;
    if (beat == 0 && !in_credits && !inside(CLOUD_RUSH, t)) {
        float v = flash;
        add_scene(p, LAYER_MAIN_SCENE, PLAN_WORDS_LIGHTS, t, v);
        p->glow.level = flash_glow * v;
    } else if (in_credits ? tr(4 * t) % 4 == 2 : beat == 8) {
        if (in_credits) {
            float v = 1 - cube(frac(4 * t));
            add_scene(p, LAYER_MAIN_SCENE, PLAN_PARTY_NAME, t - 10.5f, v, 0, 1);
            p->glow.level = (p->steady ? 1.2f : 2) * v;
            p->glow.zoom = 1;
        } else {
            float v = flash;
            add_scene(p, LAYER_MAIN_SCENE, PLAN_TUNNEL_LOGO, t, v);
            p->glow.level = flash_glow * v;
        }
    } else {
        plan_window_scene(t, p);
    }
}

void plan_main_scene(float t, FramePlan *p) {
    if (t >= FINALE)
        plan_finale(t, p);
    else if (inside(BEAT_FLASHES, t))
        plan_beat_flashes(t, p);
    else if (inside(TUNNEL_INTRO, t))
        plan_tunnel_intro(t, p);
    else
        plan_intro(t, p);
}

// --- step 4: the overlay layers ----------------------------------------------

// 1. Two drifting wobble grids of the test textures over the cloud sections
// and the finale; after 39 they fade out.
void plan_warped_textures(float t, FramePlan *p) {
    const Window windows[] = {CREDITS_CLOUD, CLOUD_RUSH, {FINALE, NO_END}};
    if (!inside_any(windows, t)) return;
    float c = p->glow.level / 2;
    if (t > 39) c = fmaxf(c * (1 - 2 * frac(t - 39)), 0);
    PlanDraw *d = add_draw(p->draws, &p->draw_count, PLAN_MAX_DRAWS, LAYER_WARPED_TEXTURES, DRAW_WARP_GRID);
    d->tex = &tex_ttest1;
    d->t = t + 0.15f;
    d->level = c;
    d->flags = ADD_LAYER;
    d = add_draw(p->draws, &p->draw_count, PLAN_MAX_DRAWS, LAYER_WARPED_TEXTURES, DRAW_WARP_GRID);
    d->tex = &tex_ttest3;
    d->t = 2 * t + 0.3f;
    d->level = 1;
    d->flags = MULTIPLY_LAYER;
}

// 2. A spinning photo multiplied over the picture on every other 1/64 pattern.
void plan_photo_strobe(float t, FramePlan *p) {
    const Window windows[] = {{8, 10, true}, {16.5f, 18.5f, true}, {22.5f, 28.5f, true}, {28.5f, 36.5f, true}};
    if (!inside_any(windows, t)) return;
    // Steady: held on its picture through the quarters it strobes in.
    if ((tr(4 * t) % 2 == 0 || inside(CUTS, t)) && (p->steady || tr(64 * t) % 2 == 0))
        add_picture_at(p, LAYER_PHOTO_STROBE, &tex_photo[34], 0, 0, 1.0f, 0.825f, 0.825f, (p->steady ? 360 : 1440) * t, 1.0f,
                       MULTIPLY_LAYER | TEX_CLAMP);
}

// 3. The three platform pictures in turn, stretched by a four-beat wave, on
// every other 1/32 pattern.
void plan_platform_strobe(float t, FramePlan *p) {
    const Window windows[] = {{16.5f, 18.5f}, {20.5f, 26.5f}, {34.5f, 36.5f}};
    // Steady: held on, the next picture every two beats.
    if (!inside_any(windows, t) || (!p->steady && tr(32 * t) % 2 == 0)) return;
    float s = wave01(8 * VARN_PI_F * t);
    add_picture_at(p, LAYER_PLATFORM_STROBE, &tex_alien[tr((p->steady ? 8 : 24) * t) % 3], 0, 0, 1.0f, 3 - 2 * s, 1.5f - s, 0,
                   1.0f, MULTIPLY_LAYER | TEX_CLAMP);
}

// 4. The pc, c64 and amiga pictures lit one after the other every 1/32
// pattern; in the finale all three together, fading each half pattern.
void plan_platforms_in_turn(float t, FramePlan *p) {
    const Window windows[] = {{25.5f, 26.5f}, {27.5f, 28.5f}, {33.5f, 34, true}, {34.5f, 37, true}};
    if (!inside_any(windows, t)) return;
    float f = 1 - frac(32 * t);
    float a = tr(32 * t) % 4 == 1 ? f : 0;
    float b = tr(32 * t + 1) % 4 == 1 ? f : 0;
    float c = tr(32 * t + 2) % 4 == 1 ? f : 0;
    if (p->steady) {  // each a smooth swell every two beats, in the same order
        a = 0.5f * two_beat_pulse(t - 1.0f / 48);
        b = 0.5f * two_beat_pulse(t);
        c = 0.5f * two_beat_pulse(t + 1.0f / 48);
    }
    if (t > FINALE) {
        float e = sq(1 - 2 * frac(t - FINALE));
        p->glow.level += 0.1f * sq(sq(e));
        a = b = c = 0.35f * e;
    }
    if ((t > 8 && t < 34.5f) || t > 35.5f) {
        add_picture_at(p, LAYER_PLATFORMS_IN_TURN, &tex_alien_pc, -0.55f, 0, 1.0f, 2.625f, 1.3125f, 0, a,
                       ADD_LAYER | TEX_CLAMP);
        add_picture_at(p, LAYER_PLATFORMS_IN_TURN, &tex_alien_amiga, 0.55f, 0, 1.0f, 2.625f, 1.3125f, 0, c,
                       ADD_LAYER | TEX_CLAMP);
    }
    if (t < 8 || t >= 34.5f)
        add_picture_at(p, LAYER_PLATFORMS_IN_TURN, &tex_alien_c64, 0, 0, 1.0f, 2.625f, 1.3125f, 0, b,
                       ADD_LAYER | TEX_CLAMP);
}

// 5. The spiral on the first two beats of each half pattern.
void plan_spiral_flash(float t, FramePlan *p) {
    const Window windows[] = {{0.25f, 2.125f}, {4, 10.5f}, {14.5f, 36.5f}};
    int eighth = tr(8 * t) % 8;
    if ((eighth != 0 && eighth != 4) || !inside_any(windows, t)) return;
    float y = sq(1 - frac(8 * t));
    if (p->steady) {  // rising over half a beat, at half the light, turning an eighth as fast
        add_picture(p, LAYER_SPIRAL_FLASH, &tex_spiral2, 0, 0, 1.0f, 0.75f, 0.75f, 720 * t,
                    y / 4 * soft_rise(frac(8 * t), 0.25f), ADD_LAYER);
        return;
    }
    add_picture(p, LAYER_SPIRAL_FLASH, &tex_spiral2, 0, 0, 1.0f, 0.75f, 0.75f, 5760 * t, y / 2, ADD_LAYER);
}

// 6. Eight copies of the light-beam picture, each smaller and fainter, on
// beats one and nine.
void plan_zoom_trail(float t, FramePlan *p) {
    int beat = beat_in_pattern(t);
    if (!inside({14.5f, 36.5f}, t) || (beat != 0 && beat != 8)) return;
    float a = wave01(128 * VARN_PI_F * t) * fminf(1.5f * (1 - frac(16 * t)), 1);
    if (p->steady) a = 0.6f * fminf(1.5f * (1 - frac(16 * t)), 1) * soft_rise(frac(16 * t), 0.125f);
    float o = beat == 0 ? 0 : 0.25f;
    for (int i = 0; i < 8; i++) {
        float w = 1 - i / 8.0f;
        add_picture(p, LAYER_ZOOM_TRAIL, &tex_bbex, (0.1f - 0.15f * frac(16 * t)) * (1 - w) / 2, 0.125f - o,
                    1.0f, o + 0.5f - 0.00975f * i, 0.345f - 0.00975f * i, 0, a * sq(w), ALPHA_LAYER);
    }
}

// 7. A new photo every 1/64 pattern at an eighth-beat sawtooth: still in even
// patterns, spinning or shaking in odd ones.
void plan_photo_flashes(float t, FramePlan *p) {
    const Window windows[] = {{14.5f, 16.5f}, {18.5f, 20.5f}, {22.5f, 24.5f}, {31.5f, 32.5f}, {33.5f, 34.5f}};
    if (!inside_any(windows, t)) return;
    // Steady: at the sawtooth's mean light, a new photo every two beats.
    float a = p->steady ? 0.375f : 0.75f * (1 - frac(128 * t));
    if (inside({19.25f, 19.75f}, t)) a *= sq(1 - 2 * (t - 19.25f));
    if (inside({19.75f, 20.5f}, t)) a = 0;
    bool still = tr(t - 14.5f) % 2 == 0;
    bool spins = tr(2 * (t - 14.5f)) % 2 == 0;
    float du = still || spins ? 0 : (frac(12 * t) - 0.5f) * 1.5f;
    float angle = !still && spins ? -2160 * t : 0;
    if (!p->steady) {
        int n = tr(64 * t) % 48;
        add_picture(p, LAYER_PHOTO_FLASHES, &tex_photo[still ? n : n / 2], du, 0, 1.0f, 1.51875f, 1.51875f, angle,
                    a, ADD_LAYER | TEX_CLAMP);
        return;
    }
    // Steady: a slower turn, a sway instead of the shake's jumps, and each
    // photo passing into the next over the last half beat of its turn.
    if (!still) {
        du = spins ? 0 : 0.375f * sinf(4 * VARN_PI_F * t);
        angle = spins ? -540 * t : 0;
    }
    int count = still ? 48 : 24;
    float x = (still ? 8 : 4) * t;
    float fade = smooth_step(fmaxf(frac(x) - (still ? 0.75f : 0.875f), 0) * (still ? 4 : 8));
    int n = tr(x) % count;
    add_picture(p, LAYER_PHOTO_FLASHES, &tex_photo[n], du, 0, 1.0f, 1.51875f, 1.51875f, angle, a * (1 - fade),
                ADD_LAYER | TEX_CLAMP);
    if (fade > 0)
        add_picture(p, LAYER_PHOTO_FLASHES, &tex_photo[(n + 1) % count], du, 0, 1.0f, 1.51875f, 1.51875f, angle,
                    a * fade, ADD_LAYER | TEX_CLAMP);
}

// Frame tables of the side strips and the animations, stepped 64, 32, 16 or
// 48 times per pattern (0-based picture indices).
const int SIDE_LEFT_FRAMES[8] = {2, 0, 3, 4, 1, 0, 3, 0};   // tex_f
const int SIDE_RIGHT_FRAMES[8] = {0, 1, 2, 3, 4, 5, 6, 4};  // tex_ff
const int DANCER_FRAMES[2] = {0, 1};                        // tex_ani0, tex_ani2
const int MIDDLE_FRAMES[6] = {0, 1, 2, 3, 2, 1};            // tex_ani1

// 8. Picture strips at both sides, flickering every 1/64 pattern and mirrored
// every quarter pattern, with an animation in the middle; they open at 3.75
// and 14.25 and slide out at 18.125.
void plan_side_pictures(float t, FramePlan *p) {
    const Window windows[] = {{3.75f, 4},         {6, 10},           {14.25f, 14.5f},   {16.5f, 18.5f},
                              {24.5f, 28.5f, true}, {30.5f, 31.5f, true}, {32.5f, 33.5f, true},
                              {34.5f, 36.5f, true}};
    if (!inside_any(windows, t)) return;
    float q = 2 * sq(1 - frac(64 * t)) - 0.75f;
    float r = t < 4 ? sq(4 * (t - 3.75f)) : inside({14.25f, 14.5f, true}, t) ? sq(4 * (t - 14.25f)) : 1;
    // Steady: no flicker (the flicker's mean light), pictures changing every
    // four beats, not mirrored.
    const float rate = p->steady ? 4 : 64;
    float flicker = p->steady ? 0.45f : sq(q);
    float level = flicker * r;
    float h = inside({18.125f, 18.5f}, t) ? sq(sq(2.66666667f * (t - 18.125f))) : 0;
    float g = tr(4 * t) % 2 != 0 && !p->steady ? -1 : 1;
    int frame = tr(rate * t) % 8;
    add_picture(p, LAYER_SIDE_PICTURES, &tex_f[SIDE_LEFT_FRAMES[frame]], -(h + 0.45f), 0, 1.0f, 1.75f * g, 1.75f,
                0, 0.85f * level, ADD_LAYER | TEX_CLAMP);
    add_picture(p, LAYER_SIDE_PICTURES, &tex_ff[SIDE_RIGHT_FRAMES[frame]], h + 0.45f, 0, 1.0f, 1.75f * g, 1.75f,
                0, 0.85f * level, ADD_LAYER | TEX_CLAMP);
    const Window dancer_windows[] = {{16.5f, 20.5f}, {24.5f, 26.5f}, {32.5f, NO_END}};
    if (inside_any(dancer_windows, t)) {
        int i = DANCER_FRAMES[p->steady ? tr(8 * t) % 2 : t > 24.5f ? tr(32 * t) % 2 : tr(16 * t) % 2];
        add_picture(p, LAYER_SIDE_PICTURES, t < 34.5f ? &tex_ani0[i] : &tex_ani2[i], 0, 0, 1.0f, 1.75f * g,
                    1.75f, 0, flicker, ADD_LAYER | TEX_CLAMP);
    } else if ((inside({8, 10}, t) || inside({26.5f, 28.5f, true}, t)) && tr(4 * t) % 2 == 0) {
        add_picture(p, LAYER_SIDE_PICTURES, &tex_ani1[MIDDLE_FRAMES[tr((p->steady ? 8 : 48) * t) % 6]], 0, 0.3f,
                    1.0f, 2.25f, 2.25f, 0, flicker, ADD_LAYER | TEX_CLAMP);
    }
}

// 9. A turning ball pattern multiplied over the picture: it widens over the
// first half pattern, breathes over the credits cloud and shrinks to a fine
// grain in the quarter pattern before 4, 10.5 and 14.5.
void plan_ball_mask(float t, FramePlan *p) {
    const Window windows[] = {{-NO_END, 4}, {10, 14.5f}, CLOUD_RUSH};
    if (!inside_any(windows, t)) return;
    float z = 1;
    if (t < 0.5f) z = 2 - sq(2 * t);
    if (inside({3.75f, 4}, t)) z = ball_mask_closing(t, 3.75f) + 1;
    if (inside({10.25f, 10.5f}, t)) z = ball_mask_closing(t, 10.25f) + 1;
    if (inside({10.5f, 14.25f}, t)) z = 0.1f * sinf(3 * VARN_PI_F * t) + 1.4f;
    if (inside({14.25f, 14.5f}, t)) z = 0.1f * sinf(3 * VARN_PI_F * t) + 1.4f + ball_mask_closing(t, 14.25f);
    add_picture_at(p, LAYER_BALL_MASK, t < 10.5f ? &tex_balls2 : &tex_balls3, 0, 0, 1.0f, 0.3f * z, 0.3f * z,
                   90 * t, 1.0f, MULTIPLY_LAYER);
}

// 10. Two spinning photos on the odd beats of the tunnel intro. Steady:
// held on through the whole stretch at the mean of their light, the beat
// shown as a swell of their size (a smooth one, once a beat).
void plan_photo_pair(float t, FramePlan *p) {
    if (!inside({4, 5.705f}, t)) return;
    if (p->steady) {
        float swell = 1 + 0.12f * two_beat_pulse(t);
        float v = 0.3f * fminf(p->glow.level, 1.3f) * soft_rise(t - 4, 1.0f / 32);
        for (float x : {-0.4f, 0.4f})
            add_picture_at(p, LAYER_PHOTO_PAIR, &tex_photo[35], x, 0, 0.8f, 1.6f * swell, 1.6f * swell, -720 * t, v,
                           ADD_LAYER | TEX_CLAMP);
        return;
    }
    if (tr(16 * t) % 2 == 0) return;
    float v = photo_flash_level(t, p->glow.level, 0);
    for (float x : {-0.4f, 0.4f})
        add_picture_at(p, LAYER_PHOTO_PAIR, &tex_photo[35], x, 0, 0.8f, 1.6f, 1.6f, -2880 * t, v,
                       ADD_LAYER | TEX_CLAMP);
}

// 11. A swelling ball pattern over the cloud rush, which doubles the glow;
// everywhere else the glow is raised by 1.3.
void plan_ball_wobble(float t, FramePlan *p) {
    if (!inside(CLOUD_RUSH, t)) {
        p->glow.level *= 1.3f;
        return;
    }
    float m = 0.05f * sinf(16 * VARN_PI_F * t) + 0.15f;
    float s = 40 * fmaxf(sinf(2 * VARN_PI_F * (t - 0.5f)), 0.005f);
    add_picture(p, LAYER_BALL_WOBBLE, &tex_balls1, m * sinf(2 * VARN_PI_F * t), m * cosf(2 * VARN_PI_F * t),
                1.0f, s, s, 0, 1.0f, MULTIPLY_LAYER);
    p->glow.level *= 2;
}

// 12. The record over the cloud rush and the last two patterns before the finale.
void plan_card_zoom_overlay(float t, FramePlan *p) {
    if (!inside(CLOUD_RUSH, t) && !inside({34.5f, 36.5f}, t)) return;
    add_record_overlay(p, LAYER_CARD_ZOOM_OVERLAY, fmodf(t + 0.5f, 2) + 2,
                       record_overlay_level(t, p->steady));
}

// 13. A long light flash on the first beat of every second pattern (counted
// from 14.5 once the words come back).
void plan_long_flash(float t, FramePlan *p) {
    if (!inside({4, 10}, t) && !inside({14.5f, 36.5f}, t)) return;
    float o = t > 14.5f ? 14.5f : 0;
    if (tr(16 * (t - o)) % 32 != 0) return;
    add_picture(p, LAYER_LONG_FLASH, &tex_l001_alpha, 0, 0, 0.8f, 1.1f, 1.1f, 0,
                photo_flash_level(t, p->glow.level, p->steady), ALPHA_LAYER | TEX_CLAMP);
}

// 14. The logo over the last quarter of the patterns where a section turns.
void plan_logo_hits(float t, FramePlan *p) {
    const Window windows[] = {{3.75f, 4},        {10.25f, 10.5f}, {18.25f, 18.5f}, {22.25f, 22.5f},
                              {26.25f, 26.5f}, {28.25f, 28.5f}, {30.25f, 30.5f}, {32.25f, 32.5f}};
    if (!inside_any(windows, t)) return;
    // Steady: at most 0.7, and falling over the last 1/64 pattern instead of going out at once.
    float level = p->steady ? 0.7f * cube(frac(4 * t)) * fminf((1 - frac(4 * t)) * 16, 1) : cube(frac(4 * t));
    add_scene(p, LAYER_LOGO_HITS, PLAN_LOGO, t, level);
}

void plan_overlays(float t, FramePlan *p) {
    plan_warped_textures(t, p);
    plan_photo_strobe(t, p);
    plan_platform_strobe(t, p);
    plan_platforms_in_turn(t, p);
    plan_spiral_flash(t, p);
    plan_zoom_trail(t, p);
    plan_photo_flashes(t, p);
    plan_side_pictures(t, p);
    plan_ball_mask(t, p);
    plan_photo_pair(t, p);
    plan_ball_wobble(t, p);
    plan_card_zoom_overlay(t, p);
    plan_long_flash(t, p);
    plan_logo_hits(t, p);
}

// --- step 5: the glow --------------------------------------------------------

// Steady, every pulse of a beat or faster runs once every two beats.
float glow_pulse(float t, int steady) {
    const float beat = steady ? 16 : 32, half_beat = steady ? 16 : 64;
    if (t < 2) return wave01(half_beat * VARN_PI_F * t) * t / 2;
    if (t < 4) return wave01(beat * VARN_PI_F * t) * 0.5f;
    if (inside(TUNNEL_REWIND, t)) return wave01(beat * VARN_PI_F * t) * 2.5f * sq(1 - frac(2 * t));
    if (inside(CREDITS_CLOUD, t)) {
        float r = t < 14 || steady ? 16 : 32 + tr(32 * (t - 14));  // the pulse speeds up towards 14.5
        return wave01(VARN_PI_F * t * r);
    }
    if (t >= FINALE) {
        float k = t >= 38.5f ? fmaxf(2 - 2 * (t - 38.5f), 0) : 2;
        return wave01(8 * VARN_PI_F * (t - FINALE)) * k;
    }
    return wave01(beat * VARN_PI_F * t);
}

void set_colour(float *c, float r, float g, float b) {
    c[0] = r;
    c[1] = g;
    c[2] = b;
}

void plan_glow(float t, PlanGlow *g, int steady) {
    g->pulse = glow_pulse(t, steady);
    // Steady, the beat's pulse swings the glow by half as much, about its middle.
    if (steady && t >= 2 && t < FINALE) g->pulse = 0.4f + 0.2f * g->pulse;
    // Out of the opening, the pulse as made gives way to the steady one.
    if (steady && t < OPENING_AS_MADE + OPENING_BLEND) {
        float w = fmaxf(t - OPENING_AS_MADE, 0) / OPENING_BLEND;
        g->pulse = (1 - w) * glow_pulse(t, 0) + w * g->pulse;
    }
    g->warp_time = inside(CLOUD_RUSH, t) ? t + cube((t - 20.5f) / 2) : t;
    if (g->zoom == 1) {
        float k = inside({30.375f, 30.5f}, t) ? 1.5f : 0.75f;
        set_colour(g->colour, 0.675f * k, 0.85f * k, k);
    } else if (inside(CREDITS_CLOUD, t) && tr(4 * (t - 10.5f)) % 4 == 1) {
        // The second quarter of each credits pattern: from deep blue back to gold.
        float f = frac(4 * t);
        set_colour(g->colour, 2.5f * ((1 - f) * 0.050625f + f * 1.0f), 2.5f * ((1 - f) * 0.06375f + f * 0.9f),
                   2.5f * ((1 - f) * 0.75f + f * 0.5f));
    }
    const Window red_strobe[] = {{19.5f, 20.5f}, {26.5f, 28.5f}, {35.5f, 36.5f}};
    // Steady: a steady red under the slowed pulse.
    if (inside_any(red_strobe, t) && (steady || tr(64 * t) % 2 == 0) && g->zoom != 1)
        set_colour(g->colour, 0.8f, 0.2f, 0.1f);
    if (t >= GLOW_FADE) g->level = fmaxf(g->level * (1 - sq(t - GLOW_FADE)), 0);
    for (int i = 0; i < 3; i++) g->colour[i] *= g->pulse * g->level * 0.875f;
}

// --- steps 7 and 8: end card and colour layers -------------------------------

// The end card fades in over one pattern and out over the next.
void plan_end_card(float t, FramePlan *p) {
    if (!inside(END_CARD, t)) return;
    float e = t - END_CARD.from;
    if (e > 1) e = 2 - e;
    add_finish_picture(p, LAYER_END_CARD, &tex_endscreen, 0, 0, 1.0f, 1.3333333f, 0, sq(e), CARD_LAYER);
}

// Three slowly drifting, turning colour layers in the glow's colours (one
// channel each), screen-blended; they rise over the first 10.5 patterns,
// rest while the hall and tunnel alternate and fade out over the finale.
void plan_colour_layers(float t, FramePlan *p) {
    if (inside(HALL_AND_TUNNEL, t)) return;
    float m = t >= FINALE ? 1 - (t - FINALE) / 4 : fminf(t / 10.5f, 1);
    m *= 0.25f * sinf(4 * VARN_PI_F * t) + 0.75f;
    const float *c = p->glow.colour;
    add_finish_picture(p, LAYER_COLOUR_LAYERS, &tex_bg_gfx, 0.09f * cosf(0.65f * VARN_PI_F * t) + 0.3f, 0.3f,
                       0.15f * sinf(0.45f * VARN_PI_F * t) + 0.21f,
                       0.15f * sinf(0.85f * VARN_PI_F * t) + 0.22f, 351 * t,
                       (0.4f * sinf(8 * VARN_PI_F * t) + 0.45f) * c[2] * m, COLOUR_LAYER);
    add_finish_picture(
        p, LAYER_COLOUR_LAYERS, &tex_bg_gfx, -0.3f, -(0.09f * sinf(0.75f * VARN_PI_F * t) + 0.3f),
        0.15f * cosf(0.65f * VARN_PI_F * t) + 0.23f, 0.15f * cosf(0.55f * VARN_PI_F * t) + 0.22f, 234 * t,
        (0.4f * cosf(12 * VARN_PI_F * t) + 0.45f) * c[0] * m, COLOUR_LAYER);
    add_finish_picture(p, LAYER_COLOUR_LAYERS, &tex_ttest2, -(0.09f * cosf(0.95f * VARN_PI_F * t) + 0.3f),
                       0.09f * sinf(0.845f * VARN_PI_F * t) + 0.3f,
                       0.155f * sinf(0.75f * VARN_PI_F * t) + 0.33f,
                       0.175f * cosf(0.8655f * VARN_PI_F * t) + 0.32f, 292.5f * t,
                       (0.4f * cosf(12 * VARN_PI_F * t) + 0.45f) * c[1] * m, COLOUR_LAYER);
}

}  // namespace

void plan_frame(float t, FramePlan *plan, int steady) {
    if (!(t >= 0)) t = 0;  // a time before the start (or not a number) shows the start
    // The credits cloud flashes less than the limits as made (until the side
    // pictures open at 14.25): it stays as made.
    if (inside({CREDITS_CLOUD.from, 14.25f}, t)) steady = 0;
    if (t < OPENING_AS_MADE) steady = 0;
    *plan = FramePlan{};
    plan->t = t;
    plan->steady = steady;
    plan->glow.level = 1.0f;
    plan->glow.warp_amp = 0.1f;
    set_colour(plan->glow.colour, 1.0f, 0.9f, 0.5f);
    plan->glow.colour[3] = 1.0f;
    plan_main_scene(t, plan);
    plan_overlays(t, plan);
    plan_glow(t, &plan->glow, steady);
    plan_end_card(t, plan);
    plan_colour_layers(t, plan);
}

int plan_draw_adds_nothing(const PlanDraw *d) {
    if (d->call == DRAW_SCENE) return 0;
    // The blend choice of the selector: the first of these flags wins.
    for (int blend : {RF_ADD, RF_INV_MULTIPLY, RF_MULTIPLY, RF_ALPHA, RF_SCREEN}) {
        if (!(d->flags & blend)) continue;
        if (blend == RF_INV_MULTIPLY || blend == RF_MULTIPLY) return 0;
        return d->level < PLAN_LEVEL_NOTHING;
    }
    return 0;
}

namespace {

// The main scene's first draw: the picture a cut changes.
const PlanDraw *main_picture(const FramePlan &p) {
    for (int i = 0; i < p.draw_count; i++)
        if (p.draws[i].layer == LAYER_MAIN_SCENE && p.draws[i].call == DRAW_SCENE) return &p.draws[i];
    return nullptr;
}

}  // namespace

int plan_hard_cut(float c) {
    if (!(c >= CUT_LAST_MOMENT)) return 0;
    FramePlan before, after;
    plan_frame(c - CUT_LAST_MOMENT, &before, 1);
    plan_frame(c, &after, 1);
    if (!after.steady || !before.steady) return 0;
    const PlanDraw *a = main_picture(before), *b = main_picture(after);
    if (!a || !b) return a != b;
    // A jump of the scene's own time alone (the tunnel's stutter, the party
    // name's next line) is the picture moving on, not a cut.
    if (a->scene != b->scene || a->option != b->option) return 1;
    return fabsf(b->level - a->level) >= 0.5f;
}

CutFade plan_cut_fade(float t, int steady) {
    CutFade fade = {t, 1};
    if (!steady || !(t >= 0)) return fade;
    float c = floorf(16 * t) / 16;  // the beat t lies in starts at c
    float since = t - c;
    if (since >= CUT_FADE_SPAN || !plan_hard_cut(c)) return fade;
    fade.from = c - CUT_LAST_MOMENT;
    fade.weight = smooth_step(since / CUT_FADE_SPAN);
    return fade;
}

const ShowSection show_sections[] = {
    {0, 4, "intro cards"},
    {4, 6, "tunnel"},
    {6, 10, "hall and words"},
    {10, 10.5f, "tunnel rewind"},
    {10.5f, 14.5f, "credits cloud"},
    {14.5f, 20.5f, "words and hall"},
    {20.5f, 22.5f, "cloud rush"},
    {22.5f, 28.5f, "cuts"},
    {28.5f, 36.5f, "hall and tunnel"},
    {36.5f, NO_END, "finale"},
};
const int show_section_count = sizeof show_sections / sizeof show_sections[0];

const ShowSection *show_section_at(float t) {
    for (const ShowSection &s : show_sections)
        if (t < s.to) return &s;
    return &show_sections[show_section_count - 1];
}
