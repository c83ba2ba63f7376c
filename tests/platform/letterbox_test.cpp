#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/letterbox.h"

namespace {

struct LetterboxCase {
    int width, height;
    ViewRect expected;
};

// The classic 4:3 modes, other 4:3 sizes (the truncation of an eighth and
// three quarters of the height), 16:9 sizes, taller and wider frames.
const LetterboxCase letterbox_cases[] = {
    {640, 480, {0, 60, 640, 360}},
    {800, 600, {0, 75, 800, 450}},
    {1024, 768, {0, 96, 1024, 576}},
    {320, 240, {0, 30, 320, 180}},
    {328, 246, {0, 30, 328, 184}},        // (int)(246 * 0.125) = 30, (int)(246 * 0.75) = 184
    {1400, 1050, {0, 131, 1400, 787}},
    {1280, 720, {0, 0, 1280, 720}},
    {1920, 1080, {0, 0, 1920, 1080}},
    {7680, 4320, {0, 0, 7680, 4320}},
    {1280, 1024, {0, 152, 1280, 720}},    // 5:4
    {1920, 1200, {0, 60, 1920, 1080}},    // 16:10
    {2560, 1080, {320, 0, 1920, 1080}},   // 21:9: bars at the sides
    {1366, 768, {0, 0, 1365, 768}},       // a hair wider than 16:9
    {1000, 100, {411, 0, 177, 100}},
};

TEST(Letterbox, LargestCentredSixteenByNine) {
    for (const LetterboxCase &c : letterbox_cases) {
        ViewRect r = varnLetterboxRect(c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

TEST(Letterbox, FitsAndIsCentredForEverySize) {
    for (int w = 320; w <= 2000; w += 7) {
        for (int h = 240; h <= 1600; h += 11) {
            ViewRect r = varnLetterboxRect(w, h);
            ASSERT_GE(r.x, 0);
            ASSERT_GE(r.y, 0);
            ASSERT_LE(r.x + r.width, w);
            ASSERT_LE(r.y + r.height, h);
            // One side is the frame's own; the bars differ by at most two pixels (the truncations).
            ASSERT_TRUE(r.width == w || r.height == h) << w << "x" << h;
            ASSERT_LE(std::abs((w - r.width - r.x) - r.x), 2) << w << "x" << h;
            ASSERT_LE(std::abs((h - r.height - r.y) - r.y), 2) << w << "x" << h;
            // 16:9 to within the truncation of a pixel.
            ASSERT_NEAR(r.width * 9.0, r.height * 16.0, 16.0) << w << "x" << h;
        }
    }
}

}  // namespace
