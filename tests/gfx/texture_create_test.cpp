// Texture creation from JPEG files: padding, scales, kept flags, alpha
// sources, inversion, and the loading step every creator takes.
#include <gtest/gtest.h>

#include <string>

#include "gfx/loading_screen.h"
#include "texture_fixtures.h"
#include "texture_readback.h"

namespace {

// Writes flat-coloured JPEG files, has the library build textures from them, and reads level 0
// back from GL to compare it with table rows holding inputs beside expected results.
// SetUpTestSuite obtains the GL context first, because each test here creates textures. The last
// test uses no pixels: it watches the globals loading_done and loading_progress around a call.
// Those globals outlive a test, so it sets loading_done before each measurement and puts it back
// to 1 afterwards.
struct TextureCreate : ::testing::Test {
    static void SetUpTestSuite() { texture_test_context(); }
};

// The first six fields are inputs and the rest are expectations. An expected scale is the caller's
// scale times picture size over padded size, so sx = 2 with 640 of 1024 columns gives 1.25, and a
// negative scale keeps its sign.
struct PaddingCase {
    int w, h;
    float sx, sy, sz;
    int flags;
    int padded_w, padded_h;
    float scale_s, scale_t, scale_r;
    int kept_flags;
    int levels;
};

// The level count follows the longer padded side: 1024 halves down to 1 in 11 levels, 4 in 3
// levels. With TEX_NO_MIPMAP it is 1.
const PaddingCase padding_cases[] = {
    // 640x480 pads to 1024x512; scales 0.625 and 0.9375 times the caller's.
    {640, 480, 1, 1, 1, 0, 1024, 512, 0.625f, 0.9375f, 1, 0, 11},
    {640, 480, 2, -1, 3, TEX_NO_MIPMAP, 1024, 512, 1.25f, -0.9375f, 3, TEX_NO_MIPMAP, 1},
    // A power-of-two picture keeps its size and the caller's scale exactly.
    {256, 256, 1, -1, 1, 0, 256, 256, 1, -1, 1, 0, 9},
    // Only TEX_NO_MIPMAP, TEX_REFLECT and TEX_INVERT survive creation.
    {48, 16, 1, 1, 1, TEX_CLAMP | TEX_NEAREST | TEX_SPHERE_MAP | TEX_REFLECT | TEX_NO_MIPMAP | 0x40,
     64, 16, 0.75f, 1, 1, TEX_REFLECT | TEX_NO_MIPMAP, 1},
    // A one-pixel side still gets room: 1 stays 1.
    {1, 3, 1, 1, 1, 0, 1, 4, 1, 0.75f, 1, 0, 3},
};

TEST_F(TextureCreate, PadsToPowersOfTwoInOpaqueWhite) {
    for (const PaddingCase &c : padding_cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " flags " << c.flags);
        const std::string path = write_flat_jpeg("pad.jpg", c.w, c.h, 40, 120, 200);
        Texture *tex = varnTextureFromJpeg(path.c_str(), nullptr, nullptr, c.sx, c.sy, c.sz, c.flags);

        // Creation must leave the new texture bound. The binding is read before the readback
        // helpers run, so nothing they bind can influence the answer.
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), tex->id);
        EXPECT_EQ(tex->width, c.padded_w);
        EXPECT_EQ(tex->height, c.padded_h);
        EXPECT_FLOAT_EQ(tex->scale_s, c.scale_s);
        EXPECT_FLOAT_EQ(tex->scale_t, c.scale_t);
        EXPECT_FLOAT_EQ(tex->scale_r, c.scale_r);
        EXPECT_EQ(tex->flags, c.kept_flags);
        const LevelSize size = texture_level_size(tex, 0);
        EXPECT_EQ(size.w, c.padded_w);
        EXPECT_EQ(size.h, c.padded_h);
        EXPECT_EQ(texture_level_count(tex), c.levels);

        const std::vector<unsigned char> px = texture_level_pixels(tex, 0);
        // Wrong texels are counted instead of asserted one by one; a 1024x512 texture could
        // otherwise report half a million failures.
        int bad_padding = 0, bad_picture = 0;
        for (int y = 0; y < c.padded_h; y++)
            for (int x = 0; x < c.padded_w; x++) {
                const unsigned char *p = &px[(static_cast<size_t>(y) * c.padded_w + x) * 4];
                // The picture sits at the origin, so padding is whatever lies at or past its width
                // or height. Padding never went through JPEG and must match exactly.
                if (x >= c.w || y >= c.h) {
                    bad_padding += p[0] != 255 || p[1] != 255 || p[2] != 255 || p[3] != 255;
                } else {
                    // Colours get a tolerance of 3 because JPEG is lossy. Alpha must be exactly 0,
                    // the value used when neither an alpha picture nor a callback is given.
                    bad_picture += abs(p[0] - 40) > 3 || abs(p[1] - 120) > 3 ||
                                   abs(p[2] - 200) > 3 || p[3] != 0;
                }
            }
        EXPECT_EQ(bad_padding, 0);
        EXPECT_EQ(bad_picture, 0);
    }
}

