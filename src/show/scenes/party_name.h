// Party-name scene: TARN, FEST, "2005" and a third line, one a pattern, as
// large dot-matrix lettering in which every lit dot is a cluster of three
// spinning cubes; in its full form inside a star tunnel with a stream of 500
// glowing particles, in its reduced form over background and fog alone.
//
// Owns the 12-line table (12-byte NUL-padded records: TARN, FEST, 2005, the
// town at half size, then eight empty lines) and the scene's own star field,
// built on the scene's first call whatever its arguments and kept for the
// run. A line of n characters draws at most 3 * 32 * n cubes; the longest
// (11 characters) stays under 1,100. Apart from the star field everything is
// a pure function of t, level and the form.
#pragma once

#include "show/scenes/cube_lettering.h"
#include "show/scenes/star_field.h"

enum {
    PARTY_LINE_COUNT = 12,
    PARTY_LINE_SIZE = 12,  // bytes per record: up to 11 characters and a NUL
    PARTY_HALF_SIZE_LINE = 3,
    PARTY_CUBES_PER_DOT = 3,
};

extern const char party_lines[PARTY_LINE_COUNT][PARTY_LINE_SIZE];

// The scene's star field (calls counts the scene's calls).
extern StarField party_stars;

// The line shown at t: (int)t % 12, folded into 0..11 for t < 0.
int party_line_index(float t);

// The cubes of a line at dot scale d (the 4-beat triangle wave): for the dot
// of character i (code ch), column c, row r, three cubes under
// translate (c + 4i, r - 4, 0), scale 0.5d, a fixed per-dot turn of
// 0.83642 (c + r + ch + i) degrees about (0.75 (c%3 - 1), 0.75 (1 - r%3),
// 0.75 (ch%3 - 1)), then for cube j a common swing of 188 (0.5 - d) degrees
// about (1 - (r+j)%3, 1 - (c+j)%3, 1 - (ch+j)%3) and a scale of
// 1.25 + 0.01j. A zero axis leaves its rotation out. `out` holds
// 3 * 32 * strlen(line) entries; returns the number written.
int party_word_cubes(const char *line, float d, CubeTransform *out);

// Line (int)t % 12 into the caller's camera; leaves the modelview matrix as
// it found it. Line 3 is drawn at half size.
void draw_party_word(float t);

// A complete frame; full = 1 adds the tunnel and the particles (and updates
// the stream positions), any other value draws the reduced form.
void scene_party_name(float t, float level, int full);
