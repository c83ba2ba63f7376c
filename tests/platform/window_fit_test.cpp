#include <gtest/gtest.h>

#include <cmath>

#include "platform/window_fit.h"

namespace {

const float scales[] = {1.0f, 1.25f, 1.5f, 1.75f, 2.0f};
struct Size {
    int width, height;
};
const Size sizes[] = {{640, 480}, {800, 600}, {1280, 720}, {1920, 1080}};

// A compositor keeping a window's size in whole points: pixels to points
// rounded down, to nearest or up (which one depends on the compositor), and
// back to pixels rounded halfway away from zero, as the fractional-scale
// protocol has it.
int to_points(int pixels, float scale, int rounding) {
    double p = pixels / (double)scale;
    return rounding < 0 ? (int)std::floor(p) : rounding > 0 ? (int)std::ceil(p) : (int)std::lround(p);
}
int to_pixels(int points, float scale) { return (int)std::lround(points * (double)scale + 1e-6); }

// Sizes in pixels (SDL's Wayland driver scaling to the display): a drawable
// handed back through the compositor's points, however it rounds, is asked
// for exactly the show's pixels again; one the compositor gave back exact
// needs nothing.
TEST(WindowFit, PixelSizesHandedBackThroughPointsGetTheExactPixelsAgain) {
    for (float s : scales)
        for (Size z : sizes)
            for (int rounding = -1; rounding <= 1; rounding++) {
                SCOPED_TRACE(testing::Message() << z.width << "x" << z.height << " at " << s << ", rounding "
                                                << rounding);
                int hw = to_pixels(to_points(z.width, s, rounding), s);
                int hh = to_pixels(to_points(z.height, s, rounding), s);
                for (int just_made = 0; just_made <= 1; just_made++) {
                    WindowFit fit = varnFitWindow(z.width, z.height, hw, hh, 1.0f, s, just_made);
                    if (hw == z.width && hh == z.height) {
                        EXPECT_FALSE(fit.resize);
                    } else {
                        ASSERT_TRUE(fit.resize);
                        EXPECT_EQ(fit.width, z.width);
                        EXPECT_EQ(fit.height, z.height);
                    }
                }
            }
}

// The faults seen: 640x480 at 1.5 comes back as 641x480 (427 points), at
// 1.75 as 641x480 or 639x479.
TEST(WindowFit, TheRoundingsSeenOnCompositors) {
    const struct {
        float scale;
        int have_width, have_height;
    } seen[] = {{1.5f, 641, 480}, {1.5f, 639, 480}, {1.75f, 641, 480}, {1.75f, 639, 479}, {1.25f, 641, 481}};
    for (auto c : seen) {
        WindowFit fit = varnFitWindow(640, 480, c.have_width, c.have_height, 1.0f, c.scale, 0);
        EXPECT_TRUE(fit.resize) << c.have_width << "x" << c.have_height << " at " << c.scale;
        EXPECT_EQ(fit.width, 640);
        EXPECT_EQ(fit.height, 480);
    }
}

// A size the user or the desktop chose (dragged, maximised, tiled: a point
// and a pixel or more off on one side) stays, at every scale; so does a
// drawable that grew with a scale the compositor told after the window was
// fitted; unscaled, even a pixel off stays (nothing rounds there).
TEST(WindowFit, SizesFurtherOffThanAPointStay) {
    for (float s : scales)
        for (Size z : sizes) {
            SCOPED_TRACE(testing::Message() << z.width << "x" << z.height << " at " << s);
            int point = (int)std::ceil(s) + 1;
            const Size others[] = {{z.width + point, z.height},
                                   {z.width, z.height - point},
                                   {z.width + 100, z.height + 1},
                                   {z.width / 2, z.height / 2},
                                   {(int)(z.width * s), (int)(z.height * s)}};
            for (Size o : others) {
                if (o.width == z.width && o.height == z.height) continue;
                EXPECT_FALSE(varnFitWindow(z.width, z.height, o.width, o.height, 1.0f, s, 0).resize)
                    << o.width << "x" << o.height;
            }
            if (s == 1.0f) {
                EXPECT_FALSE(varnFitWindow(z.width, z.height, z.width + 1, z.height, 1.0f, s, 0).resize);
            }
        }
}

// Sizes in points (high pixel density): a window just made at the show's
// size in points has that many points' pixels; it is asked for the show's
// pixels in points, exact at whole scales and the nearest a whole number of
// points gives at fractional ones (within half a point and half a pixel).
TEST(WindowFit, AWindowJustMadeInPointsIsAskedForThePixelsInPoints) {
    for (float s : scales)
        for (Size z : sizes) {
            SCOPED_TRACE(testing::Message() << z.width << "x" << z.height << " at " << s);
            int hw = to_pixels(z.width, s), hh = to_pixels(z.height, s);
            WindowFit fit = varnFitWindow(z.width, z.height, hw, hh, s, s, 1);
            if (s == 1.0f) {
                EXPECT_FALSE(fit.resize);
                continue;
            }
            ASSERT_TRUE(fit.resize);
            EXPECT_LE(std::abs(to_pixels(fit.width, s) - z.width), s / 2 + 0.5f);
            EXPECT_LE(std::abs(to_pixels(fit.height, s) - z.height), s / 2 + 0.5f);
            if (s == 2.0f) {
                EXPECT_EQ(fit.width, z.width / 2);
                EXPECT_EQ(fit.height, z.height / 2);
            }
            // Once fitted, the same drawable is a scale the compositor told
            // later: it stays.
            EXPECT_FALSE(varnFitWindow(z.width, z.height, hw, hh, s, s, 0).resize);
        }
}

// Nothing to go by: no size asked, no drawable yet, no density.
TEST(WindowFit, NothingToGoByAsksNothing) {
    EXPECT_FALSE(varnFitWindow(0, 0, 641, 480, 1.0f, 1.5f, 1).resize);
    EXPECT_FALSE(varnFitWindow(640, 480, 0, 0, 1.0f, 1.5f, 1).resize);
    EXPECT_FALSE(varnFitWindow(640, 480, 641, 480, 0.0f, 1.5f, 1).resize);
    // A display scale below the density (none told) counts as the density.
    EXPECT_FALSE(varnFitWindow(640, 480, 641, 480, 1.0f, 0.0f, 0).resize);
}

}  // namespace
