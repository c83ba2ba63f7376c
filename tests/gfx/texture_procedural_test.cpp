// Generated textures: film grain, solid colour, and re-uploading pixels.
#include <gtest/gtest.h>

#include <vector>

#include "core/random.h"
#include "texture_readback.h"

namespace {

// Checks generated textures by reading their GL levels back and comparing the bytes with values
// worked out in the test. The fixture opens the offscreen context once, before the first test of
// the suite creates a texture. Grain draws on the shared random_seed, so a test that needs known
// values sets it directly before the call. The other cases cover stored fields, level counts and
// replacing the pixels of an existing texture.
struct TextureProcedural : ::testing::Test {
    static void SetUpTestSuite() { texture_test_context(); }
};

TEST_F(TextureProcedural, GrainIsRandomGreyWithAlphaTwelve) {
    random_seed = 1234;
    Texture *tex = varnGrainTexture(64, 32, TEX_NO_MIPMAP | TEX_CLAMP);
    EXPECT_EQ(tex->width, 64);
    EXPECT_EQ(tex->height, 32);
    // TEX_CLAMP was passed as well but must not remain in the stored flags.
    EXPECT_EQ(tex->flags, TEX_NO_MIPMAP);
    EXPECT_FLOAT_EQ(tex->scale_s, 1);
    EXPECT_FLOAT_EQ(tex->scale_t, 1);
    EXPECT_FLOAT_EQ(tex->scale_r, 1);
    EXPECT_EQ(texture_level_count(tex), 1);
    const std::vector<unsigned char> px = texture_level_pixels(tex, 0);

    // One varnRandom() per texel in row order, its low byte as the grey.
    random_seed = 1234;
    // Reseeding above replays the sequence the texture was made from. `distinct` counts texels
    // that differ from the one before, so a constant picture scores 0; more than 1024 of the 2048
    // must differ.
    int wrong = 0, distinct = 0;
    for (int i = 0; i < 64 * 32; i++) {
        const unsigned char grey = static_cast<unsigned char>(varnRandom() & 255);
        const unsigned char *p = &px[i * 4];
        wrong += p[0] != grey || p[1] != grey || p[2] != grey || p[3] != 12;
        distinct += i > 0 && p[0] != px[(i - 1) * 4];
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(distinct, 64 * 32 / 2);
}

TEST_F(TextureProcedural, GrainIsReproducibleAfterTheSameSeed) {
    random_seed = 77;
    Texture *a = varnGrainTexture(32, 32, TEX_NO_MIPMAP);
    random_seed = 77;
    Texture *b = varnGrainTexture(32, 32, TEX_NO_MIPMAP);
    Texture *c = varnGrainTexture(32, 32, TEX_NO_MIPMAP);  // seed has moved on
    // Different ids show that the next line compares two uploads, not one texture with itself.
    EXPECT_NE(a->id, b->id);
    EXPECT_EQ(texture_level_pixels(a, 0), texture_level_pixels(b, 0));
    EXPECT_NE(texture_level_pixels(a, 0), texture_level_pixels(c, 0));
}

TEST_F(TextureProcedural, MipmappedGrainKeepsItsAlpha) {
    Texture *tex = varnGrainTexture(64, 64, 0);
    // 64, 32, 16, 8, 4, 2 and 1 texels wide make seven levels.
    EXPECT_EQ(texture_level_count(tex), 7);
    const std::vector<unsigned char> level1 = texture_level_pixels(tex, 1);
    // Level 1 is 32x32. Staying 8 texels from its border avoids the darkening where filter taps
    // beyond the edge count as 0.
    for (int y = 8; y < 24; y += 4)
        for (int x = 8; x < 24; x += 4) EXPECT_NEAR(level1[(y * 32 + x) * 4 + 3], 12, 1);
}

// `kept` is what tex->flags must hold afterwards: TEX_NEAREST goes in with TEX_INVERT but is not
// stored. `levels` is 6 for 32x32 (32, 16, 8, 4, 2, 1) and 1 with TEX_NO_MIPMAP.
struct SolidCase {
    int w, h, r, g, b, a;
    float sx, sy, sz;
    int flags, kept, levels;
};

TEST_F(TextureProcedural, SolidFillsEveryTexel) {
    const SolidCase cases[] = {
        {16, 8, 10, 20, 30, 40, 1, 1, 1, TEX_NO_MIPMAP, TEX_NO_MIPMAP, 1},
        {32, 32, 255, 128, 0, 255, 2, -1, 0.5f, TEX_INVERT | TEX_NEAREST, TEX_INVERT, 6},
    };
    for (const SolidCase &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        Texture *tex = varnSolidTexture(c.w, c.h, c.r, c.g, c.b, c.a, c.sx, c.sy, c.sz, c.flags);
        EXPECT_EQ(tex->width, c.w);
        EXPECT_EQ(tex->height, c.h);
        EXPECT_FLOAT_EQ(tex->scale_s, c.sx);
        EXPECT_FLOAT_EQ(tex->scale_t, c.sy);
        EXPECT_FLOAT_EQ(tex->scale_r, c.sz);
        EXPECT_EQ(tex->flags, c.kept);
        EXPECT_EQ(texture_level_count(tex), c.levels);
        const std::vector<unsigned char> px = texture_level_pixels(tex, 0);
        int wrong = 0;
        for (int i = 0; i < c.w * c.h; i++)
            wrong += px[i * 4] != c.r || px[i * 4 + 1] != c.g || px[i * 4 + 2] != c.b ||
                     px[i * 4 + 3] != c.a;
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(TextureProcedural, UpdateReplacesPixelsAndRebuildsMipmaps) {
    for (int flags : {0, static_cast<int>(TEX_NO_MIPMAP)}) {
        SCOPED_TRACE(::testing::Message() << "flags " << flags);
        Texture *tex = varnSolidTexture(32, 32, 0, 0, 0, 0, 1, 1, 1, flags);
        const int levels = texture_level_count(tex);
        // texture_level_count left this texture bound. Unbinding it means the binding check below
        // can only pass if varnUpdateTexture binds it itself.
        glBindTexture(GL_TEXTURE_2D, 0);
        std::vector<unsigned char> px(32 * 32 * 4, 200);
        varnUpdateTexture(tex, px.data());

        // Query the binding before any readback helper runs, as those bind the texture too.
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), tex->id);
        EXPECT_EQ(texture_level_count(tex), levels);
        const std::vector<unsigned char> level0 = texture_level_pixels(tex, 0);
        EXPECT_EQ(level0, std::vector<unsigned char>(32 * 32 * 4, 200));
        if (levels > 1) {
            const std::vector<unsigned char> level1 = texture_level_pixels(tex, 1);
            EXPECT_NEAR(level1[(8 * 16 + 8) * 4], 200, 1) << "level 1 rebuilt from the new pixels";
        }
    }
}

}  // namespace
