// Beat words: a word on every beat in dot-matrix lettering of small cubes,
// and the two scenes that carry it.
//
// Owns the 128-word table (60-byte NUL-padded records, 7680 bytes): entry i
// is shown during beat i of every block of 128 beats (8 patterns). Each word
// is 2 to 14 upper-case characters (letters, digits, spaces), so a word
// draws at most 32 * 14 = 448 cubes.
//
// draw_beat_word draws into the caller's camera and leaves the modelview
// matrix as it found it; the cubes take the caller's current colour (white
// in every scene). The scenes draw complete frames. Everything is a pure
// function of t (and level).
#pragma once

#include "show/scenes/cube_lettering.h"

enum {
    BEAT_WORD_COUNT = 128,
    BEAT_WORD_SIZE = 60,  // bytes per record, NUL-padded
    BEAT_WORD_MAX_LENGTH = 14,
};

extern const char beat_words[BEAT_WORD_COUNT][BEAT_WORD_SIZE];

// The entry shown at t: (int)fmod(16t, 128), folded into 0..127 for t < 0.
int beat_word_index(float t);

// The cubes of a word at dot scale d (the beat's triangle wave): dot of
// character i, column c, row r at (c + 4i, r - 4, 0), scaled by 0.5d, in
// the lettering frame (centred and turned about x by the caller). `out`
// holds 32 * strlen(word) entries; returns the number written.
int beat_word_cubes(const char *word, float d, CubeTransform *out);

// The word of beat floor(16t) as cubes rushing from 30 to 18 units away
// during the beat and stretching vertically by half, over a glowing slab.
void draw_beat_word(float t);

// Complete frames: background, picture layers, camera, word.
void scene_words_balls(float t, float level);
void scene_words_lights(float t, float level);
