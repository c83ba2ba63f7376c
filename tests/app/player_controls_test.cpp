// The player's controls: which notices stand when, the volume's steps and
// gain, the keys' table acting on the saved settings, and the notice drawn
// over a frame on a real offscreen context, read back.
#include "app/player_controls.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/notice_overlay.h"
#include "app/saved_settings.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "platform/letterbox.h"
#include "show/dot_font.h"
#include "support/gl_context.h"

namespace {

// Checks the notices and the volume as plain functions of state and time, then the key handler
// that changes the global saved_settings, and last the notice's rectangles, first as numbers and
// then as pixels read back from a GL context. notices() turns the filled line buffers into strings
// that can be compared with a table. The rows of the volume key table form one running sequence,
// each starting from what the row before left. The drawing test works out the layout again for the
// same picture to know which pixels to look at.
std::vector<std::string> notices(int paused, int muted, int volume, int64_t now, int64_t key) {
    char lines[NOTICE_LINES_MAX][NOTICE_TEXT_MAX];
    int n = varnNoticeLines(paused, muted, volume, now, key, lines);
    return std::vector<std::string>(lines, lines + n);
}

using Lines = std::vector<std::string>;

TEST(Notices, PausedStandsAndTheVolumeForASecond) {
    // now and key are in milliseconds, and key is -1 when no volume key was pressed. The second
    // ends exactly at 1000: 5199 - 4200 = 999 still shows the line, 5200 - 4200 = 1000 does not.
    struct Case {
        int paused, muted, volume;
        int64_t now, key;
        Lines want;
    } cases[] = {
        {0, 0, 70, 5000, -1, {}},                           // nothing pressed, running
        {1, 0, 70, 5000, -1, {"PAUSED"}},                   // as long as paused
        {0, 0, 70, 5000, 4200, {"VOLUME 70%"}},             // within the second
        {0, 0, 70, 5200, 4200, {}},                         // gone after it
        {0, 0, 70, 5199, 4200, {"VOLUME 70%"}},
        {0, 1, 70, 4300, 4200, {"MUTE"}},
        {1, 0, 0, 4300, 4200, {"PAUSED", "VOLUME 0%"}},     // both, the pause first
        {0, 0, 100, 4000, 4200, {}},                        // a clock behind the key: nothing
    };
    for (const Case &c : cases)
        EXPECT_EQ(notices(c.paused, c.muted, c.volume, c.now, c.key), c.want) << c.now << " " << c.key;
}

TEST(Volume, StepsAndGain) {
    EXPECT_EQ(varnVolumeStep(100, 1), 100);
    EXPECT_EQ(varnVolumeStep(100, -1), 90);
    // A step is ten and stops at the ends, so 5 goes to 0 and not to -5, and 95 goes up to 100.
    EXPECT_EQ(varnVolumeStep(5, -1), 0);
    EXPECT_EQ(varnVolumeStep(0, -1), 0);
    EXPECT_EQ(varnVolumeStep(95, 1), 100);
    EXPECT_FLOAT_EQ(varnVolumeGain(100, 0, 0), 1.0f);
    // Half the volume gives a quarter of the gain, 0.5 x 0.5, so the gain does not follow the
    // volume in a straight line.
    EXPECT_FLOAT_EQ(varnVolumeGain(50, 0, 0), 0.25f);
    EXPECT_FLOAT_EQ(varnVolumeGain(0, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(varnVolumeGain(100, 1, 0), 0.0f) << "muted";
    EXPECT_FLOAT_EQ(varnVolumeGain(100, 0, 1), 0.0f) << "paused: silent";
    // Each step down is quieter than the one before.
    for (int v = VOLUME_MAX; v > 0; v -= VOLUME_STEP)
        EXPECT_GT(varnVolumeGain(v, 0, 0), varnVolumeGain(v - VOLUME_STEP, 0, 0)) << v;
}

TEST(VolumeKeys, ActOnTheSavedVolumeAndMute) {
    // The table counts from the defaults, volume 100 and not muted, so this has to come first.
    varnDefaultSavedSettings(&saved_settings);
    // The order of the rows matters. A held volume key goes on stepping, 90 to 80 with repeat 1,
    // while a held M is handled but changes nothing. Keys that are not the player's return 0 and
    // leave the settings alone.
    struct Case {
        int key, repeat;
        int handled, volume, muted;
    } cases[] = {
        {SDLK_MINUS, 0, 1, 90, 0},     {SDLK_KP_MINUS, 1, 1, 80, 0}, {SDLK_VOLUMEDOWN, 0, 1, 70, 0},
        {SDLK_M, 0, 1, 70, 1},         {SDLK_M, 1, 1, 70, 1},        // held: no flicker
        {SDLK_M, 0, 1, 70, 0},         {SDLK_MUTE, 0, 1, 70, 1},
        {SDLK_EQUALS, 0, 1, 80, 0},    // a step up unmutes
        {SDLK_KP_PLUS, 0, 1, 90, 0},   {SDLK_PLUS, 0, 1, 100, 0},    {SDLK_VOLUMEUP, 0, 1, 100, 0},
        {SDLK_SPACE, 0, 0, 100, 0},    {SDLK_A, 0, 0, 100, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(varnPlayerControlKey(c.key, c.repeat), c.handled) << SDL_GetKeyName(c.key);
        EXPECT_EQ(saved_settings.volume, c.volume) << SDL_GetKeyName(c.key);
        EXPECT_EQ(saved_settings.muted, c.muted) << SDL_GetKeyName(c.key);
    }
    // saved_settings is global and outlives this test, so the defaults go back for whatever runs
    // next in the process.
    varnDefaultSavedSettings(&saved_settings);
}

TEST(NoticeLayout, TopRightInsideThePictureWithTheFontsDots) {
    char lines[NOTICE_LINES_MAX][NOTICE_TEXT_MAX] = {"PAUSED", "VOLUME 70%"};
    static NoticeRect rects[NOTICE_RECTS_MAX];
    for (int height : {240, 360, 720, 1080}) {
        int width = height * 16 / 9;
        int n = varnNoticeLayout(lines, 2, width, height, rects);
        int dots = 0;
        for (int l = 0; l < 2; l++)
            for (const char *c = lines[l]; *c; c++)
                for (int r = 0; r < 8; r++)
                    for (int k = 0; k < 4; k++) dots += font_dot(varnNoticeGlyph(*c), k, r);
        // One rectangle for the panel, then one for each lit dot of the glyphs, with no joining of
        // neighbours. It is an ASSERT because the loop below relies on n.
        ASSERT_EQ(n, 1 + dots) << height;
        const NoticeRect &panel = rects[0];
        // A dot is a 144th of the height but at least 2 pixels: 240 gives 1, raised to 2, and 1080
        // gives 7, which puts the panel's right edge at 1920 - 14 = 1906.
        int dot = height / 144 < 2 ? 2 : height / 144;
        EXPECT_EQ(panel.x + panel.w, width - 2 * dot) << "two dots in from the right";
        // y counts upwards from the bottom, as in GL, so the top edge is y + h.
        EXPECT_EQ(panel.y + panel.h, height - 2 * dot) << "two dots down from the top";
        EXPECT_LT(panel.w, width / 3) << "small";
        for (int i = 1; i < n; i++) {
            EXPECT_GE(rects[i].x, panel.x);
            EXPECT_LE(rects[i].x + rects[i].w, panel.x + panel.w);
            EXPECT_GE(rects[i].y, panel.y);
            EXPECT_LE(rects[i].y + rects[i].h, panel.y + panel.h);
        }
    }
    EXPECT_NE(varnNoticeGlyph('%'), 0u) << "the notices' own per cent sign";
    EXPECT_EQ(varnNoticeGlyph('A'), font_glyph('A'));
}

struct NoticeDrawing : ::testing::Test {
    static void SetUpTestSuite() { varnTestOpenContext(640, 480); }
};

// Drawn over a grey frame: the panel darkens the grey, the dots are white,
// and nothing outside the panel changes.
TEST_F(NoticeDrawing, WhiteDotsOnADarkPanelOverTheFrame) {
    glViewport(0, 0, screen_width, screen_height);
    // glClear() keeps to the scissor box, so one left on would leave part of the frame without the
    // grey.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    char lines[NOTICE_LINES_MAX][NOTICE_TEXT_MAX] = {"PAUSED"};
    varnDrawNotice(lines, 1);
    std::vector<unsigned char> px(static_cast<size_t>(screen_width) * screen_height * 4);
    // at() below indexes the pixels as rows with no padding between them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screen_width, screen_height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ViewRect box = varnLetterboxRect(screen_width, screen_height);
    static NoticeRect rects[NOTICE_RECTS_MAX];
    int n = varnNoticeLayout(lines, 1, box.width, box.height, rects);
    // The layout is relative to the letterboxed picture, so the box's corner is added to reach the
    // window's pixel. Only the red byte is read, which is enough for greys and white.
    auto at = [&](int x, int y) { return px[(static_cast<size_t>(box.y + y) * screen_width + box.x + x) * 4]; };
    for (int i = 1; i < n; i++) EXPECT_EQ(at(rects[i].x, rects[i].y), 255) << "dot " << i;
    const NoticeRect &panel = rects[0];
    EXPECT_LT(at(panel.x, panel.y), 100) << "the panel's corner, darkened";
    EXPECT_GT(at(panel.x, panel.y), 20) << "translucent: the picture shows through";
    EXPECT_EQ(at(panel.x - 1, panel.y), 128) << "left of the panel: untouched";
    EXPECT_EQ(at(10, 10), 128);
    EXPECT_EQ(px[0], 128) << "the bars below the picture: untouched";
}

}  // namespace
