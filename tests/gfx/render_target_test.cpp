// Render textures: the render-target rule, the colour format, the halving
// chains, the render texture's record, and what a capture copies.
#include "gfx/binding.h"
#include "gfx/loading_screen.h"
#include "gfx/render_target.h"
#include "platform/letterbox.h"
#include "render_state_fixture.h"

namespace {

using RenderTarget = RenderFixture;

GLint level0_size(const Texture *tex, GLenum pname) {
    glBindTexture(GL_TEXTURE_2D, tex->id);
    GLint v = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, pname, &v);
    return v;
}

struct RuleCase {
    int width, height;
    RenderTargetSize npot, pot;  // with and without non-power-of-two textures
};

// The classic modes keep their regions whatever the driver; other sizes take
// the least region stretched by at most 1.25 (up to a multiple of 8), or
// powers of two without NPOT textures.
const RuleCase rule_cases[] = {
    {640, 480, {512, 256}, {512, 256}},
    {800, 600, {512, 512}, {512, 512}},
    {1024, 768, {1024, 512}, {1024, 512}},
    {1280, 720, {1024, 576}, {1024, 512}},
    {1920, 1080, {1536, 864}, {1024, 1024}},
    {1366, 768, {1096, 616}, {1024, 512}},     // letterbox 1365x768
    {320, 240, {256, 144}, {256, 128}},        // letterbox 320x180
    {1280, 1024, {1024, 576}, {1024, 1024}},   // 5:4: letterbox 1280x720
    {1600, 1200, {1280, 720}, {1024, 1024}},   // 4:3 but not a classic mode
    {2560, 1080, {1536, 864}, {2048, 1024}},   // 21:9: bars at the sides
    {3840, 2160, {3072, 1728}, {2048, 2048}},
    {7680, 4320, {6144, 3456}, {4096, 4096}},
    {320, 4320, {256, 144}, {256, 256}},       // very tall: no more than the picture needs
    {7680, 240, {344, 192}, {512, 128}},       // very wide
};

TEST(RenderTargetRule, TableOfSizes) {
    for (const RuleCase &c : rule_cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        RenderTargetSize npot = varnRenderTargetSize(c.width, c.height, 1);
        RenderTargetSize pot = varnRenderTargetSize(c.width, c.height, 0);
        EXPECT_EQ(npot.width, c.npot.width);
        EXPECT_EQ(npot.height, c.npot.height);
        EXPECT_EQ(pot.width, c.pot.width);
        EXPECT_EQ(pot.height, c.pot.height);
    }
}

bool power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Over a sweep of sizes: the region fits in the frame; with NPOT textures it
// is stretched onto the letterbox by at most 1.25 and 8 pixels less would
// break that; with powers of two it keeps the bound wherever a power of two
// that fits can, and is otherwise the largest that fits.
TEST(RenderTargetRule, BoundsOverManySizes) {
    for (int w = 320; w <= 7680; w += 37) {
        for (int h = 240; h <= 4320; h += 29) {
            if (varnClassicMode(w, h)) continue;
            ViewRect box = varnLetterboxRect(w, h);
            RenderTargetSize n = varnRenderTargetSize(w, h, 1);
            ASSERT_LE(n.width, w) << w << "x" << h;
            ASSERT_LE(n.height, h) << w << "x" << h;
            ASSERT_EQ(n.width % 8, 0) << w << "x" << h;
            ASSERT_EQ(n.height % 8, 0) << w << "x" << h;
            ASSERT_LE(box.width, 1.25 * n.width) << w << "x" << h;
            ASSERT_LE(box.height, 1.25 * n.height) << w << "x" << h;
            ASSERT_GT(box.width, 1.25 * (n.width - 8)) << w << "x" << h;
            ASSERT_GT(box.height, 1.25 * (n.height - 8)) << w << "x" << h;
            RenderTargetSize p = varnRenderTargetSize(w, h, 0);
            ASSERT_TRUE(power_of_two(p.width) && power_of_two(p.height)) << w << "x" << h;
            ASSERT_LE(p.width, w) << w << "x" << h;
            ASSERT_LE(p.height, h) << w << "x" << h;
            // Keeps the bound, or twice as much would not fit.
            ASSERT_TRUE(box.width <= 1.25 * p.width || 2 * p.width > w) << w << "x" << h;
            ASSERT_TRUE(box.height <= 1.25 * p.height || 2 * p.height > h) << w << "x" << h;
            // No larger than the bound needs.
            ASSERT_GT(box.width, 1.25 * p.width / 2) << w << "x" << h;
            ASSERT_GT(box.height, 1.25 * p.height / 2) << w << "x" << h;
        }
    }
}

// The test window is 8-8-8-8: alpha bits do not count, so RGB8.
TEST_F(RenderTarget, ColourFormatOfAnEightBitFramebuffer) {
    ASSERT_EQ(get_int(GL_RED_BITS) + get_int(GL_GREEN_BITS) + get_int(GL_BLUE_BITS), 24);
    EXPECT_EQ(varnColorFormat(), (GLenum)GL_RGB8);
}

