/*
 * Measures and paints single lines of UTF-8 text through FreeType. Both jobs start in face_for,
 * which resizes the thread's shared face for the style and the current view, then walk the string
 * one character at a time in pixels, adding kerning, advances and tracking. Results return to view
 * units through view.kx. paint_text measures first, because alignment needs the full width. On
 * each thread typeset_open has to run before any of this, and typeset_close comes last.
 */
#include "typeset.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <ft2build.h>
#include FT_FREETYPE_H

// Each painting thread opens its own library and faces (FreeType objects
// are not shared between threads).
static thread_local FT_Library ft_library;
static thread_local FT_Face ft_faces[FONT_COUNT];

// Indexed by FontId, so the order must match the enum.
static const char *const font_paths[FONT_COUNT] = {
    PICTURE_FONT_SANS,
    PICTURE_FONT_SANS_BOLD,
    PICTURE_FONT_MONO_BOLD,
    PICTURE_FONT_SERIF_BOLD,
};

void typeset_open() {
    if (FT_Init_FreeType(&ft_library)) {
        std::fprintf(stderr, "pictures: cannot start FreeType\n");
        std::exit(1);
    }
    for (int i = 0; i < FONT_COUNT; i++)
        if (FT_New_Face(ft_library, font_paths[i], 0, &ft_faces[i])) {
            std::fprintf(stderr, "pictures: cannot open font %s\n", font_paths[i]);
            std::exit(1);
        }
}

void typeset_close() {
    // Faces go before the library, since FT_Done_FreeType also destroys any face still open.
    for (int i = 0; i < FONT_COUNT; i++) FT_Done_Face(ft_faces[i]);
    FT_Done_FreeType(ft_library);
}

// Sets the face to the style's size in pixels of the current view and
// returns it; advances come back in pixels.
static FT_Face face_for(const TextStyle &style, float &px_w, float &px_h) {
    FT_Face face = ft_faces[style.font];
    // view.kx and view.ky are view units per pixel: size 16 at ky 0.5 gives 32 pixels.
    px_h = style.size / view.ky;
    px_w = style.size * style.width / view.kx;
    // Sizes are in 1/64 point, and at 72 dpi one point is one pixel.
    FT_Set_Char_Size(face, (FT_F26Dot6)std::lround(px_w * 64), (FT_F26Dot6)std::lround(px_h * 64),
                     72, 72);
    return face;
}

// Decodes one UTF-8 character and advances the pointer.
static unsigned next_char(const char *&p) {
    unsigned c = (unsigned char)*p++;
    if (c < 0x80) return c;
    // The lead byte gives the number of continuation bytes and the mask for its own bits: 0xE2
    // means two more and keeps 0x02, so E2 82 AC becomes 0x20AC. The loop stops at the terminator,
    // so a truncated sequence cannot run past the string.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    c &= 0x3F >> extra;
    while (extra-- > 0 && *p) c = (c << 6) | ((unsigned char)*p++ & 0x3F);
    return c;
}

static float advance_px(FT_Face face, const char *text) {
    float pen = 0;
    FT_UInt prev = 0;
    for (const char *p = text; *p;) {
        FT_UInt gi = FT_Get_Char_Index(face, next_char(p));
        // Index 0 is the missing glyph, which takes no kerning; prev is also 0 at the start.
        if (prev && gi) {
            FT_Vector k;
            FT_Get_Kerning(face, prev, gi, FT_KERNING_UNFITTED, &k);
            pen += k.x / 64.0f;
        }
        FT_Set_Transform(face, nullptr, nullptr);
        FT_Load_Glyph(face, gi, FT_LOAD_NO_HINTING);
        // The linear advance is 16.16 fixed point and unrounded.
        pen += face->glyph->linearHoriAdvance / 65536.0f;
        prev = gi;
    }
    return pen;
}

float text_width(const char *text, const TextStyle &style) {
    float px_w, px_h;
    FT_Face face = face_for(style, px_w, px_h);
    int n = 0;
    for (const char *p = text; *p;) {
        next_char(p);
        n++;
    }
    return (advance_px(face, text) + style.tracking * px_w * n) * view.kx;
}

float text_fit(const char *text, TextStyle style, float max_width, float max_size) {
    style.size = max_size;
    float w = text_width(text, style);
    if (w <= max_width) return max_size;
    // Unhinted advances and tracking both scale with size, so one proportion suffices: width 200
    // at size 40 fits 150 at size 30.
    return max_size * max_width / w;
}

void paint_text(Image &img, const char *text, float x, float y, float align,
                const TextStyle &style, Rgb c, float alpha, BlendMode mode,
                const std::function<Rgb(float, float)> &colour_at) {
    float width = text_width(text, style);
    float px_w, px_h;
    FT_Face face = face_for(style, px_w, px_h);
    float pen = (x - align * width) / view.kx; // pixels
    float base = y / view.ky;
    FT_UInt prev = 0;
    for (const char *p = text; *p;) {
        FT_UInt gi = FT_Get_Char_Index(face, next_char(p));
        if (prev && gi) {
            FT_Vector k;
            FT_Get_Kerning(face, prev, gi, FT_KERNING_UNFITTED, &k);
            pen += k.x / 64.0f;
        }
        prev = gi;
        // The fractional part of the pen goes into the outline, so glyphs sit
        // at their exact sub-pixel positions.
        float ix = std::floor(pen), iy = std::floor(base);
        // FreeType's y axis points up while image rows run down, hence iy - base.
        FT_Vector delta = {(FT_Pos)std::lround((pen - ix) * 64), (FT_Pos)std::lround((iy - base) * 64)};
        FT_Set_Transform(face, nullptr, &delta);
        if (FT_Load_Glyph(face, gi, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) == 0) {
            FT_GlyphSlot g = face->glyph;
            const FT_Bitmap &bm = g->bitmap;
            for (unsigned row = 0; row < bm.rows; row++)
                for (unsigned col = 0; col < bm.width; col++) {
                    unsigned char v = bm.buffer[row * bm.pitch + col];
                    if (!v) continue;
                    int tx = (int)ix + g->bitmap_left + (int)col;
                    int ty = (int)iy - g->bitmap_top + (int)row;
                    Rgb colour = colour_at ? colour_at((tx + 0.5f) * view.kx, (ty + 0.5f) * view.ky) : c;
                    image_blend(img, tx, ty, colour, alpha * v / 255.0f, mode);
                }
        }
        // Same load as in advance_px, so the pen moves by the measured amounts, even when
        // rendering failed.
        FT_Set_Transform(face, nullptr, nullptr);
        FT_Load_Glyph(face, gi, FT_LOAD_NO_HINTING);
        pen += face->glyph->linearHoriAdvance / 65536.0f + style.tracking * px_w;
    }
}
