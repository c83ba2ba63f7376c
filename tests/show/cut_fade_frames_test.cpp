// The cut fades drawn on the offscreen context at 640x480: a frame in the
// middle of a fade lies between the picture before the cut and the picture
// planned at its time, pixel for pixel; the frames before the cut and after
// the fade are the frames drawn without any fade; and with reduce flashing
// off the same times draw the show as made.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/random.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "show/frame_plan.h"
#include "show/timeline.h"
#include "support/show_assets.h"

namespace {

const float FRAME = 1.0f / (60 * 6.9565f);  // a 60 fps frame in patterns
const uint32_t SEED = 0x5eed;

std::vector<unsigned char> window_pixels() {
    std::vector<unsigned char> rgb((size_t)screen_width * screen_height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screen_width, screen_height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// The show's frame at t, as the timeline draws it.
std::vector<unsigned char> show_frame(float t, int reduced) {
    reduce_flashing = reduced;
    random_seed = SEED;
    show_timeline_at(t);
    reduce_flashing = 0;
    return window_pixels();
}

// The plan at t drawn by itself, never through a fade.
std::vector<unsigned char> plan_picture(float t, int steady) {
    FramePlan plan;
    plan_frame(t, &plan, steady);
    random_seed = SEED;
    draw_frame_plan(&plan);
    return window_pixels();
}

int largest_difference(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b) {
    int worst = 0;
    for (size_t i = 0; i < a.size(); i++) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

class CutFadeFrames : public testing::Test {
protected:
    static void SetUpTestSuite() {
        SDL_setenv_unsafe("SDL_AUDIODRIVER", "dummy", 0);
        varnTestLoadShowAssets();
        // The star fields built and the show's first clears (which wipe the bars) behind us.
        for (int s = 0; s < show_section_count; s++) plan_picture(show_sections[s].from + 0.01f, 1);
        for (int i = 0; i < 8; i++) plan_picture(0.5f, 0);
    }
};

// Cuts between very different pictures: the tunnel to the hall at full
// light, and the dark end of a beat's word lights to the hall.
const float CUTS[] = {30.75f, 6.0625f};

}  // namespace

TEST_F(CutFadeFrames, MiddleOfAFadeLiesBetweenThePictures) {
    for (float c : CUTS) {
        SCOPED_TRACE(testing::Message() << "cut at " << c);
        ASSERT_TRUE(plan_hard_cut(c));
        float t = c + CUT_FADE_SPAN / 2;
        CutFade fade = plan_cut_fade(t, 1);
        ASSERT_NEAR(fade.weight, 0.5f, 1e-3f);
        std::vector<unsigned char> before = plan_picture(fade.from, 1);
        std::vector<unsigned char> after = plan_picture(t, 1);
        std::vector<unsigned char> mid = show_frame(t, 1);
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        // Every channel between the two pictures (a step of rounding either
        // way), and near their mean where they differ much.
        int outside = 0, far_from_mean = 0, differing = 0;
        for (size_t i = 0; i < mid.size(); i++) {
            int lo = std::min(before[i], after[i]), hi = std::max(before[i], after[i]);
            if (mid[i] < lo - 1 || mid[i] > hi + 1) outside++;
            if (hi - lo >= 32) {
                differing++;
                if (std::abs(2 * mid[i] - (lo + hi)) > 6) far_from_mean++;
            }
        }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(differing, (int)mid.size() / 20) << "the pictures differ over a large area";
        EXPECT_EQ(far_from_mean, 0);
        EXPECT_GT(largest_difference(mid, before), 16);
        EXPECT_GT(largest_difference(mid, after), 16);
    }
}

TEST_F(CutFadeFrames, FramesOutsideTheFadeAreDrawnAsWithoutIt) {
    for (float c : CUTS) {
        SCOPED_TRACE(testing::Message() << "cut at " << c);
        for (float t : {c - FRAME, c + CUT_FADE_SPAN + FRAME / 2}) {
            ASSERT_EQ(plan_cut_fade(t, 1).weight, 1) << t;
            EXPECT_EQ(largest_difference(show_frame(t, 1), plan_picture(t, 1)), 0) << t;
        }
        // The cut's own moment shows the picture before it.
        EXPECT_EQ(largest_difference(show_frame(c, 1), plan_picture(c - CUT_LAST_MOMENT, 1)), 0);
    }
}

TEST_F(CutFadeFrames, ShowAsMadeHasNoFades) {
    for (float c : CUTS) {
        float t = c + CUT_FADE_SPAN / 2;
        EXPECT_EQ(largest_difference(show_frame(t, 0), plan_picture(t, 0)), 0) << t;
    }
}
