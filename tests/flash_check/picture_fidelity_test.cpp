// The fidelity measures on pictures whose light, contrast and colour are
// known, and the sums over two versions of a stretch.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "picture_fidelity.h"

namespace {

// n pixels, the first `split` of colour a, the rest of colour b.
std::vector<uint8_t> picture(int n, int split, const uint8_t a[3], const uint8_t b[3]) {
    std::vector<uint8_t> p(3 * n);
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 3; k++) p[3 * i + k] = i < split ? a[k] : b[k];
    return p;
}

const uint8_t black[3] = {0, 0, 0}, white[3] = {255, 255, 255}, red[3] = {255, 0, 0}, grey[3] = {119, 119, 119};

TEST(PictureFidelity, MeasuresOfKnownPictures) {
    struct Case {
        const char *what;
        std::vector<uint8_t> rgb;
        double luminance, lightness, contrast, colourfulness;
    } cases[] = {
        {"white", picture(100, 100, white, white), 1.0, 100.0, 0.0, 0.0},
        {"black", picture(100, 100, black, black), 0.0, 0.0, 0.0, 0.0},
        {"half black, half white", picture(100, 50, black, white), 0.5, 50.0, 50.0, 0.0},
        {"grey: L* 50", picture(100, 100, grey, grey), 0.184, 50.0, 0.0, 0.0},
        // rg = 255, yb = 127.5: no spread, 0.3 of the mean's length.
        {"red", picture(100, 100, red, red), 0.2126, 53.2, 0.0, 85.5},
    };
    for (const Case &c : cases) {
        PictureMeasures m = picture_measures(c.rgb.data(), 100);
        EXPECT_NEAR(m.luminance, c.luminance, 0.002) << c.what;
        EXPECT_NEAR(m.lightness, c.lightness, 0.3) << c.what;
        EXPECT_NEAR(m.contrast, c.contrast, 0.3) << c.what;
        EXPECT_NEAR(m.colourfulness, c.colourfulness, 0.2) << c.what;
    }
}

TEST(PictureFidelity, SumsCountTheFramesLeftAsTheyWere) {
    FidelitySum sum = {};
    std::vector<uint8_t> a = picture(10, 5, black, white), b = a;
    fidelity_add(&sum, a.data(), b.data(), 10);
    b[0] = 30;
    fidelity_add(&sum, a.data(), b.data(), 10);
    EXPECT_EQ(sum.frames, 2);
    EXPECT_EQ(sum.identical, 1);
    EXPECT_EQ(sum.largest_difference, 30);
    EXPECT_NEAR(sum.mean_difference, 1.0, 1e-9);  // 30 over 30 bytes, once
    EXPECT_NEAR(sum.made.luminance / sum.frames, 0.5, 1e-6);
    FidelitySum whole = {};
    fidelity_merge(&whole, sum);
    fidelity_merge(&whole, sum);
    EXPECT_EQ(whole.frames, 4);
    EXPECT_EQ(whole.identical, 2);
}

}  // namespace
