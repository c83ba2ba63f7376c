// Screen effects at 640x480 (render target 512x256): what the blur and zoom
// chains leave in each level, the chain composite, picture layers and the
// warped grid.
#include <cmath>

#include "gfx/effects.h"
#include "gfx/fragment_program.h"
#include "gfx/loading_screen.h"
#include "gfx/render_target.h"
#include "render_state_fixture.h"

namespace {

struct Effects : RenderFixture {
    TextureChain *chain = nullptr;

    void SetUp() override {
        RenderFixture::SetUp();
        ASSERT_EQ(rt_width, 512);
        ASSERT_EQ(rt_height, 256);
        chain = varnCreateRenderChain();
    }

    // Puts a 512x256 picture, pixel for pixel, into the render-target region.
    void draw_into_target(const std::vector<unsigned char> &rgba) {
        Texture *picture = make_texture(512, 256, rgba, TEX_NO_MIPMAP | TEX_NEAREST);
        fill_window(0, 0, 0);
        varnResetState(nullptr);
        varnDrawFullscreen(picture, 1, RF_RT_VIEWPORT);
    }
    static std::vector<unsigned char> solid(int r, int g, int b) {
        std::vector<unsigned char> rgba;
        for (int i = 0; i < 512 * 256; i++) rgba.insert(rgba.end(), {(unsigned char)r, (unsigned char)g, (unsigned char)b, 255});
        return rgba;
    }
    // What a chrome scene leaves behind: sphere-map coordinates on unit 1.
    static void leave_sphere_map_on_unit_1() {
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    static std::vector<unsigned char> texels(const Texture &tex) {
        std::vector<unsigned char> t(tex.width * tex.height * 4);
        glBindTexture(GL_TEXTURE_2D, tex.id);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.data());
        return t;
    }
};

// Radius 0 and a white tint: every tap samples the same spot, so each level is
// the 2x2 average of the one before (the eight taps at an eighth each lose at
// most a few steps to rounding).
TEST_F(Effects, BlurChainWithoutRadiusIsAPlainReduction) {
    std::vector<unsigned char> rgba(512 * 256 * 4);
    unsigned seed = 12345;
    for (unsigned char &b : rgba) b = (unsigned char)((seed = seed * 1103515245u + 12345u) >> 16);
    draw_into_target(rgba);
    varnBlurChain(chain, 0, 0.0f, colour_white);

    ASSERT_EQ(chain->count, 8);  // 7 downsampling steps
    EXPECT_EQ(texels(chain->levels[0]), [&] {
        auto opaque = rgba;
        for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;  // RGB8 reads alpha 255
        return opaque;
    }());
    for (int i = 1; i < chain->count; i++) {
        SCOPED_TRACE(testing::Message() << "level " << i);
        const Texture &level = chain->levels[i];
        EXPECT_EQ(level.width, 512 >> i);
        EXPECT_EQ(level.height, 256 >> i);
        auto above = texels(chain->levels[i - 1]);
        auto here = texels(level);
        int w = level.width, worst = 0;
        for (int y = 0; y < level.height; y++)
            for (int x = 0; x < w; x++)
                for (int c = 0; c < 3; c++) {
                    auto at = [&](int xx, int yy) { return (int)above[(yy * 2 * w + xx) * 4 + c]; };
                    double box = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                  at(2 * x + 1, 2 * y + 1)) / 4.0;
                    worst = std::max(worst, (int)std::lround(std::fabs(here[(y * w + x) * 4 + c] - box)));
                }
        EXPECT_LE(worst, 5);
    }
    EXPECT_EQ(chain->levels[7].width, 4);
    EXPECT_EQ(chain->levels[7].height, 2);
}

