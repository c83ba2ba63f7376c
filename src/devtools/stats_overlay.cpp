// The statistics overlay and the message panel.
#include "devtools/stats_overlay.h"

#include <cstdio>
#include <cstring>

#include "core/timer.h"
#include "gfx/binding.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "platform/letterbox.h"
#include "show/dot_font.h"

// Turns a bit-packed font into a byte-per-dot atlas, stamps text from it into RGBA panels in
// memory, and draws each panel as one blended quad. varnInitOverlay has to come first, because
// printing reads the atlas and drawing needs the textures. varnDrawStats measures, formats, prints
// and draws in one call, whereas varnDrawMessages only shows what earlier varnPanelPrint calls
// left in message_panel.
unsigned char font_atlas[OVERLAY_SIZE * OVERLAY_SIZE];
unsigned char stats_panel[OVERLAY_SIZE * OVERLAY_SIZE * 4];
unsigned char message_panel[OVERLAY_SIZE * OVERLAY_SIZE * 4];
Texture *tex_stats_panel = nullptr, *tex_message_panel = nullptr;
FrameRate stats_frame_rate = {0.0, 0.0, 0.0, 0.0, 0};

void varnBuildFontAtlas(const uint32_t font[256], unsigned char atlas[OVERLAY_SIZE * OVERLAY_SIZE]) {
    memset(atlas, 0, OVERLAY_SIZE * OVERLAY_SIZE);
    // A cell row is 8 * 128 = 1024 bytes. Glyph 65 therefore starts at 4 * 1024 + 1 * 8 = 4104,
    // and its dot at column 2, row 1 comes from bit 25.
    for (int c = 0; c < 256; c++)
        for (int row = 0; row < 8; row++)
            for (int column = 0; column < 4; column++)
                if (font[c] >> (31 - (column + 4 * row)) & 1)
                    atlas[(c >> 4) * 1024 + row * OVERLAY_SIZE + (c & 15) * 8 + column] = 255;
}

void varnInitOverlay() {
    varnBuildFontAtlas(font_glyphs, font_atlas);
    tex_stats_panel = varnSolidTexture(OVERLAY_SIZE, OVERLAY_SIZE, 0, 0, 0, 0, 1, 1, 1, TEX_NO_MIPMAP);
    tex_message_panel = varnSolidTexture(OVERLAY_SIZE, OVERLAY_SIZE, 0, 0, 0, 0, 1, 1, 1, TEX_NO_MIPMAP);
}

void varnPanelPrint(unsigned char *panel, int *line, const char *text) {
    const size_t panel_bytes = OVERLAY_SIZE * OVERLAY_SIZE * 4;
    if (*line == 0) memset(panel, 0, panel_bytes);
    for (int i = 0; text[i]; i++) {
        // Plain char may be signed; without the cast, bytes above 127 would index before the
        // atlas.
        int c = static_cast<unsigned char>(text[i]);
        const unsigned char *glyph = font_atlas + (c >> 4) * 1024 + (c & 15) * 8;
        for (int r = 0; r < 8; r++) {
            for (int k = 0; k < 4; k++) {
                // A long line runs on into the next pixel row; nothing past the panel.
                size_t at = (static_cast<size_t>(OVERLAY_LINE_HEIGHT * *line + r) * OVERLAY_SIZE +
                             OVERLAY_CHAR_WIDTH * i + k) * 4;
                if (at >= panel_bytes) continue;
                memset(panel + at, glyph[r * OVERLAY_SIZE + k], 4);
            }
        }
    }
    (*line)++;
}

void varnStatsPrint(const char *text) { varnPanelPrint(stats_panel, &stats_line_count, text); }

void varnFrameRateUpdate(FrameRate *rate, double now_ms) {
    if (rate->frames > 0) {
        // Two frames within the clock's resolution keep the last rate.
        if (now_ms > rate->previous_ms) rate->last = 1000.0 / (now_ms - rate->previous_ms);
        rate->sum += rate->last;
        // frames is not yet incremented, so it equals the number of intervals. This is the mean of
        // the rates: calls at 0, 10 and 30 ms give 100 and 50, average 75.
        rate->average = rate->sum / rate->frames;
    }
    rate->frames++;
    rate->previous_ms = now_ms;
}

// Uploads a panel and draws it as 128 x 128 screen pixels at the left edge of
// the letterbox area, from y0 to y0 + its height (GL units).
static void draw_panel(Texture *tex, unsigned char *panel, float y0) {
    varnUpdateTexture(tex, panel);
    varnOrtho(0);
    varnBindTexture(tex, TEX_NEAREST);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_BLEND);
    // Gives source + picture * (1 - source): black panel pixels leave the picture unchanged and
    // white ones turn it white.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
    // One screen pixel per panel pixel: 128 pixels are 256 / size of the
    // letterbox's two units.
    ViewRect box = varnLetterboxRect(screen_width, screen_height);
    float x1 = -1.0f + 256.0f / box.width;
    float y1 = y0 + 256.0f / box.height;
    float z = clip_near + 0.001f;
    // Texture row 0 (the first line printed) at the top.
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex3f(-1, y0, z);
    glTexCoord2f(1, 1);
    glVertex3f(x1, y0, z);
    glTexCoord2f(1, 0);
    glVertex3f(x1, y1, z);
    glTexCoord2f(0, 0);
    glVertex3f(-1, y1, z);
    glEnd();
}

void varnFormatStats(char lines[5][50], float time, const FrameRate *rate, int vertices, int polygons,
                     const int bits[6]) {
    snprintf(lines[0], 50, "time: %5.2f", time);
    snprintf(lines[1], 50, "fps: %6.4f avg:%6.4f", rate->last, rate->average);
    snprintf(lines[2], 50, "vc:%i pc:%i", vertices, polygons);
    snprintf(lines[3], 50, "bpp:%i  alpha:%i", bits[0] + bits[1] + bits[2], bits[3]);
    snprintf(lines[4], 50, "zbuffer:%i  stencil:%i", bits[4], bits[5]);
}

void varnDrawStats(float time) {
    // The interval runs between calls of this function, so call it once per frame; a spell without
    // the overlay counts as one long frame.
    varnFrameRateUpdate(&stats_frame_rate, varnClockMs());
    static const GLenum queries[6] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS,
                                      GL_ALPHA_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS};
    int bits[6];
    for (int i = 0; i < 6; i++) {
        // A query that GL rejects leaves value untouched, so it prints as 0.
        GLint value = 0;
        glGetIntegerv(queries[i], &value);
        bits[i] = value;
    }
    char lines[5][50];
    varnFormatStats(lines, time, &stats_frame_rate, vertex_count, poly_count, bits);
    for (const char *line : lines) varnStatsPrint(line);
    glDisable(GL_TEXTURE_1D);
    // Puts the quad's top edge at exactly 1: with a box 480 high, y0 is about 0.467 and the height
    // 0.533.
    draw_panel(tex_stats_panel, stats_panel, 1.0f - 256.0f / varnLetterboxRect(screen_width, screen_height).height);
}

void varnDrawMessages() { draw_panel(tex_message_panel, message_panel, -1.0f); }
