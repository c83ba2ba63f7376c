// Flash limiter on the offscreen GL context: frames drawn, limited, read
// back; and the same limiter on a frame's pixels (the video's path).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "gfx/flash_filter.h"
#include "gfx/flash_limiter.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "support/flash_frames.h"
#include "support/gl_context.h"

namespace {

const int W = 640, H = 480;

void draw_picture(float level) { varnTestDrawFlashPicture(W, H, level); }

std::vector<uint8_t> read_frame() {
    std::vector<uint8_t> rgb(3 * W * H);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

float luminance_at(const std::vector<uint8_t> &rgb, int x, int y) { return flash_luminance(&rgb[3 * (y * W + x)]); }

// Transitions of 0.1 with the darker end below 0.8, most in a closed second.
int most_transitions_a_second(const std::vector<float> &v) { return varnTestMostTransitionsASecond(v, 0.1f, 0.8f); }

// 10 Hz: three frames lit, three dark.
float strobe_level(int n) { return (n / 3) % 2 ? 1.0f : 0.0f; }

TEST(FlashLimiter, AStillFrameIsLeftExactlyAsItWas) {
    varnTestOpenContext(W, H);
    varnFlashLimiterReset();
    for (int n = 0; n < 20; n++) {
        draw_picture(0.5f);
        std::vector<uint8_t> before = read_frame();
        varnFlashLimitFrame(1.0f / 60);
        ASSERT_EQ(read_frame(), before) << "frame " << n;  // the read-back corner restored too
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(FlashLimiter, AStrobeOnScreenFlashesAtMostOneAndAHalfTimesASecond) {
    varnTestOpenContext(W, H);
    varnFlashLimiterReset();
    std::vector<float> middle, corner, unlimited;
    for (int n = 0; n < 180; n++) {
        draw_picture(strobe_level(n));
        unlimited.push_back(luminance_at(read_frame(), W / 2, H / 2));
        varnFlashLimitFrame(1.0f / 60);
        std::vector<uint8_t> shown = read_frame();
        middle.push_back(luminance_at(shown, W / 2, H / 2));
        corner.push_back(luminance_at(shown, W / 10, H / 10));
    }
    EXPECT_GE(most_transitions_a_second(unlimited), 19);  // the strobe itself
    EXPECT_LE(most_transitions_a_second(middle), 3);
    EXPECT_LE(most_transitions_a_second(corner), 3);
    float lo = 1, hi = 0;
    for (size_t i = 60; i < middle.size(); i++) {
        lo = fminf(lo, middle[i]);
        hi = fmaxf(hi, middle[i]);
    }
    EXPECT_GT(hi - lo, 0.4f) << "the light still comes and goes";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(FlashLimiter, AJumpInTimeShowsTheFrameAsItIs) {
    varnTestOpenContext(W, H);
    varnFlashLimiterReset();
    for (int n = 0; n < 40; n++) {
        draw_picture(strobe_level(n));
        varnFlashLimitFrame(1.0f / 60);
    }
    // Frame 40 would be held dark; after a seek (seconds out of step) it is shown.
    for (float jump : {5.0f, -1.0f}) {
        draw_picture(1.0f);
        std::vector<uint8_t> drawn = read_frame();
        varnFlashLimitFrame(jump);
        EXPECT_EQ(read_frame(), drawn) << jump;
        draw_picture(0.0f);
        varnFlashLimitFrame(1.0f / 60);
        EXPECT_GT(luminance_at(read_frame(), W / 2, H / 2), 0.5f) << "held again after " << jump;
    }
}

TEST(FlashLimiter, TheVideosPixelPathFollowsTheScreens) {
    varnTestOpenContext(W, H);
    std::vector<float> on_screen, on_pixels;
    varnFlashLimiterReset();
    for (int n = 0; n < 90; n++) {
        draw_picture(strobe_level(n));
        varnFlashLimitFrame(1.0f / 60);
        on_screen.push_back(luminance_at(read_frame(), W / 2, H / 2));
    }
    varnFlashLimiterReset();
    for (int n = 0; n < 90; n++) {
        draw_picture(strobe_level(n));
        std::vector<uint8_t> rgb = read_frame();  // rows bottom first
        varnFlashLimitPixels(rgb.data(), W, H, 3, 1, 1.0f / 60);
        on_pixels.push_back(luminance_at(rgb, W / 2, H / 2));
    }
    for (int n = 0; n < 90; n++) EXPECT_NEAR(on_pixels[n], on_screen[n], 0.05f) << "frame " << n;
    EXPECT_LE(most_transitions_a_second(on_pixels), 3);
}

}  // namespace