// Level 1 of a uniform grey 128 picture: the tint colours only the first
// step; square_first multiplies level 1 by itself.
TEST_F(Effects, TintAndSquaringOfTheFirstLevel) {
    struct Case {
        const char *name;
        float tint[4];
        int square_first;
        int red1, green1;  // level 1; level 2 repeats it
    };
    const Case cases[] = {
        {"white", {1, 1, 1, 1}, 0, 128, 128},
        {"white squared", {1, 1, 1, 1}, 1, 64, 64},
        {"half red", {0.5f, 1, 1, 1}, 0, 64, 128},
        {"half red squared", {0.5f, 1, 1, 1}, 1, 16, 64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        draw_into_target(solid(128, 128, 128));
        varnBlurChain(chain, c.square_first, 1.0f, c.tint);
        for (int i : {1, 2}) {
            auto t = texels(chain->levels[i]);
            int centre = ((chain->levels[i].height / 2) * chain->levels[i].width + chain->levels[i].width / 2) * 4;
            EXPECT_NEAR(t[centre], c.red1, 5) << "level " << i;
            EXPECT_NEAR(t[centre + 1], c.green1, 5) << "level " << i;
        }
    }
}

// Vertical stripes, and level 1 against a model of eight taps each magnifying
// the source about its centre by the listed factor.
TEST_F(Effects, ZoomTapsMagnifyAboutTheCentre) {
    struct Case {
        float strength;
        float magnification[8];
    };
    const Case cases[] = {
        {1.0f, {1, 1.125f, 1.25f, 1.375f, 1.5f, 1.625f, 1.75f, 1.875f}},
        {2.0f, {1, 1.25f, 1.5f, 1.75f, 2, 2.25f, 2.5f, 2.75f}},
        {0.0f, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    auto stripe = [](int x) { return x % 64 < 8 ? 255.0 : 0.0; };
    std::vector<unsigned char> rgba(512 * 256 * 4);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 512; x++) {
            unsigned char v = (unsigned char)stripe(x);
            unsigned char *p = &rgba[(y * 512 + x) * 4];
            p[0] = p[1] = p[2] = v, p[3] = 255;
        }
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << c.strength);
        draw_into_target(rgba);
        varnZoomChain(chain, 0, c.strength, colour_white);
        auto level1 = texels(chain->levels[1]);
        int worst = 0;
        for (int x = 0; x < 256; x++) {
            double expected = 0;
            for (float m : c.magnification) {
                double s = 0.5 + ((x + 0.5) / 256 - 0.5) / m;  // source coordinate of this tap
                double u = s * 512 - 0.5;                       // bilinear between texel centres
                int u0 = (int)std::floor(u);
                double f = u - u0;
                expected += (stripe(u0) * (1 - f) + stripe(u0 + 1) * f) / 8;
            }
            worst = std::max(worst, (int)std::lround(std::fabs(level1[(64 * 256 + x) * 4] - expected)));
        }
        EXPECT_LE(worst, 8);
    }
}

// The composite adds every level over the cleared letterbox: a uniform level
// value of 24 in all eight levels gives 192. (24 / 8 is whole: an eighth that
// is not loses its fraction in each tap of the 8-bit framebuffer.)
TEST_F(Effects, DrawChainAddsEveryLevel) {
    draw_into_target(solid(24, 24, 24));
    varnBlurChain(chain, 0, 1.0f, colour_white);
    loading_done = 0;
    fill_window(255, 0, 0);
    poly_count = 5;
    varnDrawChain(chain, 1.0f, 0);
    auto p = pixel(320, 240);
    EXPECT_NEAR(p[0], 192, 4);
    EXPECT_NEAR(p[2], 192, 4);
    EXPECT_EQ(pixel(320, 10)[0], 0);  // the bars are cleared
    EXPECT_EQ(poly_count, 5);         // the frame's count goes on
}

// An 8x8 picture, row k (k = 0 the top row) with red 10 + 30k, column k with green 10 + 30k.
Texture *rows_and_columns_picture() {
    std::vector<unsigned char> rgba;
    for (int row = 0; row < 8; row++)
        for (int col = 0; col < 8; col++)
            rgba.insert(rgba.end(), {(unsigned char)(10 + 30 * row), (unsigned char)(10 + 30 * col), 0, 255});
    return RenderFixture::make_texture(8, 8, rgba, TEX_NO_MIPMAP | TEX_NEAREST, 0.5f, 0.5f, 1);
}

