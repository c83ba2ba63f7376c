// The statistics overlay and the message panel: developer panels printed in
// the dot-matrix font over the finished picture.
//
// Owns the 128 x 128 glyph atlas (built once from the dot-matrix font: glyph
// c in the 8 x 8 cell at column (c & 15) * 8, row (c >> 4) * 8, its 4 x 8
// dots 255 or 0), the two 128 x 128 RGBA panels with their textures, and the
// frame-rate state. The panels' line counters live with the per-frame state
// of gfx/render_state.h, so every render-state reset starts them at line 0.
//
// Lines are 9 pixels apart, characters 5; nothing wraps or clips: a line
// longer than 25 characters runs on into the next pixel row of the panel;
// dots that would land past the panel's last byte are dropped. The
// statistics panel is drawn at the top left of the letterbox area, the
// message panel at the bottom left, one screen pixel per panel pixel, added
// with the screen blend. Main thread, GL context current.
#pragma once

#include <cstdint>

struct Texture;

enum { OVERLAY_SIZE = 128, OVERLAY_LINE_HEIGHT = 9, OVERLAY_CHAR_WIDTH = 5 };

extern unsigned char font_atlas[OVERLAY_SIZE * OVERLAY_SIZE];
extern unsigned char stats_panel[OVERLAY_SIZE * OVERLAY_SIZE * 4];
extern unsigned char message_panel[OVERLAY_SIZE * OVERLAY_SIZE * 4];
extern Texture *tex_stats_panel, *tex_message_panel;

// The frame-rate measurement: the previous frame's clock, the last rate, the
// running sum of rates, their average and how many frames have been seen.
struct FrameRate {
    double previous_ms;
    double last;
    double sum;
    double average;
    int frames;
};
extern FrameRate stats_frame_rate;

// The atlas of a 256-glyph font (bit 31 - (column + 4 row) lights a dot).
void varnBuildFontAtlas(const uint32_t font[256], unsigned char atlas[OVERLAY_SIZE * OVERLAY_SIZE]);
// Builds the atlas from the show's font and creates the two panel textures
// (black, transparent, no mipmaps).
void varnInitOverlay();

// Prints one line into a panel at the line `*line`, clearing the panel first
// when *line is 0, then advances *line.
void varnPanelPrint(unsigned char *panel, int *line, const char *text);
// One line of the statistics panel.
void varnStatsPrint(const char *text);

// Counts a frame at clock `now_ms`: from the second frame on, the rate is
// 1000 / (now - previous) (the last rate again when no time passed) and the
// average the sum over the frames measured.
void varnFrameRateUpdate(FrameRate *rate, double now_ms);

// The five statistics lines as printed: time, frame rate and average, vertex
// and polygon counts, colour and alpha bits, depth and stencil bits (`bits`:
// red, green, blue, alpha, depth, stencil).
void varnFormatStats(char lines[5][50], float time, const FrameRate *rate, int vertices, int polygons,
                     const int bits[6]);
// The five statistics lines (time, frame rate, counts, colour and depth bits),
// uploaded and drawn at the top left.
void varnDrawStats(float time);
// The message panel, uploaded and drawn at the bottom left.
void varnDrawMessages();
