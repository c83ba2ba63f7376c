// The three platform aliens: pixel art in the palettes of a C64, a VGA PC
// and an Amiga, each with its platform's name under it.
//
// The show draws these 256x128 pictures tall and narrow (2:3 on screen), so
// one art pixel is 15 texels wide and 5 tall: square where it is seen. The
// background is black, because the pictures are both added to the frame and
// used as multiply strobes with clamped edges.
#include <cmath>
#include <cstring>

#include "painters.h"

static const int cell_w = 15, cell_h = 5; // texels per art pixel
static const int art_cols = 16, art_rows = 20;

struct PaletteEntry {
    char key;
    uint32_t rgb;
};

// 'X' cells of the Amiga art take the checker colour of a spinning ball.
struct AlienArt {
    const char *rows[art_rows];
    PaletteEntry palette[10];
    const char *label;
    uint32_t label_rgb;
};

static const AlienArt aliens[3] = {
    // C64: a tentacled squid in the sixteen colours of the machine.
    {{
         "...y........y...",
         "....y......y....",
         ".....GGGGGG.....",
         "...GGGGGGGGGG...",
         "..GGggggggggGG..",
         ".GGggggggggggGG.",
         ".GgwwwggggwwwgG.",
         ".GgwkkwggwkkwgG.",
         ".GgwkkwggwkkwgG.",
         ".GggwwggggwwggG.",
         ".GGggggggggggGG.",
         "..GGggppppggGG..",
         "...GGggggggGG...",
         "....GGGGGGGG....",
         "...GcG.GG.GcG...",
         "..Gc.G.GG.G.cG..",
         ".Gc..G.GG.G..cG.",
         ".c..Gc.cc.cG..c.",
         "c...c..c..c...c.",
         "....c......c....",
     },
     {{'G', 0x9AD284}, {'g', 0x588D43}, {'w', 0xFFFFFF}, {'k', 0x352879}, {'p', 0x6F3D86},
      {'y', 0xB8C76F}, {'c', 0x70A4B2}, {0, 0}},
     "C64",
     0x6C5EB5},
    // VGA PC: a grey visitor in a blue suit, shaded with the EGA greys.
    {{
         ".....LLLLLL.....",
         "...LLLLLLLLLL...",
         "..LLLLLLLLLLLd..",
         ".LLLLLLLLLLLLLd.",
         ".LLLLLLLLLLLLdd.",
         ".LkkkLLLLLkkkLd.",
         ".LkkCkLLLkCkkLd.",
         "..LkkkLLLkkkLd..",
         "..LLkLLLLLkLLd..",
         "...LLLLLLLLLd...",
         "....LLLDDLLd....",
         ".....LLLLLd.....",
         "......LLLL......",
         "....BBBBBBBB....",
         "...BBbbBBbbBB...",
         "..LBBbBggBbBBL..",
         "..L.BBBBBBBB.L..",
         "....BB....BB....",
         "....BB....BB....",
         "...DDD....DDD...",
     },
     {{'L', 0xAAAAAA}, {'D', 0x555555}, {'d', 0x555555}, {'k', 0x0000AA}, {'C', 0x55FFFF},
      {'B', 0x5555FF}, {'b', 0x0000AA}, {'g', 0x55FF55}, {0, 0}},
     "PC",
     0x55FF55},
    // Amiga: a one-eyed ball creature with a red and white checker body.
    {{
         "...o........o...",
         "....o......o....",
         ".....o.XX.o.....",
         "....XXXXXXXX....",
         "...XXXXXXXXXX...",
         "..XXXWWWWWWXXX..",
         "..XXWWWWWWWWXX..",
         ".XXXWWccccWWXXX.",
         ".XXXWccbbccWXXX.",
         ".XXXWccbbccWXXX.",
         ".XXXWWccccWWXXX.",
         "..XXXWWWWWWXXX..",
         "..XXXXXXXXXXXX..",
         "...XXXXppXXXX...",
         "....XXXXXXXX....",
         ".....XXXXXX.....",
         "....oo....oo....",
         "...oo......oo...",
         "..YYY......YYY..",
         "................",
     },
     {{'W', 0xFFFFFF}, {'c', 0x00AAFF}, {'b', 0x000033}, {'o', 0xFF8800}, {'Y', 0xFFEE00},
      {'p', 0xAA00FF}, {0, 0}},
     "AMIGA",
     0xFF8800},
};