// The letterbox is rows 60..419; the quad spans rows 0..479, 60 rows per picture row.
TEST_F(Effects, PictureLayerUprightWithItsEighthsOutside) {
    Texture *tex = rows_and_columns_picture();
    fill_window(0, 0, 255);
    varnDrawPicture(tex, 0, 0, 1, 1, 1, 0, 1, 0);
    struct Probe {
        int x, y, red, green;
    };
    const Probe probes[] = {
        {320, 415, 10 + 30 * 1, 10 + 30 * 4},  // top of the letterbox: picture row 1
        {320, 65, 10 + 30 * 6, 10 + 30 * 4},   // bottom: picture row 6
        {5, 240, 10 + 30 * 3, 10},             // left edge: column 0 (the texture's scale is not used)
        {635, 250, 10 + 30 * 3, 10 + 30 * 7},  // right edge: column 7
        {320, 30, 0, 0},                       // the bars are left alone
        {320, 450, 0, 0},
    };
    for (const Probe &p : probes) {
        auto px = pixel(p.x, p.y);
        EXPECT_EQ(px[0], p.red) << p.x << "," << p.y;
        EXPECT_EQ(px[1], p.green) << p.x << "," << p.y;
    }
}

TEST_F(Effects, PictureLayerShiftZoomAndPosition) {
    Texture *tex = rows_and_columns_picture();
    // Half a picture to the left in texture space: column 4 at the left edge.
    fill_window(0, 0, 255);
    varnDrawPicture(tex, 0.5f, 0, 1, 1, 1, 0, 1, 0);
    EXPECT_EQ(pixel(5, 240)[1], 10 + 30 * 4);
    // Zoom 2: the middle half of the picture fills the quad, columns 2..5.
    varnDrawPicture(tex, 0, 0, 2, 1, 1, 0, 1, 0);
    EXPECT_EQ(pixel(5, 240)[1], 10 + 30 * 2);
    EXPECT_EQ(pixel(635, 240)[1], 10 + 30 * 5);
    // Rotated 180 degrees: upside down.
    varnDrawPicture(tex, 0, 0, 1, 1, 1, 180, 1, 0);
    EXPECT_EQ(pixel(320, 415)[0], 10 + 30 * 6);
    // The quad moved right by half the viewport: its left edge at column 160.
    fill_window(0, 0, 255);
    varnDrawPictureAt(tex, 0.5f, 0, 1, 1, 1, 0, 1, 0);
    EXPECT_EQ(pixel(100, 240)[2], 255);
    EXPECT_EQ(pixel(165, 240)[1], 10);
}

Vec3 *identity_warp(Vec3 *out, float, const Vec3 *vertex, const Vec3 *zero, float amplitude, float extra) {
    return varnVec3Set(out, vertex->x + zero->x + amplitude, vertex->y + extra, 0);
}

