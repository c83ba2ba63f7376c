// The dot-matrix font: the glyph table's invariants and the string layout.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "show/dot_font.h"

namespace {

// Every lit dot of a glyph drawn as '#', rows top to bottom.
std::string picture(uint32_t glyph) {
    std::string rows;
    for (int r = 0; r < FONT_ROWS; r++) {
        for (int c = 0; c < FONT_COLUMNS; c++) rows += font_dot(glyph, c, r) ? '#' : '.';
        rows += '\n';
    }
    return rows;
}

// Row 0 is empty everywhere, and so is column 3, the gap between letters,
// with one exception: the hook of the lower-case t (04644300, bottom row
// "..##") reaches column 3 and touches the next cell. No word of the show
// uses lower case.
TEST(DotFont, RowZeroAndColumnThreeAreEmpty) {
    for (int code = 0; code < 256; code++) {
        SCOPED_TRACE(code);
        for (int c = 0; c < FONT_COLUMNS; c++) EXPECT_FALSE(font_dot(font_glyphs[code], c, 0));
        for (int r = 0; r < FONT_ROWS; r++)
            EXPECT_EQ(font_dot(font_glyphs[code], 3, r), code == 't' && r == 5) << "row " << r;
    }
}

TEST(DotFont, ReadsTheMaskFromTheTopRowDown) {
    EXPECT_EQ(font_glyph('A'), 0x04AEAA00u);
    EXPECT_EQ(picture(font_glyph('A')),
              "....\n"
              ".#..\n"
              "#.#.\n"
              "###.\n"
              "#.#.\n"
              "#.#.\n"
              "....\n"
              "....\n");
    // The descender of g reaches row 6.
    EXPECT_EQ(picture(font_glyph('g')),
              "....\n"
              "....\n"
              "....\n"
              ".#..\n"
              "#.#.\n"
              ".##.\n"
              "##..\n"
              "....\n");
}

TEST(DotFont, OnlyDigitsAtSignAndLettersHaveGlyphs) {
    std::set<int> expected;
    for (int c = '0'; c <= '9'; c++) expected.insert(c);
    for (int c = 'A'; c <= 'Z'; c++) expected.insert(c);
    for (int c = 'a'; c <= 'z'; c++) expected.insert(c);
    expected.insert('@');
    ASSERT_EQ(expected.size(), 63u);
    std::set<int> defined;
    for (int code = 0; code < 256; code++)
        if (font_glyphs[code]) defined.insert(code);
    EXPECT_EQ(defined, expected);
    // Space and full stop among the empty cells; a char above 127 reads as
    // an unsigned index.
    EXPECT_EQ(font_glyph(' '), 0u);
    EXPECT_EQ(font_glyph('.'), 0u);
    EXPECT_EQ(font_glyph(static_cast<char>(0xC1)), 0u);
}

TEST(DotFont, CapitalsAndDigitsStayInRowsOneToFive) {
    const std::string tall = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (char ch : tall) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(font_glyph(ch) & 0xFFu, 0u);  // rows 6 and 7 are the low byte
        EXPECT_NE(font_glyph(ch) & 0x0F000000u, 0u);  // something in row 1
    }
    for (char ch : std::string("fgjpq")) {
        SCOPED_TRACE(ch);
        EXPECT_NE(font_glyph(ch) & 0xF0u, 0u);
    }
}

TEST(DotFont, LayoutPutsFourUnitsPerCharacterAndCentres) {
    EXPECT_EQ(text_dot_x(0, 0), 0);
    EXPECT_EQ(text_dot_x(2, 1), 9);
    EXPECT_EQ(text_dot_y(0), -4);
    EXPECT_EQ(text_dot_y(7), 3);
    EXPECT_EQ(text_centre_shift(4), -8);
    EXPECT_EQ(text_centre_shift(11), -22);
    EXPECT_EQ(text_dot_count("A"), 10);
    EXPECT_EQ(text_dot_count("A A."), 20);  // space and full stop add nothing
    EXPECT_EQ(text_dot_count(""), 0);
}

}  // namespace
