// Card zoom scene: the frame decision, then the two picture layers.
#include "show/scenes/card_zoom.h"

#include <algorithm>
#include <cmath>

#include "core/vecmath.h"
#include "gfx/effects.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "show/assets.h"
#include "show/scenes/scene_helpers.h"

// Scratch values of the first 28 eighths of a beat, then 36 eighths of a
// steady forward push (the movement 2, 1.5, 0.675, 0, -1 ... doubled).
const float card_scratch_table[CARD_SCRATCH_STEPS] = {
    4, 3, 1.35f, 0, -2, -1.35f, -2, 2, -4, -3, 2, -1.35f, 2, -2, 2, 4, -3, 0, 2, 1.35f,
    -2, 0, 2, 1.35f, -4, -3, -0.2f, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
};

// The four card pairs, normal and colour-inverted.
static Texture **const card_pairs[4][2][2] = {
    {{&tex_mk64, &tex_pr64}, {&tex_mk64_inv, &tex_pr64_inv}},
    {{&tex_ti64, &tex_fo64}, {&tex_ti64_inv, &tex_fo64_inv}},
    {{&tex_tf64, &tex_2005_64}, {&tex_tf64_inv, &tex_2005_64_inv}},
    {{&tex_br64, &tex_plur64}, {&tex_br64_inv, &tex_plur64_inv}},
};

// Added to the picture, pixel-sharp and clamped at the card's edges.
static const int CARD_FLAGS = RF_RT_VIEWPORT | RF_ADD | RF_NO_DEPTH | RF_NO_CULL | TEX_NEAREST | TEX_CLAMP;
static const float CARD_SIZE = 5;  // a card starts at a fifth of the screen

float card_record_turn(float half_patterns) {
    float tt = half_patterns;
    float g = std::fmod(16 * tt, 1.0f);
    if (static_cast<int>(2 * tt) % 2 == 0) {
        // Sixty-four steps make one half pattern. At tt = 0.25 this reads entry 16, which is -3; g
        // and both sines are 0 there, so the turn is 2.25 * 0.035 * -3, about -0.24.
        float v = card_scratch_table[static_cast<int>(64 * std::fmod(tt, 1.0f))];
        return 2.25f * (0.035f * v * (1 - g) + 0.075f * std::sin(16 * VARN_PI_F * tt) +
                        0.03f * v * std::sin(12 * VARN_PI_F * tt));
    }
    // Runs from -0.25 towards -4.5 over the second quarter pattern. The scratch ends at 0, since g
    // nears 1 and both sines complete whole turns, so the factor for j == 8 starts at 0 to avoid a
    // jump.
    float a = -(4.25f * std::fmod(2 * tt, 1.0f) + 0.25f);
    int j = static_cast<int>(16 * tt) % 16;
    if (j == 8) a *= 1 - (1 - g) * (1 - g);  // eases into the spin back
    if (j == 15) a += 4.25f * g * g;         // and out of it before the next scratch
    return a;
}

CardZoomFrame card_zoom_frame(float t, float level, float zoom, int steady) {
    CardZoomFrame f = {};
    float tt = 2 * t;
    if (tt >= 4) {
        f.record = 1;
        f.size = 1;
        float z = (1.05f - 0.0875f * std::sin(4 * VARN_PI_F * tt)) * zoom;
        float a = card_record_turn(tt) + 0.33f;
        f.zoom[0] = f.zoom[1] = z;
        f.turn[0] = f.turn[1] = a;
        f.brightness[0] = level;
        // Both slots show the vinyl and are added to the picture, so lighting the second one would
        // double the record.
        f.brightness[1] = 0;
        return f;
    }
    f.size = CARD_SIZE;
    const float phase[2] = {std::fmod(tt, 1.0f), std::fmod(tt + 0.5f, 1.0f)};
    for (int i = 0; i < 2; i++) {
        // z falls from 1 to 0 in the first half of the phase and stays 0 for the rest. The phases
        // lie half a cycle apart, so one card moves while the other rests at 0.
        float z = std::max(0.0f, 1 - 2 * phase[i]);
        float m = 2 * (1 - z);
        if (m > 1) m = 2 - m;
        f.zoom[i] = z;
        f.turn[i] = 1 - z;
        // m is 0 at both ends of the zoom and 1 halfway. The square saturates quickly: full
        // brightness holds from about z = 0.92 down to 0.08, and the resting card keeps 0.3.
        f.brightness[i] = std::min(1.0f, (5 * m) * (5 * m) + 0.3f) * level;
    }
    f.pair = static_cast<int>(tt) % 4;
    if (steady) {
        f.inverted = static_cast<int>(4 * tt) % 2;
        return f;
    }
    f.inverted = static_cast<int>(32 * tt) % 2;
    // The dark step is the second half of each inversion step, so a picture is lit for 1/128
    // pattern and dark for the next.
    if (static_cast<int>(64 * tt) % 2 == 1) f.brightness[0] = f.brightness[1] = 0;  // strobe
    return f;
}

void card_zoom_textures(const CardZoomFrame *frame, Texture **a, Texture **b) {
    if (frame->record) {
        *a = *b = tex_vinyl;
        return;
    }
    *a = *card_pairs[frame->pair][frame->inverted][0];
    *b = *card_pairs[frame->pair][frame->inverted][1];
}

void scene_card_zoom(float t, float level, float zoom, int with_background) {
    // Only the value 1 resets the state and fills the screen; any other value, nonzero or not,
    // leaves both alone.
    if (with_background == 1) {
        varnResetState(colour_black);
        const float background[4] = {0.02f * level, 0.04f * level, 0.1f * level, 1};
        fill_screen_color(background, RF_RT_VIEWPORT);
    }
    CardZoomFrame f = card_zoom_frame(t, level, zoom, scene_steady);
    card_zoom_textures(&f, &tex_pair_a, &tex_pair_b);
    float s0 = f.size * f.zoom[0], s1 = f.size * f.zoom[1];
    varnDrawPicture(tex_pair_a, 0, 0, 1, s0, s0, 90 * f.turn[0], f.brightness[0], CARD_FLAGS);
    varnDrawPicture(tex_pair_b, 0, 0, 1, s1, s1, 90 * f.turn[1], f.brightness[1], CARD_FLAGS);
}
