// The 63 glyphs of the dot-matrix font; every other code is an empty cell.
#include "show/dot_font.h"

// One entry per character code, sixteen codes a line. A mask reads as eight
// hexadecimal digits, one per row from the top, the leftmost dot in each
// digit's highest bit: 'A' = 04AEAA00 is empty, .#.., #.#., ###., #.#., #.#.,
// empty, empty.
const uint32_t font_glyphs[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0..15
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 16..31
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 32..47
    // 48..63: 0 1 2 3 4 5 6 7 8 9
    0x06AAAC00, 0x04C44400, 0x04248E00, 0x0C242C00, 0x08AE2200, 0x0E8C2C00, 0x048CA400, 0x0E244400,
    0x04A4A400, 0x04A62400, 0, 0, 0, 0, 0, 0,
    // 64..79: @ A B C D E F G H I J K L M N O
    0x04AA8400, 0x04AEAA00, 0x0CACAC00, 0x06888600, 0x0CAAAC00, 0x0E8C8E00, 0x0E8C8800, 0x068AA600,
    0x0AAEAA00, 0x04444400, 0x02222C00, 0x0AACAA00, 0x08888E00, 0x0AEEAA00, 0x0AEEEA00, 0x04AAA400,
    // 80..95: P Q R S T U V W X Y Z
    0x0CAC8800, 0x04AAA600, 0x0CACAA00, 0x0E8E2E00, 0x0E444400, 0x0AAAA400, 0x0AAA4400, 0x0AAEEA00,
    0x0AA4AA00, 0x0AA44400, 0x0E248E00, 0, 0, 0, 0, 0,
    // 96..111: a b c d e f g h i j k l m n o
    0, 0x0426A600, 0x088CA400, 0x00068600, 0x0226A400, 0x004E8600, 0x02464440, 0x0004A6C0,
    0x088CAA00, 0x04044400, 0x04044480, 0x088ACA00, 0x04444200, 0x000CEA00, 0x000CAA00, 0x0004A400,
    // 112..127: p q r s t u v w x y z
    0x0004AC80, 0x0004A620, 0x00068800, 0x00064C00, 0x04644300, 0x000AA600, 0x000AA400, 0x000AE600,
    0x000A4A00, 0x000A4400, 0x000C4600, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 128..143
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 144..159
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 160..175
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 176..191
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 192..207
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 208..223
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 224..239
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 240..255
};

int text_dot_count(const char *text) {
    int dots = 0;
    for (const char *p = text; *p; p++) {
        uint32_t glyph = font_glyph(*p);
        for (int r = 0; r < FONT_ROWS; r++)
            for (int c = 0; c < FONT_COLUMNS; c++) dots += font_dot(glyph, c, r);
    }
    return dots;
}
