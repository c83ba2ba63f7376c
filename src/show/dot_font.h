// The dot-matrix font: 4 x 8 dot glyphs for the text scenes and the developer
// statistics overlay.
//
// Owns `font_glyphs`, 256 masks indexed by the character code (unsigned
// byte). Bit 31 - (column + 4 * row) is the dot at that column (0 = left) and
// row (0 = top), so the most significant nibble is the top row. Row 0 is
// empty in every glyph and column 3 (the gap between letters) in every glyph
// but the lower-case t, whose hook reaches it; capitals and digits use rows
// 1 to 5, descenders reach row 6. Codes without a glyph (the space and the full stop
// among them) are 0 and leave an empty cell.
//
// String layout of the text scenes: 4 units per character, 1 unit per row;
// the dot of character i, column c, row r sits at (4i + c, r - 4); the string
// is centred by a shift of -(4n)/2 in x and then turned by 180 degrees about
// x so that row 0 ends up on top. The helpers below are that arithmetic.
#pragma once

#include <cstdint>

enum {
    FONT_COLUMNS = 4,
    FONT_ROWS = 8,
    FONT_CELL = 4,  // layout units per character
};

extern const uint32_t font_glyphs[256];

// The glyph mask of a character (any char value, read as an unsigned byte).
inline uint32_t font_glyph(char ch) {
    return font_glyphs[static_cast<unsigned char>(ch)];
}

// Whether the dot at (column, row) of a glyph mask is lit.
inline bool font_dot(uint32_t glyph, int column, int row) {
    return (glyph >> (31 - (column + FONT_COLUMNS * row))) & 1u;
}

// Layout position of the dot of character i, column c, row r (before the turn
// about x).
inline float text_dot_x(int i, int c) {
    return static_cast<float>(c + FONT_CELL * i);
}
inline float text_dot_y(int r) {
    return static_cast<float>(r - 4);
}

// The x shift that centres a string of n characters: -(4n)/2.
inline float text_centre_shift(int n) {
    return -(FONT_CELL * n) / 2.0f;
}

// Number of lit dots of a NUL-terminated string: one cube (or cube cluster)
// each in the text scenes.
int text_dot_count(const char *text);
