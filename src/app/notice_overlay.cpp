// The notices' layout and drawing.
#include "app/notice_overlay.h"

#include <cstring>

#include "platform/display.h"
#include "platform/gl_api.h"
#include "platform/letterbox.h"
#include "show/dot_font.h"

// #.#. / ..#. / .#.. / #... / #.#. in rows 1 to 5, like the digits.
static const uint32_t notice_percent = 0x0A248A00;

uint32_t varnNoticeGlyph(char c) { return c == '%' ? notice_percent : font_glyph(c); }

// Writes the panel first and then the dots line by line; rects needs room for NOTICE_RECTS_MAX
// entries. No lines give no panel either.
int varnNoticeLayout(const char lines[][NOTICE_TEXT_MAX], int count, int box_w, int box_h, NoticeRect *rects) {
    if (count <= 0) return 0;
    // Whole pixels: a picture 1080 high gives dots of 7, one 480 high gives 3, and one 240 high
    // would give 1 and is raised to 2.
    int dot = box_h / 144 < 2 ? 2 : box_h / 144;
    int lit = dot >= 3 ? dot - 1 : dot;
    int widest = 0;
    for (int l = 0; l < count; l++) {
        // strnlen stops at the array's size, so a line that fills it without a terminator is still
        // measured within bounds.
        int n = static_cast<int>(strnlen(lines[l], NOTICE_TEXT_MAX));
        if (n > widest) widest = n;
    }
    // Two dots of room on every side of the lettering: the glyphs' empty top
    // row and their last row (below the descenders) count as one each; the
    // last column of the last character is the gap between letters.
    int panel_w = (FONT_CELL * widest - 1 + 4) * dot, panel_h = (FONT_ROWS * count + 1) * dot;
    // y counts upwards, so the panel hangs from the top edge. At height 1080 with one line of 8
    // rows, the panel is 63 high and starts at 1080 - 14 - 63 = 1003.
    NoticeRect panel = {box_w - 2 * dot - panel_w, box_h - 2 * dot - panel_h, panel_w, panel_h};
    int n = 0;
    rects[n++] = panel;
    int top = panel.y + panel.h - dot;  // below the top padding
    for (int l = 0; l < count; l++) {
        for (int i = 0; i < NOTICE_TEXT_MAX && lines[l][i]; i++) {
            uint32_t glyph = varnNoticeGlyph(lines[l][i]);
            for (int r = 0; r < FONT_ROWS; r++)
                for (int c = 0; c < FONT_COLUMNS; c++) {
                    if (!font_dot(glyph, c, r) || n >= NOTICE_RECTS_MAX) continue;
                    int x = panel.x + 2 * dot + (FONT_CELL * i + c) * dot;
                    // Glyph rows run downwards while y runs upwards; the extra 1 turns the row's
                    // top edge into its bottom edge. In the example above top is 1059, so the
                    // first row starts at 1052.
                    int y = top - (FONT_ROWS * l + r + 1) * dot;
                    // The offset leaves the one-pixel gap below and to the right of the lit
                    // square.
                    rects[n++] = {x, y + (dot - lit), lit, lit};
                }
        }
    }
    return n;
}

void varnDrawNotice(const char lines[][NOTICE_TEXT_MAX], int count) {
    ViewRect box = varnLetterboxRect(screen_width, screen_height);
    // Static keeps the large array off the stack; the calls share it, so they must not overlap.
    static NoticeRect rects[NOTICE_RECTS_MAX];
    int n = varnNoticeLayout(lines, count, box.width, box.height, rects);
    // Leaves before any GL state is touched.
    if (n == 0) return;
    glViewport(box.x, box.y, box.width, box.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, box.width, 0, box.height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Counts down so that unit 0 is the active one when the loop ends.
    for (int unit = 1; unit >= 0; unit--) {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_QUADS);
    for (int i = 0; i < n; i++) {
        // The panel is drawn first so the dots land on top of it; the white set at the first dot
        // holds for all the rest.
        if (i == 0) glColor4f(0, 0, 0, 0.6f);
        else if (i == 1) glColor4f(1, 1, 1, 1);
        const NoticeRect &r = rects[i];
        glVertex2i(r.x, r.y);
        glVertex2i(r.x + r.w, r.y);
        glVertex2i(r.x + r.w, r.y + r.h);
        glVertex2i(r.x, r.y + r.h);
    }
    glEnd();
    glDisable(GL_BLEND);
}