// The three modes' chains, and regions of other sizes (not powers of two),
// which halve by whole numbers: 1536x864 (1920x1080), 1096x616 (1366x768),
// 256x144 (320x240).
TEST_F(RenderTarget, ChainsHalveByWholeNumbers) {
    struct Case {
        int rw, rh, count, last_w, last_h;
    };
    const Case cases[] = {
        {512, 256, 8, 4, 2},
        {512, 512, 8, 4, 4},
        {1024, 512, 9, 4, 2},
        {1536, 864, 9, 6, 3},
        {1096, 616, 9, 4, 2},
        {256, 144, 7, 4, 2},
    };
    loading_done = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rw << "x" << c.rh);
        rt_width = rt_tex_width = c.rw;
        rt_height = rt_tex_height = c.rh;
        float progress = loading_progress;
        TextureChain *chain = varnCreateRenderChain();
        EXPECT_EQ(loading_progress, progress);  // no loading step for the chain
        ASSERT_EQ(chain->count, c.count);
        for (int i = 0; i < chain->count; i++) {
            const Texture &level = chain->levels[i];
            EXPECT_EQ(level.width, c.rw >> i);
            EXPECT_EQ(level.height, c.rh >> i);
            EXPECT_EQ(level.flags, TEX_NO_MIPMAP);
            EXPECT_EQ(level.scale_s, 1.0f);
            EXPECT_EQ(level.scale_t, 1.0f);
            EXPECT_EQ(level0_size(&level, GL_TEXTURE_WIDTH), c.rw >> i);
            EXPECT_EQ(level0_size(&level, GL_TEXTURE_HEIGHT), c.rh >> i);
            // RGB8 here; drivers may report the stored format's alpha as 8 bits or 0.
            EXPECT_EQ(level0_size(&level, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB8);
        }
        EXPECT_EQ(chain->levels[c.count - 1].width, c.last_w);
        EXPECT_EQ(chain->levels[c.count - 1].height, c.last_h);
    }
}

TEST_F(RenderTarget, RenderTextureRecordAndItsLoadingStep) {
    // A render target smaller than its texture: scales cover the captured part.
    rt_width = 400, rt_height = 200;
    rt_tex_width = 512, rt_tex_height = 256;
    loading_done = 0;
    float progress = loading_progress;
    Texture *tex = varnCreateRenderTexture();
    EXPECT_FLOAT_EQ(loading_progress, progress + 0.1f);
    EXPECT_EQ(tex->flags, TEX_CLAMP | TEX_NO_MIPMAP);
    EXPECT_EQ(tex->width, 512);
    EXPECT_EQ(tex->height, 256);
    EXPECT_FLOAT_EQ(tex->scale_s, 400 / 512.0f);
    EXPECT_FLOAT_EQ(tex->scale_t, 200 / 256.0f);
    EXPECT_EQ(tex->scale_r, 1.0f);
    EXPECT_EQ(level0_size(tex, GL_TEXTURE_WIDTH), 512);

    std::vector<unsigned char> texels(512 * 256 * 4, 7);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels[0], 0);
    EXPECT_EQ(texels[texels.size() - 2], 0);  // zeros throughout (alpha reads 255 for RGB8)
}

// The copy starts at the window's lower-left corner whatever the viewport: a
// 512x256 capture of a letterboxed 640x480 frame includes the lower bar.
TEST_F(RenderTarget, CaptureFrameCopiesFromTheWindowCorner) {
    Texture *tex = varnCreateRenderTexture();
    fill_window(255, 0, 0);                // the bars
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 60, 640, 360);            // the letterbox
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 60, 640, 360);

    varnCaptureFrame(tex);
    EXPECT_EQ(get_int(GL_TEXTURE_BINDING_2D), (GLint)tex->id);
    std::vector<unsigned char> texels(512 * 256 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    auto red_at = [&](int x, int y) { return (int)texels[(y * 512 + x) * 4]; };
    auto green_at = [&](int x, int y) { return (int)texels[(y * 512 + x) * 4 + 1]; };
    EXPECT_EQ(red_at(0, 0), 255);
    EXPECT_EQ(red_at(511, 59), 255);
    EXPECT_EQ(green_at(0, 60), 255);
    EXPECT_EQ(green_at(511, 255), 255);
}

TEST_F(RenderTarget, CaptureRegionCopiesOnlyItsRectangle) {
    Texture *tex = varnCreateRenderTexture();
    fill_window(0, 0, 255);
    varnCaptureRegion(tex, 64, 32);
    std::vector<unsigned char> texels(512 * 256 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    auto blue_at = [&](int x, int y) { return (int)texels[(y * 512 + x) * 4 + 2]; };
    EXPECT_EQ(blue_at(0, 0), 255);
    EXPECT_EQ(blue_at(63, 31), 255);
    EXPECT_EQ(blue_at(64, 0), 0);
    EXPECT_EQ(blue_at(0, 32), 0);
}

}  // namespace
