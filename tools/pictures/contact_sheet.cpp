/*
 * Lays the pictures out in a grid of fixed cells under a title bar and saves the result as one
 * JPEG. The picture table drives the loop: its order fixes each cell, and its entries supply the
 * file name, display proportions and printed size. The sheet is built wholly in memory and written
 * last, so a picture that fails to read leaves no new sheet behind.
 */
#include "contact_sheet.h"

#include <algorithm>
#include <cstdio>

#include "jpeg_file.h"
#include "picture_table.h"
#include "typeset.h"

// Cell layout in pixels: a thumbnail box with a two-line label under it.
static const int columns = 12;
static const int cell_w = 160, cell_h = 152;
static const int thumb_w = 150, thumb_h = 112;
static const int header_h = 56;

bool contact_sheet_write(const std::string &data_dir, const std::string &path) {
    // Rounds up so a partly filled last row still gets its height: 13 pictures need 2 rows.
    int rows = (picture_count + columns - 1) / columns;
    Image sheet = image_new(columns * cell_w + 12, header_h + rows * cell_h + 8, rgb_hex(0x202226));
    view_set(sheet, (float)sheet.w, (float)sheet.h);
    TextStyle title{FONT_SANS_BOLD, 24, 1, 0};
    paint_text(sheet, "QUARRYMOTH", 14, 36, 0, title, rgb_hex(0xF2B84B), 1, BLEND_OVER);
    TextStyle sub{FONT_SANS, 15, 1, 0};
    char line[160];
    std::snprintf(line, sizeof line,
                  "the %d pictures of data/, each shown in the proportions the show displays it at",
                  picture_count);
    paint_text(sheet, line, 14 + text_width("QUARRYMOTH", title) + 16, 35, 0, sub,
               rgb_hex(0xC8CCD4), 1, BLEND_OVER);
    TextStyle name_style{FONT_SANS_BOLD, 12, 1, 0};
    TextStyle size_style{FONT_SANS, 11, 1, 0};
    for (int i = 0; i < picture_count; i++) {
        const PictureEntry &entry = picture_table[i];
        Image pic;
        if (!jpeg_read(data_dir + "/" + entry.name, pic)) {
            std::fprintf(stderr, "contact sheet: cannot read %s/%s\n", data_dir.c_str(), entry.name);
            return false;
        }
        // Fits the width first, then the height if that is too tall: aspect 2 gives 150 by 75,
        // while aspect 1 would give 150 by 150 and becomes 112 by 112.
        int w = thumb_w, h = (int)(thumb_w / entry.shown_aspect + 0.5f);
        if (h > thumb_h) {
            h = thumb_h;
            w = (int)(thumb_h * entry.shown_aspect + 0.5f);
        }
        Image thumb = image_resize(pic, w, h);
        int cx = 6 + (i % columns) * cell_w + cell_w / 2;
        int top = header_h + (i / columns) * cell_h + 4;
        int x0 = cx - w / 2, y0 = top + (thumb_h - h) / 2;
        // Runs one pixel past the thumbnail on each side for the frame; the thumbnail is read only
        // inside its bounds.
        for (int y = -1; y <= h; y++)
            for (int x = -1; x <= w; x++) {
                bool frame = x < 0 || y < 0 || x == w || y == h;
                image_set(sheet, x0 + x, y0 + y, frame ? rgb_hex(0x50545C) : image_get(thumb, x, y));
            }
        float label_y = top + thumb_h + 17;
        paint_text(sheet, entry.name, (float)cx, label_y, 0.5f, name_style, rgb_hex(0xF0F0F0), 1,
                   BLEND_OVER);
        // The escaped bytes are the UTF-8 multiplication sign; the size comes from the table, not
        // the decoded file.
        std::snprintf(line, sizeof line, "%d \xC3\x97 %d", entry.width, entry.height);
        paint_text(sheet, line, (float)cx, label_y + 15, 0.5f, size_style, rgb_hex(0x9098A4), 1,
                   BLEND_OVER);
    }
    return jpeg_write(path, sheet, 88);
}
