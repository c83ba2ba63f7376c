// Loading screen: the bar's length on screen, the fading picture, the inert
// step once loading is done, the frames drawn at the display's pace (on a
// fake clock); the full-screen quad's blend and orientation.
#include <cmath>

#include "platform/window.h"
#include "gfx/loading_screen.h"
#include "render_state_fixture.h"

namespace {

// The loading frames' clock: `fake_ms`, moved on by `fake_step_ms` at every
// reading (a step reads it once).
int64_t fake_ms = 0, fake_step_ms = 0;
int64_t fake_clock() {
    int64_t now = fake_ms;
    fake_ms += fake_step_ms;
    return now;
}

struct LoadingScreen : RenderFixture {
    float saved_progress = 0;
    Texture *saved_picture = nullptr;
    int64_t (*saved_clock)() = nullptr;
    void SetUp() override {
        RenderFixture::SetUp();
        saved_progress = loading_progress;
        saved_picture = tex_loaderscreen;
        saved_clock = loading_clock;
        loading_done = 0;
        loading_progress = 0;
        tex_loaderscreen = nullptr;
        // Unless a test says otherwise, a second passes between two steps:
        // every step draws its frame.
        loading_clock = fake_clock;
        fake_ms += 1000000;  // never back: it is a monotonic clock
        fake_step_ms = 1000;
        // The step leaves the depth test as it finds it: off during loading.
        glDisable(GL_DEPTH_TEST);
    }
    void TearDown() override {
        loading_progress = saved_progress;
        tex_loaderscreen = saved_picture;
        loading_clock = saved_clock;
        RenderFixture::TearDown();
    }

