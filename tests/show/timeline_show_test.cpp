// The whole show on the offscreen context at 640x480: one frame on every
// beat from 0 to 39.5 patterns, each with the soundtrack put at its time as
// the capture mode does it (on the silent audio driver), each free of GL
// errors and, where the main scene is meant to be seen, not black.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <vector>

#include "platform/display.h"
#include "platform/gl_api.h"
#include "platform/present.h"
#include "platform/window.h"
#include "show/frame_plan.h"
#include "show/timeline.h"
#include "sound/band_analysis.h"
#include "sound/music_player.h"
#include "sound/show_clock.h"
#include "support/show_assets.h"

namespace {

// Brightness of the letterbox: the mean of its pixels' brightest channel, and
// the share of pixels whose brightest channel passes `lit`.
struct Brightness {
    double mean;
    double lit_share;
};

Brightness letterbox_brightness(int lit) {
    int w = screen_width, h = screen_height * 3 / 4, y0 = (screen_height - h) / 2;
    std::vector<unsigned char> rgb((size_t)w * h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, y0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    double sum = 0;
    int lit_pixels = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        int m = std::max({rgb[i], rgb[i + 1], rgb[i + 2]});
        sum += m;
        lit_pixels += m > lit;
    }
    return {sum / (w * h), (double)lit_pixels / (w * h)};
}

// Film grain over black never passes this brightest-channel value.
const int ABOVE_GRAIN = 24;

TEST(TimelineShow, EveryBeatDrawsWithoutGLErrorsAndIsSeenWhereItShould) {
    SDL_setenv_unsafe("SDL_AUDIODRIVER", "dummy", 0);
    varnTestLoadShowAssets();
    varnMusicOpen("data/soundtrack.ogg", 138.0f, 0);
    while (glGetError() != GL_NO_ERROR) {
    }
    int checked = 0;
    for (int beat = 0; beat <= 39 * 16 + 8; beat++) {
        float t = beat / 16.0f;
        SCOPED_TRACE(testing::Message() << "t = " << t << " (" << show_section_at(t)->name << ")");
        varnSeekMs(varnPatternsToMs(t, music_tempo));
        show_timeline_at(t);
        FramePlan plan;
        plan_frame(t, &plan);
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        Brightness b = letterbox_brightness(ABOVE_GRAIN);
        if (beat == 0) {
            EXPECT_EQ(b.lit_share, 0) << "the intro card starts black";
        } else if (plan.draws[0].level >= 0.3f) {
            // The main scene is meant to be seen: at least 1% of the
            // letterbox is brighter than grain on black. (Below 0.3 the
            // credits cloud is meant to be dark between the kicks, and a
            // frame on the beat sees the music just before its kick.)
            EXPECT_GE(b.lit_share, 0.01) << "mean brightness " << b.mean;
            checked++;
        }
        varnSwapBuffers();
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
    EXPECT_GT(checked, 550);  // the check above is not vacuous
    varnMusicClose();
}

}  // namespace
