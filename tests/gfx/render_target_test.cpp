// Render textures: the colour format, the halving chains of the three modes,
// the render texture's record, and what a capture copies.
#include "gfx/binding.h"
#include "gfx/loading_screen.h"
#include "gfx/render_target.h"
#include "render_state_fixture.h"

namespace {

using RenderTarget = RenderFixture;

GLint level0_size(const Texture *tex, GLenum pname) {
    glBindTexture(GL_TEXTURE_2D, tex->id);
    GLint v = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, pname, &v);
    return v;
}

// The test window is 8-8-8-8: alpha bits do not count, so RGB8.
TEST_F(RenderTarget, ColourFormatOfAnEightBitFramebuffer) {
    ASSERT_EQ(get_int(GL_RED_BITS) + get_int(GL_GREEN_BITS) + get_int(GL_BLUE_BITS), 24);
    EXPECT_EQ(varnColorFormat(), (GLenum)GL_RGB8);
}

TEST_F(RenderTarget, ChainsOfTheThreeModes) {
    struct Case {
        int rw, rh, count, last_w, last_h;
    };
    const Case cases[] = {
        {512, 256, 8, 4, 2},
        {512, 512, 8, 4, 4},
        {1024, 512, 9, 4, 2},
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