    // The presented frame: the offscreen surface keeps its picture after the
    // swap, so the frame is read back from where it was drawn.
    static std::vector<unsigned char> row(int y) {
        std::vector<unsigned char> p(screen_width * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, y, screen_width, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    }
    // First and one-past-last white column of a row (-1, -1 when none).
    static std::pair<int, int> white_span(int y) {
        auto p = row(y);
        int first = -1, last = -1;
        for (int x = 0; x < screen_width; x++) {
            if (p[x * 4] < 250 || p[x * 4 + 1] < 250 || p[x * 4 + 2] < 250) continue;
            if (first < 0) first = x;
            last = x + 1;
        }
        return {first, last};
    }
};

// The bar is 0.45 * (p/4 + 0.1) long from x = -0.975, centred on y = -0.95:
// on a 640x480 window it starts at column 8, on row 12.
TEST_F(LoadingScreen, BarLengthAfterZeroAndTenSteps) {
    fill_window(255, 0, 0);
    EXPECT_EQ(varnLoadingStep(), 1);
    auto span = white_span(12);
    EXPECT_EQ(span.first, 8);
    EXPECT_NEAR(span.second - span.first, 0.045 * 320, 1.0);  // 14.4 pixels
    EXPECT_EQ(row(240)[0], 0);  // the rest of the window is cleared
    EXPECT_FLOAT_EQ(loading_progress, 0.1f);

    for (int i = 1; i < 10; i++) varnLoadingStep();
    EXPECT_NEAR(loading_progress, 1.0f, 1e-5);
    varnLoadingStep();  // drawn with p = 1.0
    span = white_span(12);
    EXPECT_EQ(span.first, 8);
    EXPECT_NEAR(span.second - span.first, 0.1575 * 320, 1.0);  // 50.4 pixels
    // 0.0675 high: about 16 rows around row 12.
    EXPECT_EQ(white_span(4).first, 8);
    EXPECT_EQ(white_span(19).first, 8);
    EXPECT_EQ(white_span(23).first, -1);
}

TEST_F(LoadingScreen, PictureFadesInAdditively) {
    std::vector<unsigned char> grey(4 * 4 * 4, 200);
    tex_loaderscreen = make_texture(4, 4, grey, 0);
    glBindTexture(GL_TEXTURE_2D, tex_loaderscreen->id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);  // complete without mipmaps
    loading_progress = 8;  // brightness p / 16 = 0.5
    varnLoadingStep();
    // The picture covers the letterbox at half brightness, added over black.
    EXPECT_NEAR(row(240)[320 * 4], 100, 2);
    EXPECT_NEAR(row(200)[0], 100, 2);
    // The bar, under the letterbox, stays white.
    EXPECT_EQ(row(12)[20 * 4], 255);
}

// Steps come faster than the display refreshes: a frame is drawn at the first
// step, then whenever a refresh interval has passed since the last one drawn,
// and at the end for the last step if its frame was held back.
TEST_F(LoadingScreen, FramesAtTheDisplaysPace) {
    varnLoadingStep();  // the first step reads the display's refresh rate
    const double interval = loading_frame_interval_ms;
    EXPECT_GE(interval, 1000.0 / 500);
    EXPECT_LE(interval, 1000.0 / 23);
    // Steps apart by a whole number of milliseconds, as the clock counts them.
    const int64_t fast = static_cast<int64_t>(std::ceil(0.3 * interval));  // 4 steps to a refresh
    const int64_t one = static_cast<int64_t>(std::ceil(interval));
    ASSERT_LT(3 * fast, interval);
    ASSERT_GE(4 * fast, interval);
    struct Case {
        int steps;
        int64_t apart_ms;
        int frames;  // drawn, the one of varnLoadingEnd included
        const char *why;
    } cases[] = {
        {1, 0, 1, "a load of one step shows it"},
        {151, 0, 2, "all at once: the first frame and the last"},
        {151, 2 * one, 151, "slower than the display: every step"},
        {151, one, 151, "a refresh apart: every step"},
        {10, fast, 4, "four steps to a refresh: steps 0, 4 and 8, and the last (9) at the end"},
        {9, fast, 3, "four steps to a refresh: steps 0, 4 and 8, the last drawn in its turn"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        loading_progress = 0;
        fake_ms += 1000000;
        fake_step_ms = c.apart_ms;
        int before = loading_frames_drawn;
        for (int i = 0; i < c.steps; i++) EXPECT_EQ(varnLoadingStep(), 1);
        varnLoadingEnd();
        EXPECT_EQ(loading_frames_drawn - before, c.frames);
        EXPECT_NEAR(loading_progress, 0.1f * c.steps, 1e-4);
        varnLoadingEnd();  // nothing more held back
        EXPECT_EQ(loading_frames_drawn - before, c.frames);
    }
}

// However many frames were held back, the last one shows the bar where the
// last step put it, and the picture at that brightness.
TEST_F(LoadingScreen, LastFrameShowsTheLastStep) {
    std::vector<unsigned char> grey(4 * 4 * 4, 200);
    tex_loaderscreen = make_texture(4, 4, grey, 0);
    glBindTexture(GL_TEXTURE_2D, tex_loaderscreen->id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    std::pair<int, int> bar[2];
    unsigned char picture[2];
    for (int held : {0, 1}) {
        loading_progress = 0;
        fake_step_ms = held ? 0 : 1000;  // all steps at once, or every step drawn
        fill_window(255, 0, 0);
        for (int i = 0; i < 81; i++) varnLoadingStep();  // the last at p = 8: brightness 0.5
        varnLoadingEnd();
        bar[held] = white_span(12);
        picture[held] = row(240)[320 * 4];
    }
    EXPECT_EQ(bar[1], bar[0]);
    EXPECT_NEAR(bar[0].second - bar[0].first, 0.45 * (8.0 / 4 + 0.1) * 320, 1.0);
    EXPECT_EQ(picture[1], picture[0]);
    EXPECT_NEAR(picture[0], 100, 2);
}

TEST_F(LoadingScreen, InertOnceLoadingIsDone) {
    loading_done = 1;
    loading_progress = 3;
    fill_window(255, 0, 0);
    glViewport(1, 2, 3, 4);
    int frames = loading_frames_drawn;
    EXPECT_EQ(varnLoadingStep(), 0);
    varnLoadingEnd();
    EXPECT_EQ(loading_frames_drawn, frames);
    EXPECT_EQ(loading_progress, 3.0f);
    EXPECT_EQ(white_span(12).first, -1);
    EXPECT_EQ(row(12)[0], 255);  // not even cleared
    EXPECT_EQ(get_int4(GL_VIEWPORT), (std::array<GLint, 4>{1, 2, 3, 4}));
}

// A picture two texels high: red bottom row, blue top row; texture
// coordinate t = 0 is at the bottom of the quad.
TEST_F(LoadingScreen, FullscreenQuadOrientationAndBlend) {
    std::vector<unsigned char> texels = {255, 0, 0, 255, 255, 0, 0, 255,   // row 0
                                         0, 0, 255, 255, 0, 0, 255, 255};  // row 1
    Texture *tex = make_texture(2, 2, texels, TEX_NO_MIPMAP | TEX_NEAREST);
    glEnable(GL_DEPTH_TEST);  // switched off for the draw, back on afterwards
    fill_window(0, 100, 0);
    varnDrawFullscreen(tex, 1, 0);
    EXPECT_EQ(pixel(320, 80)[0], 255);
    EXPECT_EQ(pixel(320, 400)[2], 255);
    EXPECT_EQ(pixel(320, 80)[1], 0);  // no blending without a blend flag

    struct Case {
        int flags;
        int green;  // over green 100, a red texel at level 0.5
    };
    const Case cases[] = {
        {RF_ADD, 100},
        {RF_ADD | RF_MULTIPLY, 100},
        {RF_MULTIPLY, 0},
        {RF_INV_MULTIPLY, 100},
        {RF_SCREEN, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        fill_window(0, 100, 0);
        varnDrawFullscreen(tex, 0.5f, c.flags);
        EXPECT_NEAR(pixel(320, 80)[1], c.green, 1);
    }
    // RF_ALPHA: SRC_ALPHA blending, level in the alpha too, no alpha test.
    fill_window(0, 100, 0);
    varnDrawFullscreen(tex, 0.5f, RF_ALPHA);
    auto p = pixel(320, 80);
    EXPECT_NEAR(p[0], 255 * 0.5 * 0.5, 2);
    EXPECT_NEAR(p[1], 50, 2);
    // The state around the draw is restored.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

}  // namespace