// 3x5 pixel letters for the platform names, rows top to bottom.
static const char *const *pixel_glyph(char c) {
    static const char *const C[5] = {"###", "#..", "#..", "#..", "###"};
    static const char *const six[5] = {"###", "#..", "###", "#.#", "###"};
    static const char *const four[5] = {"#.#", "#.#", "###", "..#", "..#"};
    static const char *const P[5] = {"###", "#.#", "###", "#..", "#.."};
    static const char *const A[5] = {"###", "#.#", "###", "#.#", "#.#"};
    static const char *const M[5] = {"#.#", "###", "#.#", "#.#", "#.#"};
    static const char *const I[5] = {"###", ".#.", ".#.", ".#.", "###"};
    static const char *const G[5] = {"###", "#..", "#.#", "#.#", "###"};
    static const char *const blank[5] = {"...", "...", "...", "...", "..."};
    switch (c) {
    case 'C': return C;
    case '6': return six;
    case '4': return four;
    case 'P': return P;
    case 'A': return A;
    case 'M': return M;
    case 'I': return I;
    case 'G': return G;
    default: return blank;
    }
}

static void fill_cell(Image &img, int x0, int y0, int w, int h, Rgb c) {
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++)
            if (x >= 0 && y >= 0 && x < img.w && y < img.h) image_set(img, x, y, c);
}

void paint_alien(Image &img, int variant) {
    const AlienArt &art = aliens[variant];
    Image pix = image_new(img.w, img.h, {0, 0, 0});
    int ox = (img.w - art_cols * cell_w) / 2, oy = 3;
    if (variant == 2) {
        // Copper bars behind the Amiga creature: smooth 12-bit colour ramps.
        for (int bar = 0; bar < 2; bar++) {
            int centre = oy + (6 + bar * 7) * cell_h;
            for (int dy = -6; dy <= 6; dy++) {
                float k = 1 - std::fabs(dy) / 7.0f;
                Rgb c = bar ? Rgb{0.25f * k, 0.55f * k, 1.0f * k} : Rgb{1.0f * k, 0.3f * k, 0.55f * k};
                // Amiga colour registers hold 4 bits per channel.
                c = {std::floor(c.r * 15) / 15, std::floor(c.g * 15) / 15, std::floor(c.b * 15) / 15};
                fill_cell(pix, ox - 8, centre + dy, art_cols * cell_w + 16, 1, rgb_scale(c, 0.55f));
            }
        }
    }
    for (int row = 0; row < art_rows; row++)
        for (int col = 0; col < art_cols; col++) {
            char key = art.rows[row][col];
            if (key == '.') continue;
            Rgb c = {0, 0, 0};
            if (key == 'X') {
                // Checker of a ball turned a little, as on the famous demo.
                float u = (col + 0.5f - 8) / 7.0f, v = (row + 0.5f - 8.5f) / 7.0f;
                float lon = std::asin(std::fmax(-1.0f, std::fmin(1.0f, u / std::sqrt(std::fmax(0.05f, 1 - v * v)))));
                float lat = std::asin(std::fmax(-1.0f, std::fmin(1.0f, v)));
                int check = ((int)std::floor(lon * 2.6f + 0.4f + 8) + (int)std::floor(lat * 2.6f + 8)) & 1;
                c = check ? rgb_hex(0xFF2222) : rgb_hex(0xFFFFFF);
                if (u * u + v * v > 0.7f) c = rgb_scale(c, 0.75f);
            } else {
                for (const PaletteEntry *p = art.palette; p->key; p++)
                    if (p->key == key) c = rgb_hex(p->rgb);
                // 'd' cells are dithered between the two greys, the EGA way.
                if (key == 'd' && ((row + col) & 1)) c = rgb_hex(0xAAAAAA);
            }
            fill_cell(pix, ox + col * cell_w, oy + row * cell_h, cell_w, cell_h, c);
        }
    // The platform's name in blocky letters.
    int n = (int)std::strlen(art.label);
    int lw = 12, lh = 4; // one letter pixel, square on screen
    int total = n * 4 - 1;
    int lx = (img.w - total * lw) / 2, ly = oy + art_rows * cell_h + 3;
    for (int i = 0; i < n; i++) {
        const char *const *g = pixel_glyph(art.label[i]);
        for (int row = 0; row < 5; row++)
            for (int col = 0; col < 3; col++)
                if (g[row][col] == '#')
                    fill_cell(pix, lx + (i * 4 + col) * lw, ly + row * lh, lw, lh, rgb_hex(art.label_rgb));
    }
    // Slight CRT bloom and scanlines.
    Image bloom = pix;
    image_blur(bloom, 2.5f, false);
    img = pix;
    for (int y = 0; y < img.h; y++)
        if (y % 5 == 4)
            for (int x = 0; x < img.w; x++) image_set(img, x, y, rgb_scale(image_get(img, x, y), 0.7f));
    image_composite(img, bloom, 0.35f, BLEND_ADD);
    image_black_border(img, 2);
}
