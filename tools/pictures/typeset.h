// Lettering for the picture generator: DejaVu faces through FreeType, laid
// out in view coordinates (raster.h) so that text painted into a picture the
// show stretches comes out with natural proportions on screen.
//
// Invariants callers rely on:
// - typeset_open() is called once per painting thread before it paints and
//   fails loudly
//   (exit code 1) when a font file is missing; the font paths are fixed at
//   build time.
// - Glyphs are placed with sub-pixel accuracy and no hinting, so the same
//   text gives the same pixels on every run.
#pragma once

#include "raster.h"

enum FontId { FONT_SANS, FONT_SANS_BOLD, FONT_MONO_BOLD, FONT_SERIF_BOLD, FONT_COUNT };

struct TextStyle {
    FontId font = FONT_SANS_BOLD;
    float size = 16;     // em height in view units
    float width = 1;     // horizontal scale of the glyphs (1 = as designed)
    float tracking = 0;  // extra space after each glyph, in ems
};

void typeset_open();
void typeset_close();

// Advance width of the text in view units.
float text_width(const char *text, const TextStyle &style);

// Paints text with its baseline at view y, starting at view x minus
// align * width (0 left, 0.5 centred, 1 right). With a colour callback each
// pixel takes the callback's colour at its view position instead of c.
void paint_text(Image &img, const char *text, float x, float y, float align,
                const TextStyle &style, Rgb c, float alpha, BlendMode mode,
                const std::function<Rgb(float, float)> &colour_at = nullptr);

// The largest size (at most max_size) at which the text fits max_width.
float text_fit(const char *text, TextStyle style, float max_width, float max_size);
