// The statistics overlay: atlas bytes, panel printing, the lines, the frame
// rate, and the panels on screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devtools/stats_overlay.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "support/gl_context.h"

namespace {

int atlas_at(const unsigned char *atlas, int c, int row, int column) {
    return atlas[(c >> 4) * 1024 + row * 128 + (c & 15) * 8 + column];
}

// The dots of a glyph read back from an atlas, row by row ('#' lit).
std::string glyph_rows(const unsigned char *atlas, int c) {
    std::string rows;
    for (int r = 0; r < 8; r++) {
        for (int k = 0; k < 8; k++) rows += atlas_at(atlas, c, r, k) == 255 ? '#' : atlas_at(atlas, c, r, k) ? '?' : '.';
        rows += '\n';
    }
    return rows;
}

std::string repeated_row(const char *row) {
    std::string rows;
    for (int r = 0; r < 8; r++) rows += row;
    return rows;
}

TEST(FontAtlas, BitsMostSignificantFirstAlongEachRow) {
    uint32_t font[256] = {};
    font['A'] = 0x04AEAA00;
    font[200] = 0x80000001;  // the top-left and the bottom-right dot of a cell in the second half
    font[255] = 0xFFFFFFFF;
    std::vector<unsigned char> atlas(128 * 128, 0x77);
    varnBuildFontAtlas(font, atlas.data());
    EXPECT_EQ(glyph_rows(atlas.data(), 'A'),
              "........\n"
              ".#......\n"
              "#.#.....\n"
              "###.....\n"
              "#.#.....\n"
              "#.#.....\n"
              "........\n"
              "........\n");
    EXPECT_EQ(atlas[12 * 1024 + 0 * 128 + 8 * 8 + 0], 255);  // glyph 200: cell row 12, column 8
    EXPECT_EQ(atlas[12 * 1024 + 7 * 128 + 8 * 8 + 3], 255);
    EXPECT_EQ(glyph_rows(atlas.data(), 255), repeated_row("####....\n")) << "the right half of a cell stays empty";
    int lit = 0;
    for (unsigned char b : atlas) lit += b == 255;
    EXPECT_EQ(lit, 10 + 2 + 32) << "everything else cleared";
}

TEST(FontAtlas, TheShowFontIsInTheOverlayAtlas) {
    varnTestOpenContext();
    varnInitOverlay();
    // Entries of the dot-matrix font: A, 0 and a descender.
    EXPECT_EQ(glyph_rows(font_atlas, 'A'),
              "........\n.#......\n#.#.....\n###.....\n#.#.....\n#.#.....\n........\n........\n");
    EXPECT_EQ(glyph_rows(font_atlas, '0'),
              "........\n.##.....\n#.#.....\n#.#.....\n#.#.....\n##......\n........\n........\n");
    EXPECT_EQ(glyph_rows(font_atlas, 'g'),
              "........\n........\n........\n.#......\n#.#.....\n.##.....\n##......\n........\n");
    EXPECT_EQ(glyph_rows(font_atlas, ' '), repeated_row("........\n"));
    ASSERT_NE(tex_stats_panel, nullptr);
    ASSERT_NE(tex_message_panel, nullptr);
    EXPECT_EQ(tex_stats_panel->width, 128);
}

// A font where every glyph is a full 4 x 8 block, for placement tests.
struct BlockFont : ::testing::Test {
    void SetUp() override {
        uint32_t font[256];
        for (uint32_t &g : font) g = 0xFFFFFFFF;
        font[' '] = 0;
        varnBuildFontAtlas(font, font_atlas);
    }
};

TEST_F(BlockFont, CharactersFiveApartLinesNineApartInAllFourBytes) {
    std::vector<unsigned char> panel(128 * 128 * 4, 0x55);
    int line = 0;
    varnPanelPrint(panel.data(), &line, "x x");
    varnPanelPrint(panel.data(), &line, "x");
    EXPECT_EQ(line, 2);
    auto at = [&](int x, int y) { return &panel[(static_cast<size_t>(y) * 128 + x) * 4]; };
    const unsigned char lit[4] = {255, 255, 255, 255}, dark[4] = {0, 0, 0, 0};
    struct Case { int x, y; bool on; } cases[] = {
        {0, 0, true}, {3, 7, true}, {4, 0, false},    // first cell, its gap column
        {5, 0, false}, {8, 7, false},                 // the space
        {10, 0, true}, {13, 7, true}, {14, 0, false}, // third character at x = 10
        {0, 8, false},                                // the blank row between lines
        {0, 9, true}, {3, 16, true}, {0, 17, false},  // the second line at y = 9
        {20, 20, false},                              // cleared on line 0
    };
    for (const Case &c : cases)
        EXPECT_EQ(memcmp(at(c.x, c.y), c.on ? lit : dark, 4), 0) << c.x << "," << c.y;
}

TEST_F(BlockFont, LineZeroClearsThePanelLaterLinesDoNot) {
    std::vector<unsigned char> panel(128 * 128 * 4, 0);
    int line = 0;
    varnPanelPrint(panel.data(), &line, "xxxxxxxxxxxxxxxxxxxx");
    varnPanelPrint(panel.data(), &line, "");
    EXPECT_EQ(panel[(5 * 128 + 50) * 4], 255) << "line 1 keeps line 0";
    line = 0;
    varnPanelPrint(panel.data(), &line, "");
    EXPECT_EQ(panel[(5 * 128 + 50) * 4], 0) << "a new frame starts clean";
}

TEST_F(BlockFont, LongLinesRunOnButNeverPastThePanel) {
    // A 30-character line: characters 26.. run into the next pixel row.
    std::vector<unsigned char> panel(128 * 128 * 4 + 4096, 0xAB);
    int line = 0;
    varnPanelPrint(panel.data(), &line, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    // Character 26 starts at x = 130: pixel 2 of the next row.
    EXPECT_EQ(panel[(1 * 128 + 2) * 4], 255);
    // On the last line that fits only partly, nothing is written past the panel.
    line = 14;  // rows 126.. 133
    varnPanelPrint(panel.data(), &line, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    EXPECT_EQ(panel[(127 * 128 + 0) * 4], 255);
    for (size_t i = 128 * 128 * 4; i < panel.size(); i++) ASSERT_EQ(panel[i], 0xAB) << "byte " << i;
}

TEST(StatsLines, TheFiveLinesAsPrinted) {
    FrameRate rate = {0, 59.5, 119.0, 59.5, 3};
    const int bits[6] = {8, 8, 8, 8, 24, 0};
    char lines[5][50];
    varnFormatStats(lines, 3.14159f, &rate, 1234, 567, bits);
    EXPECT_STREQ(lines[0], "time:  3.14");
    EXPECT_STREQ(lines[1], "fps: 59.5000 avg:59.5000");
    EXPECT_STREQ(lines[2], "vc:1234 pc:567");
    EXPECT_STREQ(lines[3], "bpp:24  alpha:8");
    EXPECT_STREQ(lines[4], "zbuffer:24  stencil:0");
    varnFormatStats(lines, 39.5f, &rate, 0, 0, bits);
    EXPECT_STREQ(lines[0], "time: 39.50");
}

TEST(FrameRateUpdate, FirstFrameShowsZeroThenMeasures) {
    FrameRate rate = {};
    varnFrameRateUpdate(&rate, 1000.0);
    EXPECT_EQ(rate.last, 0.0);
    EXPECT_EQ(rate.average, 0.0);
    char lines[5][50];
    const int bits[6] = {};
    varnFormatStats(lines, 0, &rate, 0, 0, bits);
    EXPECT_STREQ(lines[1], "fps: 0.0000 avg:0.0000");
    varnFrameRateUpdate(&rate, 1020.0);  // 20 ms: 50 fps
    EXPECT_DOUBLE_EQ(rate.last, 50.0);
    EXPECT_DOUBLE_EQ(rate.average, 50.0);
    varnFrameRateUpdate(&rate, 1060.0);  // 40 ms: 25 fps
    EXPECT_DOUBLE_EQ(rate.last, 25.0);
    EXPECT_DOUBLE_EQ(rate.average, 37.5);
    varnFrameRateUpdate(&rate, 1060.0);  // no time passed: the last rate again, never infinity
    EXPECT_DOUBLE_EQ(rate.last, 25.0);
    EXPECT_DOUBLE_EQ(rate.average, 100.0 / 3);
    EXPECT_EQ(rate.frames, 4);
}

// Reads the window's RGB pixels.
std::vector<unsigned char> read_window() {
    std::vector<unsigned char> px(static_cast<size_t>(screen_width) * screen_height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screen_width, screen_height, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    return px;
}

TEST(StatsOnScreen, PanelPixelsLandOneToOneInTheLetterboxCorners) {
    varnTestOpenContext();
    varnInitOverlay();
    stats_frame_rate = FrameRate{};
    varnResetState(colour_black);
    varnDrawStats(3.14159f);
    // A glyph in the message panel too (nothing in the show prints there).
    varnPanelPrint(message_panel, &message_line_count, "Hi");
    varnDrawMessages();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    std::vector<unsigned char> px = read_window();
    // Letterbox 640 x 480: rows 60 ..419. Panel row y shows at window row 419 - y
    // (stats, top left) and 187 - y (messages, bottom left).
    int mismatches = 0, lit = 0;
    for (int y = 0; y < 128; y++) {
        for (int x = 0; x < 128; x++) {
            int want_stats = stats_panel[(y * 128 + x) * 4];
            int want_messages = message_panel[(y * 128 + x) * 4];
            lit += want_stats > 0;
            mismatches += px[((419 - y) * 640 + x) * 3] != want_stats;
            mismatches += px[((187 - y) * 640 + x) * 3 + 1] != want_messages;
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(lit, 100) << "five lines printed";
    // The "t" of "time:" in the first cell, and nothing right of the panel.
    EXPECT_EQ(px[((419 - 1) * 640 + 1) * 3], 255);
    for (int x = 128; x < 200; x++) ASSERT_EQ(px[(400 * 640 + x) * 3], 0) << x;
    EXPECT_EQ(stats_line_count, 5);
    varnResetState(colour_black);
    EXPECT_EQ(stats_line_count, 0) << "every reset starts the panel at line 0";
}

}  // namespace
