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

TEST(FlashLimiter, AStrobeOnScreenFlashesAtMostTwoAndAHalfTimesASecond) {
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
    EXPECT_LE(most_transitions_a_second(middle), FLASH_FILTER_BUDGET);
    EXPECT_LE(most_transitions_a_second(corner), FLASH_FILTER_BUDGET);
    float lo = 1, hi = 0;
    for (size_t i = 60; i < middle.size(); i++) {
        lo = fminf(lo, middle[i]);
        hi = fmaxf(hi, middle[i]);
    }
    EXPECT_GT(hi - lo, 0.15f) << "the light still comes and goes";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(FlashLimiter, AJumpFadesToTheNewPlace) {
    varnTestOpenContext(W, H);
    varnFlashLimiterReset();
    for (int n = 0; n < 40; n++) {
        draw_picture(strobe_level(n));
        varnFlashLimitFrame(1.0f / 60);
    }
    // A seek (time out of step) to a bright place, then a loop (backwards)
    // to a dark one: the picture changes over 0.3 s, not at once, and is
    // there after a second.
    float before = luminance_at(read_frame(), W / 2, H / 2);
    for (float jump : {5.0f, -1.0f}) {
        float level = jump > 0 ? 1.0f : 0.0f;
        draw_picture(level);
        std::vector<uint8_t> drawn = read_frame();
        varnFlashLimitFrame(jump);
        EXPECT_NE(read_frame(), drawn) << jump;
        EXPECT_NEAR(luminance_at(read_frame(), W / 2, H / 2), before, 0.15f) << jump;
        for (int n = 0; n < 90; n++) {
            draw_picture(level);
            varnFlashLimitFrame(1.0f / 60);
        }
        EXPECT_EQ(read_frame(), drawn) << "arrived, after " << jump;
        before = luminance_at(read_frame(), W / 2, H / 2);
    }
}

// Keys pressed 2, 3 and 5 times a second, each jumping between a dark and a
// bright place: the fades and the carried history keep it below the limits.
TEST(FlashLimiter, NoRateOfKeysMakesAFlashingSequence) {
    varnTestOpenContext(W, H);
    for (float keys : {2.0f, 3.0f, 5.0f}) {
        varnFlashLimiterReset();
        std::vector<float> shown, drawn;
        int place = 0;
        for (int n = 0; n < 6 * 60; n++) {
            int jump = n > 0 && static_cast<int>(n * keys / 60) != static_cast<int>((n - 1) * keys / 60);
            if (jump) place = 1 - place;
            draw_picture(place ? 1.0f : 0.05f);
            drawn.push_back(luminance_at(read_frame(), W / 2, H / 2));
            varnFlashLimitFrame(jump ? 6.96f : 1.0f / 60);
            shown.push_back(luminance_at(read_frame(), W / 2, H / 2));
        }
        EXPECT_GE(most_transitions_a_second(drawn), static_cast<int>(keys)) << keys << ": the keys alone";
        EXPECT_LE(most_transitions_a_second(shown), FLASH_FILTER_BUDGET) << keys << " keys a second";
    }
}

// Drawing only the cells it changes, and reading back only their rows,
// gives the picture the whole grid over the whole frame gives.
TEST(FlashLimiter, TheShortcutKeepsThePicture) {
    varnTestOpenContext(W, H);
    std::vector<std::vector<uint8_t>> frames[2];
    for (int fast = 0; fast <= 1; fast++) {
        flash_limiter_fast_path = fast;
        varnFlashLimiterReset();
        for (int n = 0; n < 90; n++) {
            // The strobe over the left half, a seek half way (a fade, after
            // frames only dimmed: the fast path draws the last again).
            draw_picture(0.3f);
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, W / 2, H);
            draw_picture(strobe_level(n));
            glDisable(GL_SCISSOR_TEST);
            varnFlashLimitFrame(n == 45 ? 5.0f : 1.0f / 60);
            frames[fast].push_back(read_frame());
        }
    }
    flash_limiter_fast_path = 1;
    int changed = 0;
    for (int n = 0; n < 90; n++) {
        ASSERT_EQ(frames[0][n], frames[1][n]) << "frame " << n;
        changed += n > 0 && frames[1][n] != frames[1][n - 1];
    }
    EXPECT_GT(changed, 10);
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
    EXPECT_LE(most_transitions_a_second(on_pixels), FLASH_FILTER_BUDGET);
}

}  // namespace
