// Loading screen: the bar's length on screen, the fading picture, and the
// inert step once loading is done; the full-screen quad's blend and orientation.
#include "platform/window.h"
#include "gfx/loading_screen.h"
#include "render_state_fixture.h"

namespace {

struct LoadingScreen : RenderFixture {
    float saved_progress = 0;
    Texture *saved_picture = nullptr;
    void SetUp() override {
        RenderFixture::SetUp();
        saved_progress = loading_progress;
        saved_picture = tex_loaderscreen;
        loading_done = 0;
        loading_progress = 0;
        tex_loaderscreen = nullptr;
        // The step leaves the depth test as it finds it: off during loading.
        glDisable(GL_DEPTH_TEST);
    }
    void TearDown() override {
        loading_progress = saved_progress;
        tex_loaderscreen = saved_picture;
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

TEST_F(LoadingScreen, InertOnceLoadingIsDone) {
    loading_done = 1;
    loading_progress = 3;
    fill_window(255, 0, 0);
    glViewport(1, 2, 3, 4);
    EXPECT_EQ(varnLoadingStep(), 0);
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
