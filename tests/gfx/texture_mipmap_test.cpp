// The gamma-2 mipmap builder and 2x2 halving.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/arena.h"
#include "texture_readback.h"

namespace {

struct TextureMipmap : ::testing::Test {
    static void SetUpTestSuite() { texture_test_context(); }
};

Texture *upload(int w, int h, std::vector<unsigned char> pixels) {
    Texture *tex = varnNewTexture(w, h, 1, 1, 1, 0);
    const size_t used = varnArenaUsed();
    varnUploadMipmaps(w, h, pixels.data());
    EXPECT_EQ(varnArenaUsed(), used) << "scratch buffers released";
    return tex;
}

std::vector<unsigned char> filled(int w, int h, unsigned char value) {
    return std::vector<unsigned char>(static_cast<size_t>(w) * h * 4, value);
}

struct ChainCase {
    int w, h;
    std::vector<LevelSize> levels;
};

TEST_F(TextureMipmap, LevelSizesHalveDownToOne) {
    const ChainCase cases[] = {
        {4, 1, {{4, 1}, {2, 1}, {1, 1}}},
        {1, 4, {{1, 4}, {1, 2}, {1, 1}}},
        {8, 2, {{8, 2}, {4, 1}, {2, 1}, {1, 1}}},
        {16, 16, {{16, 16}, {8, 8}, {4, 4}, {2, 2}, {1, 1}}},
    };
    for (const ChainCase &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        Texture *tex = upload(c.w, c.h, filled(c.w, c.h, 128));
        ASSERT_EQ(texture_level_count(tex), static_cast<int>(c.levels.size()));
        for (size_t l = 0; l < c.levels.size(); l++) {
            const LevelSize s = texture_level_size(tex, static_cast<int>(l));
            EXPECT_EQ(s.w, c.levels[l].w) << "level " << l;
            EXPECT_EQ(s.h, c.levels[l].h) << "level " << l;
        }
    }
}

// The 16 taps from their definition: cos^2 window times sinc(x * pi / 2.2),
// x = j - 7.5, normalised.
std::vector<double> reference_taps() {
    std::vector<double> k(16);
    double sum = 0;
    for (int j = 0; j < 16; j++) {
        const double x = j - 7.5;
        const double y = x * M_PI / 2.2;
        k[j] = std::pow(std::cos(x * M_PI / 16), 2) * std::sin(y) / y;
        sum += k[j];
    }
    for (double &t : k) t /= sum;
    return k;
}

// A single row only takes the horizontal pass: texel 0 of level 1 sees the
// four source texels through taps 5..8 and zeros beyond the edge. (A vertical
// pass over the missing rows would darken it to about two thirds.)
TEST_F(TextureMipmap, SingleRowFiltersHorizontallyOnly) {
    Texture *tex = upload(4, 1, filled(4, 1, 255));
    const std::vector<double> k = reference_taps();
    const double linear = k[5] + k[6] + k[7] + k[8];
    const std::vector<unsigned char> level1 = texture_level_pixels(tex, 1);
    EXPECT_NEAR(level1[0], std::floor(std::sqrt(linear) * 255.9), 1);  // colour: gamma 2
    EXPECT_NEAR(level1[3], std::floor(linear * 255.9), 1);             // alpha: linear
    EXPECT_EQ(level1[4], level1[0]) << "symmetric filter, symmetric result";
}

// Mid grey survives the gamma-2 round trip on every level; only texels whose
// 16-tap reach (compounded over the levels) crosses an edge darken.
TEST_F(TextureMipmap, MidGreyKeepsInnerTexelsOnEveryLevel) {
    const int side = 256;
    Texture *tex = upload(side, side, filled(side, side, 128));
    const int margin = 7;  // the darkened border converges to 7 texels
    int checked_levels = 0;
    for (int level = 1, s = side / 2; s > 2 * margin; level++, s /= 2) {
        SCOPED_TRACE(::testing::Message() << "level " << level);
        const std::vector<unsigned char> px = texture_level_pixels(tex, level);
        int outside = 0;
        for (int y = margin; y < s - margin; y++)
            for (int x = margin; x < s - margin; x++)
                for (int c = 0; c < 4; c++) {
                    const int v = px[(static_cast<size_t>(y) * s + x) * 4 + c];
                    outside += v < 127 || v > 128;
                }
        EXPECT_EQ(outside, 0);
        EXPECT_LT(px[0], 120) << "corner darkens: samples beyond the edge count as 0";
        checked_levels++;
    }
    EXPECT_EQ(checked_levels, 4);  // 128, 64, 32 and 16 texels wide
}

// Alternating black and white columns average in linear light: colour comes
// out at sqrt(0.5) (180), not 127 as a plain byte average would give; alpha is
// averaged linearly.
TEST_F(TextureMipmap, AveragesColourInLinearLightAndAlphaLinearly) {
    const int side = 64;
    std::vector<unsigned char> px(side * side * 4);
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++)
            for (int c = 0; c < 4; c++) px[(y * side + x) * 4 + c] = (x & 1) ? 255 : 0;
    Texture *tex = upload(side, side, px);
    const std::vector<unsigned char> level1 = texture_level_pixels(tex, 1);
    for (int y = 8; y < 24; y += 5)
        for (int x = 8; x < 24; x += 3) {
            const unsigned char *p = &level1[(y * 32 + x) * 4];
            EXPECT_NEAR(p[0], 180, 1);
            EXPECT_NEAR(p[1], 180, 1);
            EXPECT_NEAR(p[2], 180, 1);
            EXPECT_NEAR(p[3], 127, 1);
        }
}

TEST(TextureHalve, BoxAveragesInPlaceAndClearsTheRest) {
    // A 4x2 picture becomes 2x1.
    std::vector<unsigned char> px(4 * 2 * 4);
    for (size_t i = 0; i < px.size(); i++) px[i] = static_cast<unsigned char>(i * 7);
    const std::vector<unsigned char> old = px;
    varnHalveImage(px.data(), 2, 1);
    for (int x = 0; x < 2; x++)
        for (int c = 0; c < 4; c++) {
            const auto at = [&](int ox, int oy) { return old[(oy * 4 + ox) * 4 + c]; };
            const int sum = at(2 * x, 0) + at(2 * x + 1, 0) + at(2 * x, 1) + at(2 * x + 1, 1);
            EXPECT_EQ(px[x * 4 + c], sum / 4) << "texel " << x << " channel " << c;
        }
    for (size_t i = 2 * 1 * 4; i < px.size(); i++) EXPECT_EQ(px[i], 0) << "byte " << i;
}

TEST(TextureHalve, RoundsDown) {
    unsigned char px[16] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0};
    varnHalveImage(px, 1, 1);
    EXPECT_EQ(px[0], 2);  // 11 / 4
}

}  // namespace