TEST_F(Effects, WarpGridCountsAndPicture) {
    // Left half red, right half blue.
    std::vector<unsigned char> rgba;
    for (int i = 0; i < 4 * 4; i++)
        rgba.insert(rgba.end(), {(unsigned char)(i % 4 < 2 ? 255 : 0), 0, (unsigned char)(i % 4 < 2 ? 0 : 255), 255});
    Texture *tex = make_texture(4, 4, rgba, TEX_NO_MIPMAP | TEX_NEAREST);
    fill_window(0, 255, 0);
    poly_count = 10, vertex_count = 20;
    varnWarpGrid(tex, 16, 9, 0, identity_warp, 0, 0, RF_RT_VIEWPORT);
    EXPECT_EQ(poly_count, 10 + 288);
    EXPECT_EQ(vertex_count, 20 + 144);
    EXPECT_EQ(pixel(100, 100)[0], 255);
    EXPECT_EQ(pixel(400, 100)[2], 255);
    EXPECT_EQ(pixel(600, 100)[1], 255);  // outside the render target
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));

    // The callback's arguments pass through: a quarter shift in s, and the
    // texture's own scale applies (0.5 in s: only the left half, red).
    varnWarpGrid(tex, 16, 9, 0, identity_warp, 0.25f, 0, RF_RT_VIEWPORT);
    EXPECT_EQ(pixel(100, 100)[0], 255);
    EXPECT_EQ(pixel(200, 100)[2], 255);  // s = 200/512 + 0.25
    tex->scale_s = 0.5f;
    varnWarpGrid(tex, 16, 9, 0, identity_warp, 0, 0, RF_RT_VIEWPORT);
    EXPECT_EQ(pixel(400, 100)[0], 255);
    // Without RF_RT_VIEWPORT the grid covers the letterbox.
    fill_window(0, 255, 0);
    varnWarpGrid(tex, 4, 4, 0, identity_warp, 0, 0, 0);
    EXPECT_EQ(pixel(600, 400)[0], 255);
    EXPECT_EQ(pixel(600, 430)[1], 255);
}

// The chain folded into one fragment-program pass per level against the
// passes: every level of a noisy picture, ring and zoom, plain and squared,
// under a white and an overdriven tint, with a scene's sphere map left on
// unit 1 (the fold reads coordinates from units 1..7). Exact.
TEST_F(Effects, FoldedChainStepsMatchThePasses) {
    std::vector<unsigned char> rgba(512 * 256 * 4);
    unsigned seed = 777;
    for (unsigned char &b : rgba) b = (unsigned char)((seed = seed * 1103515245u + 12345u) >> 16);
    const float overdriven[4] = {2.2f, 1.4f, 0.6f, 1};
    for (int zoom : {0, 1})
        for (int square : {0, 1})
            for (const float *tint : {colour_white, overdriven}) {
                SCOPED_TRACE(testing::Message() << (zoom ? "zoom" : "ring") << " square " << square << " tint "
                                                << tint[0]);
                std::vector<std::vector<unsigned char>> levels[2];
                for (int fast : {0, 1}) {
                    effects_fast_path = fast;
                    draw_into_target(rgba);
                    leave_sphere_map_on_unit_1();
                    if (zoom)
                        varnZoomChain(chain, square, 1.0f, tint);
                    else
                        varnBlurChain(chain, square, 1.0f, tint);
                    for (int i = 0; i < chain->count; i++) levels[fast].push_back(texels(chain->levels[i]));
                }
                effects_fast_path = 1;
                for (int i = 1; i < chain->count; i++) {
                    int worst = 0;
                    for (size_t k = 0; k < levels[0][i].size(); k++)
                        worst = std::max(worst, std::abs(levels[0][i][k] - levels[1][i][k]));
                    EXPECT_LE(worst, 0) << "level " << i;
                }
            }
}

