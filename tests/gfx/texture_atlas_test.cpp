// Depth-of-field atlas: its table, its size, where each blur level lands and
// how strongly each is blurred; the pentagonal bokeh blur itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "texture_fixtures.h"
#include "texture_readback.h"

namespace {

struct TextureAtlas : ::testing::Test {
    static void SetUpTestSuite() { texture_test_context(); }
};

// Where each level of a 256x256 picture's 512x512 atlas lies, in texels.
struct LevelPlace {
    int x0, y0, size;
    float amount;  // ((i + 1) / 11)^1.5 / 10 of the current width; 0 for the sharp level
};
const LevelPlace atlas_places[10] = {
    {0, 0, 256, 0},
    {256, 0, 256, 0.0077528f},
    {0, 256, 256, 0.0142427f},
    {256, 256, 128, 0.0219281f},
    {384, 256, 128, 0.0306454f},
    {256, 384, 128, 0.0402845f},
    {384, 384, 64, 0.0507643f},
    {448, 384, 64, 0.0620220f},
    {384, 448, 64, 0.0740073f},
    {448, 448, 64, 0.0866784f},
};

TEST(TextureAtlasTable, CornersMatchTheLevelPlaces) {
    for (int i = 0; i < 10; i++) {
        SCOPED_TRACE(::testing::Message() << "level " << i);
        const LevelPlace &p = atlas_places[i];
        const float s0 = p.x0 / 512.0f, t0 = p.y0 / 512.0f;
        const float s1 = (p.x0 + p.size) / 512.0f, t1 = (p.y0 + p.size) / 512.0f;
        const float corners[8] = {s0, t0, s1, t0, s1, t1, s0, t1};
        for (int k = 0; k < 8; k++) EXPECT_FLOAT_EQ(blur_atlas_rects[i][k], corners[k]) << k;
    }
}

unsigned char opaque(unsigned char, unsigned char, unsigned char) { return 255; }

// A bright square in the middle of a dark picture: every blur level shows a
// soft-edged disc of its own size.
std::string spot_picture() {
    return write_jpeg_fixture("spot.jpg", 256, 256, 3, [](int x, int y, unsigned char *out) {
        const bool in = std::abs(x - 128) < 12 && std::abs(y - 128) < 12;
        out[0] = in ? 250 : 30;
        out[1] = in ? 200 : 60;
        out[2] = in ? 120 : 90;
    });
}

TEST_F(TextureAtlas, LevelsLandWhereTheTableSaysWithTheirBlur) {
    const std::string path = spot_picture();
    Texture *tex = varnTextureBokehAtlas(path.c_str(), nullptr, opaque,
                                         TEX_NO_MIPMAP | TEX_REFLECT | TEX_CLAMP);
    EXPECT_EQ(tex->width, 512);
    EXPECT_EQ(tex->height, 512);
    EXPECT_FLOAT_EQ(tex->scale_s, 0.5f);
    EXPECT_FLOAT_EQ(tex->scale_t, 0.5f);
    EXPECT_FLOAT_EQ(tex->scale_r, 0.5f);
    EXPECT_EQ(tex->flags, TEX_NO_MIPMAP | TEX_REFLECT);
    EXPECT_EQ(texture_level_count(tex), 1);
    const std::vector<unsigned char> atlas = texture_level_pixels(tex, 0);

    // Expected levels from the picture, its halvings and the blur amounts.
    int w, h;
    unsigned char *work = varnLoadRgba(path.c_str(), nullptr, opaque, &w, &h);
    std::vector<unsigned char> expected(static_cast<size_t>(w) * h * 4);
    for (int i = 0; i < 10; i++) {
        SCOPED_TRACE(::testing::Message() << "level " << i);
        const LevelPlace &p = atlas_places[i];
        if (i == 0)
            memcpy(expected.data(), work, expected.size());
        else
            varnBokehBlur(work, expected.data(), p.amount, p.size, p.size);
        int off = 0;
        for (int y = 0; y < p.size; y++)
            for (int x = 0; x < p.size * 4; x++) {
                const int got = atlas[(static_cast<size_t>(p.y0 + y) * 512 + p.x0) * 4 + x];
                off += std::abs(got - expected[static_cast<size_t>(y) * p.size * 4 + x]) > 1;
            }
        EXPECT_EQ(off, 0);
        // The level is really blurred: its centre row differs from the sharp one.
        if (i > 0) {
            const size_t row = static_cast<size_t>(p.size / 2) * p.size * 4;
            EXPECT_NE(memcmp(&expected[row], &work[row], p.size * 4), 0);
        }
        if (i == 2 || i == 5) varnHalveImage(work, p.size / 2, p.size / 2);
    }
    free(work);
}

TEST_F(TextureAtlas, MipmappedAtlasHasTheWholeChain) {
    const std::string path = spot_picture();
    Texture *tex = varnTextureBokehAtlas(path.c_str(), nullptr, opaque, 0);
    EXPECT_EQ(texture_level_count(tex), 10);  // 512 ... 1
    const LevelSize last = texture_level_size(tex, 9);
    EXPECT_EQ(last.w, 1);
    EXPECT_EQ(last.h, 1);
}

// An impulse spreads into a pentagon: its rim lies between the inscribed
// radius b / 1.1 and the circumscribed radius (b / 1.1) / cos 36 degrees,
// with b = amount * width.
TEST(TextureBokehBlur, RadiusIsAmountTimesWidth) {
    const int side = 64;
    std::vector<unsigned char> src(side * side * 4, 0), dst(side * side * 4);
    for (int i = 0; i < side * side; i++) src[i * 4 + 3] = 255;
    unsigned char *centre = &src[(32 * side + 32) * 4];
    centre[0] = centre[1] = centre[2] = 255;
    for (float amount : {0.05f, 0.1f, 0.2f}) {
        SCOPED_TRACE(::testing::Message() << "amount " << amount);
        varnBokehBlur(src.data(), dst.data(), amount, side, side);
        const float b = amount * side;
        float reach = 0;
        for (int y = 0; y < side; y++)
            for (int x = 0; x < side; x++)
                if (dst[(y * side + x) * 4] > 0) reach = fmaxf(reach, hypotf(x - 32.0f, y - 32.0f));
        EXPECT_GE(reach, b / 1.1f - 1.0f);
        EXPECT_LE(reach, b / 1.1f / cosf(36 * M_PI / 180) + 1.5f);
    }
}

struct FlatCase {
    unsigned char colour, alpha;
    int inner_colour, inner_alpha;
};

// The kernel is normalised: a flat picture stays flat inside, except that
// highlights above 0.85 are pushed up; rows beyond the edge add nothing.
TEST(TextureBokehBlur, FlatPictureStaysFlatInsideExceptHighlights) {
    const FlatCase cases[] = {
        {100, 200, 100, 200},
        {240, 200, 255, 200},  // a highlight blooms to white; alpha has no boost
    };
    const int side = 64;
    const float amount = 0.1f;  // radius 6.4: e = 6, reach e + 2 = 8 texels
    for (const FlatCase &c : cases) {
        SCOPED_TRACE(::testing::Message() << "colour " << int(c.colour));
        std::vector<unsigned char> src(side * side * 4), dst(side * side * 4);
        for (int i = 0; i < side * side; i++) {
            src[i * 4 + 0] = src[i * 4 + 1] = src[i * 4 + 2] = c.colour;
            src[i * 4 + 3] = c.alpha;
        }
        varnBokehBlur(src.data(), dst.data(), amount, side, side);
        int off = 0;
        for (int y = 8; y < side - 8; y++)
            for (int x = 8; x < side - 8; x++) {
                const unsigned char *p = &dst[(y * side + x) * 4];
                off += std::abs(p[0] - c.inner_colour) > 1 || std::abs(p[3] - c.inner_alpha) > 1;
            }
        EXPECT_EQ(off, 0);
        EXPECT_LT(dst[(0 * side + 32) * 4 + 3], c.alpha - 20) << "top edge fades";
    }
}

}  // namespace