// For the colour (200, 100, 50) red exceeds blue, so the result is 100 + 1 = 101, the figure in
// the callback rows below.
unsigned char alpha_from_green(unsigned char r, unsigned char g, unsigned char b) {
    // Returns something that tells the arguments apart.
    return static_cast<unsigned char>(g + (r > b ? 1 : 0));
}

// When both sources are set the alpha picture wins, giving 180 and not 101. TEX_INVERT covers
// alpha as well as colour: 180 becomes 75, and the 0 of a texture with no source becomes 255.
struct AlphaCase {
    const char *name;
    bool alpha_picture;
    VarnAlphaFn fn;
    int flags;
    int alpha;           // expected alpha of the picture's texels
    bool inverted;       // colour bytes 255 - value
};

// Colour picture (200, 100, 50); alpha picture (180, 20, 90): its red byte counts.
const AlphaCase alpha_cases[] = {
    {"none", false, nullptr, 0, 0, false},
    {"callback", false, alpha_from_green, 0, 101, false},
    {"alpha picture", true, nullptr, 0, 180, false},
    {"alpha picture before callback", true, alpha_from_green, 0, 180, false},
    {"none, inverted", false, nullptr, TEX_INVERT, 255, true},
    {"callback, inverted", false, alpha_from_green, TEX_INVERT, 154, true},
    {"alpha picture, inverted", true, nullptr, TEX_INVERT, 75, true},
};

TEST_F(TextureCreate, AlphaSourcesAndInversion) {
    const std::string colour = write_flat_jpeg("alpha_c.jpg", 48, 32, 200, 100, 50);
    const std::string alpha = write_flat_jpeg("alpha_a.jpg", 48, 32, 180, 20, 90);
    for (const AlphaCase &c : alpha_cases) {
        SCOPED_TRACE(c.name);
        Texture *tex = varnTextureFromJpeg(colour.c_str(), c.alpha_picture ? alpha.c_str() : nullptr,
                                           c.fn, 1, 1, 1, c.flags | TEX_NO_MIPMAP);
        const std::vector<unsigned char> px = texture_level_pixels(tex, 0);
        const int expected[3] = {200, 100, 50};
        // The 48x32 pictures pad to 64x32, hence the row stride of 64. Column 20 is inside the
        // picture, while column 50 below falls in the padding, which starts at column 48.
        const unsigned char *inside = &px[(10 * 64 + 20) * 4];
        for (int ch = 0; ch < 3; ch++)
            EXPECT_NEAR(inside[ch], c.inverted ? 255 - expected[ch] : expected[ch], 3) << ch;
        EXPECT_NEAR(inside[3], c.alpha, 3);
        // The padding is never inverted.
        const unsigned char *pad = &px[(10 * 64 + 50) * 4];
        // The AND of the four bytes is 255 only if each of them is 255.
        EXPECT_EQ(pad[0] & pad[1] & pad[2] & pad[3], 255);
    }
}

// Every creator ends with exactly one loading step (the loading frame grows
// the bar by 0.1); re-uploading pixels takes none.
TEST_F(TextureCreate, EveryCreatorTakesOneLoadingStep) {
    const std::string picture = write_flat_jpeg("step.jpg", 32, 32, 1, 2, 3);
    struct Creator {
        const char *name;
        void (*make)(const std::string &path);
    };
    // Lambdas without captures convert to plain function pointers, which is why the path is passed
    // as an argument and not captured.
    const Creator creators[] = {
        {"varnTextureFromJpeg",
         [](const std::string &p) { varnTextureFromJpeg(p.c_str(), nullptr, nullptr, 1, 1, 1, 0); }},
        {"varnTextureBokehAtlas",
         [](const std::string &p) { varnTextureBokehAtlas(p.c_str(), nullptr, nullptr, 0); }},
        {"varnGrainTexture", [](const std::string &) { varnGrainTexture(16, 16, 0); }},
        {"varnSolidTexture",
         [](const std::string &) { varnSolidTexture(16, 16, 1, 2, 3, 4, 1, 1, 1, 0); }},
    };
    for (const Creator &c : creators) {
        SCOPED_TRACE(c.name);
        loading_done = 0;
        // Progress carries over from one creator to the next, so the step is measured as a
        // difference.
        const float before = loading_progress;
        c.make(picture);
        EXPECT_NEAR(loading_progress - before, 0.1f, 1e-4f);
        loading_done = 1;
    }

    // This texture is created while loading_done is still 1 and before progress is sampled, which
    // keeps its own creation out of the measurement.
    Texture *tex = varnSolidTexture(16, 16, 1, 2, 3, 4, 1, 1, 1, 0);
    unsigned char pixels[16 * 16 * 4] = {};
    loading_done = 0;
    const float before = loading_progress;
    varnUpdateTexture(tex, pixels);
    EXPECT_EQ(loading_progress, before) << "varnUpdateTexture";
    loading_done = 1;
}

}  // namespace
