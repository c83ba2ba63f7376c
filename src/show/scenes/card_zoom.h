// Card zoom scene: full-screen picture cards that zoom in and turn a quarter
// turn every half pattern, two cards out of phase, each flickering between
// its normal and colour-inverted picture, strobing black every other 1/128
// pattern. From scene time 2 on the cards give way to a spinning vinyl record
// scratched to the beat.
//
// The scene writes the two textures it shows into tex_pair_a / tex_pair_b
// every frame before drawing; that is its only state. The cards are added to
// the picture (nearest-filtered, clamped at their edges), over a dark
// background when with_background is 1, else over whatever was drawn before.
// t is never negative where the timeline calls the scene.
//
// card_zoom_frame decides everything (pair, inversion, sizes, turns,
// brightness, record) without GL; scene_card_zoom draws it.
#pragma once

struct Texture;

enum { CARD_SCRATCH_STEPS = 64 };

// One frame of the scene: card i (0, 1) is drawn with texture-space size
// factor size * zoom[i], turned 90 * turn[i] degrees, at brightness[i].
struct CardZoomFrame {
    int record;    // 1 from t = 2: the record replaces the cards
    int pair;      // 0..3, the pair of cards (cards only)
    int inverted;  // 1: the colour-inverted pictures (cards only)
    float size;    // S: 5 for cards, 1 for the record
    float zoom[2];
    float turn[2];
    float brightness[2];
};

// The scratch movement per 1/128 pattern within each half pattern.
extern const float card_scratch_table[CARD_SCRATCH_STEPS];

void scene_card_zoom(float t, float level, float zoom, int with_background);

// steady: the cards held on their picture (no black strobe), turning to
// their inverted pictures every two beats instead of every 1/64 pattern.
CardZoomFrame card_zoom_frame(float t, float level, float zoom, int steady = 0);
// The record's turn (quarter turns, before the fixed 0.33) at half-pattern
// time T = 2t: scratched in the first quarter pattern of each half pattern,
// spun back in the second.
float card_record_turn(float half_patterns);
// The two textures the frame shows: the pair's cards, or the record twice.
void card_zoom_textures(const CardZoomFrame *frame, Texture **a, Texture **b);
