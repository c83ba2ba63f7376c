// The shortcuts keep the picture: frames of every section at 640x480, drawn
// once the straightforward way (every fast-path switch off) and once with the
// shortcuts on, from the same random seed and the same music position, are
// compared over the whole window.
//
// The composite and the chain steps that fold several passes into one pass of
// the texture combiner may differ by rounding only: the separate passes round
// every tap and every sum to eight bits in the framebuffer, the combiner keeps
// them apart until the end. That is allowed up to FOLD_ROUNDING steps per
// channel; everything else must match exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/random.h"
#include "gfx/effects.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "show/frame_plan.h"
#include "show/scenes/chrome_model.h"
#include "show/scenes/cube_lettering.h"
#include "show/scenes/pulse_cloud.h"
#include "show/timeline.h"
#include "sound/music_player.h"
#include "sound/show_clock.h"
#include "support/show_assets.h"

namespace {

// The most a channel may differ where passes are folded into the combiner.
const int FOLD_ROUNDING = 3;

void set_fast_paths(int on) {
    effects_fast_path = on;
    timeline_fast_path = on;
    cube_batching = on;
    chrome_fast_path = on;
    pulse_cloud_cull_subpixel = on;
}

std::vector<unsigned char> window_pixels() {
    std::vector<unsigned char> rgb((size_t)screen_width * screen_height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screen_width, screen_height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

std::vector<unsigned char> frame_at(float t, int fast) {
    set_fast_paths(fast);
    varnSeekMs(varnPatternsToMs(t, music_tempo));
    random_seed = 0x5eed;
    show_timeline_at(t);
    std::vector<unsigned char> rgb = window_pixels();
    set_fast_paths(1);
    return rgb;
}

struct Difference {
    int worst;       // largest difference of one channel
    double share;    // share of pixels that differ at all
};

Difference compare(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b) {
    int worst = 0;
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); i += 3) {
        int d = 0;
        for (int c = 0; c < 3; c++) d = std::max(d, std::abs(a[i + c] - b[i + c]));
        worst = std::max(worst, d);
        differing += d > 0;
    }
    return {worst, (double)differing / (a.size() / 3)};
}

class FramePicture : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        varnTestLoadShowAssets();
        varnMusicOpen("data/soundtrack.ogg", 138.0f, 0);
        // The scenes build their star fields on their first call, and the
        // show's first clears also wipe the bars: get both behind us.
        for (int s = 0; s < show_section_count; s++) frame_at(show_sections[s].from + 0.01f, 1);
        for (int i = 0; i < 8; i++) frame_at(0.5f, 1);
    }
    static void TearDownTestSuite() { varnMusicClose(); }
};

// Times in every section: quiet frames, the flashes on beats one and nine,
// the zoom glow, the strobes, the cloud sections' grids, the end card and the
// last fade.
const float frame_times[] = {
    0.01f,  0.3f,   1.9f,   2.6f,   3.8f,   4.2f,   5.3f,   5.6f,   5.8f,   5.95f,  6.0f,   6.55f,
    7.2f,   8.1f,   9.3f,   10.1f,  10.3f,  11.0f,  12.625f, 13.4f, 14.3f,  14.6f,  15.05f, 16.6f,
    17.2f,  18.3f,  19.6f,  20.6f,  21.4f,  22.3f,  22.7f,  23.1f,  23.6f,  24.2f,  25.6f,  26.3f,
    27.1f,  27.9f,  28.6f,  29.5f,  30.3f,  30.4f,  31.0f,  31.6f,  32.3f,  33.55f, 34.6f,  35.9f,
    36.6f,  37.2f,  37.9f,  38.6f,  39.1f,  39.4f,  40.6f,
};

TEST_F(FramePicture, ShortcutsKeepThePicture) {
    int checked = 0;
    for (float t : frame_times) {
        SCOPED_TRACE(testing::Message() << "t = " << t << " (" << show_section_at(t)->name << ")");
        std::vector<unsigned char> plain = frame_at(t, 0);
        std::vector<unsigned char> fast = frame_at(t, 1);
        Difference d = compare(plain, fast);
        EXPECT_LE(d.worst, FOLD_ROUNDING) << "share of differing pixels " << d.share;
        if (getenv("FRAME_PICTURE_VERBOSE")) printf("t %6.3f worst %d share %.4f\n", t, d.worst, d.share);
        checked++;
    }
    EXPECT_EQ(checked, (int)(sizeof frame_times / sizeof frame_times[0]));
}

// The comparison can fail: the straightforward frame at one time differs from
// the frame half a beat later.
TEST_F(FramePicture, ComparisonSeesADifferentFrame) {
    Difference d = compare(frame_at(7.2f, 0), frame_at(7.2f + 1 / 32.0f, 1));
    EXPECT_GT(d.worst, FOLD_ROUNDING);
}

}  // namespace