// The composite with picture layers over it, folded into one pass, against
// varnDrawChain and varnDrawPicture: each blend choice alone over a glowing
// chain of a noisy picture, turned, shifted and zoomed layers, and the whole
// window compared. The composite alone is exact; a layer's texture
// coordinates are interpolated over the viewport instead of over its own
// taller quad, so where they round the other way across a filter step a
// channel may differ by up to two, on a small share of the pixels.
TEST_F(Effects, FoldedCompositeMatchesThePasses) {
    std::vector<unsigned char> rgba(512 * 256 * 4);
    unsigned seed = 4242;
    for (unsigned char &b : rgba) b = (unsigned char)((seed = seed * 1103515245u + 12345u) >> 16);
    std::vector<unsigned char> layer_rgba(64 * 64 * 4);
    for (size_t i = 0; i < layer_rgba.size(); i++)
        layer_rgba[i] = i % 4 == 3 ? (unsigned char)(i % 3 ? 12 : 200) : (unsigned char)((seed = seed * 1103515245u + 12345u) >> 16);
    Texture *layer_tex = make_texture(64, 64, layer_rgba, TEX_NO_MIPMAP);
    const float tint[4] = {1.3f, 1.0f, 0.7f, 1};
    struct Case {
        const char *name;
        int flags;
        float level;
    };
    const Case cases[] = {
        {"no layer", -1, 0},
        {"add", RF_ADD | RF_NO_DEPTH | RF_NO_CULL | TEX_CLAMP, 0.6f},
        {"screen", RF_SCREEN | RF_NO_DEPTH | RF_NO_CULL, 0.37f},
        {"alpha", RF_ALPHA | RF_NO_DEPTH | RF_NO_CULL, 0.9f},
        {"multiply", RF_MULTIPLY | RF_NO_DEPTH | RF_NO_CULL, 1.0f},
        {"inverse multiply", RF_INV_MULTIPLY | RF_NO_DEPTH | RF_NO_CULL, 0.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> frames[2];
        for (int fast : {0, 1}) {
            effects_fast_path = fast;
            draw_into_target(rgba);
            varnBlurChain(chain, 1, 1.0f, tint);
            leave_sphere_map_on_unit_1();
            ScreenLayer layer;
            varnPictureLayer(&layer, layer_tex, 0.13f, -0.21f, 0.8f, 1.7f, 1.2f, 33.0f, c.level, c.flags);
            if (!fast || !varnDrawChainFolded(chain, 0, &layer, c.flags < 0 ? 0 : 1)) {
                ASSERT_EQ(fast, 0) << "the fold is there on Mesa";
                varnDrawChain(chain, 1.0f, 0);
                if (c.flags >= 0) varnDrawPicture(layer_tex, 0.13f, -0.21f, 0.8f, 1.7f, 1.2f, 33.0f, c.level, c.flags);
            }
            frames[fast].resize(640 * 480 * 3);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, frames[fast].data());
        }
        effects_fast_path = 1;
        int worst = 0, differing = 0;
        for (size_t k = 0; k < frames[0].size(); k++) {
            int d = std::abs(frames[0][k] - frames[1][k]);
            worst = std::max(worst, d);
            differing += d > 0;
        }
        EXPECT_LE(worst, c.flags < 0 ? 0 : 2);
        EXPECT_LT(differing, (int)frames[0].size() / 200);
    }
}

// Without fragment programs the folds decline and the chain steps are drawn
// as passes; the composite then adds the levels in the texture combiner, as
// many per pass as there are units, with the same pixels as one pass each.
TEST_F(Effects, WithoutProgramsTheCombinerCompositeMatchesThePasses) {
    EXPECT_EQ(varnChainCompositePasses(8, 8), 1);
    EXPECT_EQ(varnChainCompositePasses(9, 8), 2);
    EXPECT_EQ(varnChainCompositePasses(8, 2), 4);
    EXPECT_EQ(varnChainCompositePasses(7, 2), 4);
    std::vector<unsigned char> rgba(512 * 256 * 4);
    unsigned seed = 31337;
    for (unsigned char &b : rgba) b = (unsigned char)((seed = seed * 1103515245u + 12345u) >> 16);
    const float tint[4] = {1.6f, 1.2f, 0.9f, 1};
    fragment_programs_enabled = 0;
    std::vector<unsigned char> frames[2];
    for (int fast : {0, 1}) {
        effects_fast_path = fast;
        draw_into_target(rgba);
        varnBlurChain(chain, 1, 1.0f, tint);
        leave_sphere_map_on_unit_1();
        ScreenLayer none;
        EXPECT_EQ(varnDrawChainFolded(chain, 0, &none, 0), 0);
        varnDrawChain(chain, 1.0f, 0);
        frames[fast].resize(640 * 480 * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, frames[fast].data());
    }
    fragment_programs_enabled = 1;
    effects_fast_path = 1;
    EXPECT_TRUE(frames[0] == frames[1]);
}

}  // namespace
