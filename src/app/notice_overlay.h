// Notices over the picture: a line or two in the dot-matrix font ("PAUSED",
// "VOLUME 70%", "MUTE") at the top right of the picture area, white dots on
// a dark translucent panel, drawn after the show's frame is finished (so the
// flash limiter never sees them) and before the swap.
//
// A dot is a square of the picture's height / 144 pixels (at least 2), with a
// one-pixel gap from 3 pixels up; lines are 8 dots apart inside a panel
// with two dots of room around the lettering, two dots in from the picture's
// edges. The font's glyphs,
// with a per cent sign of the notices' own (the show's font has none).
#pragma once

#include <cstdint>

#include "app/player_controls.h"

struct NoticeRect {
    int x, y, w, h;  // pixels from the picture area's lower left
};

enum { NOTICE_RECTS_MAX = 1 + NOTICE_LINES_MAX * NOTICE_TEXT_MAX * 32 };

// The glyph of a notice's character: the font's, or the notices' '%'.
uint32_t varnNoticeGlyph(char c);
// The panel (first) and the lit dots of the lines in a picture area of
// box_w x box_h pixels: returns how many rectangles were written.
int varnNoticeLayout(const char lines[][NOTICE_TEXT_MAX], int count, int box_w, int box_h, NoticeRect *rects);
// Draws the lines over the finished frame. Main thread, GL context current.
void varnDrawNotice(const char lines[][NOTICE_TEXT_MAX], int count);
