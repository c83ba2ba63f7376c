// The shortcuts keep the picture: frames of every section at 640x480, drawn
// once the straightforward way (every fast-path switch off) and once with the
// shortcuts on, from the same random seed and the same music position, are
// compared over the whole window.
//
// Where the frame differs at all it is by rounding: the letterbox layers
// folded into the composite's pass take their texture coordinates from the
// viewport's quad instead of their own taller one, and the text scenes'
// batched cubes are transformed on the CPU instead of by GL, so now and then
// a coordinate lands the other side of a filter or pixel step. That is
// allowed up to ROUNDING steps per channel, on at most FRAME_SHARE of the
// pixels for the frame's shortcuts (effects and timeline) and SCENE_SHARE
// with the scenes' batching as well; the glow chain and its composite are
// exact.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/random.h"
#include "gfx/effects.h"
#include "gfx/fragment_program.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "platform/present.h"
#include "show/frame_plan.h"
#include "show/scenes/chrome_model.h"
#include "show/scenes/cube_lettering.h"
#include "show/scenes/pulse_cloud.h"
#include "show/timeline.h"
#include "sound/music_player.h"
#include "sound/show_clock.h"
#include "support/show_assets.h"

namespace {

// The most a channel may differ, and on how many of the pixels.
const int ROUNDING = 2;
const double FRAME_SHARE = 0.001, SCENE_SHARE = 0.02;

// The frame's shortcuts, and with `scenes` the scenes' batching as well, on
// or off; the rest stay on.
void set_fast_paths(int on, bool scenes) {
    effects_fast_path = on;
    timeline_fast_path = on;
    cube_batching = on || !scenes;
    chrome_fast_path = on || !scenes;
    pulse_cloud_cull_subpixel = on || !scenes;
}

std::vector<unsigned char> window_pixels() {
    std::vector<unsigned char> rgb((size_t)screen_width * screen_height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screen_width, screen_height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// The frame's polygon and vertex counts, as the statistics overlay shows them.
struct Counts {
    int polygons = 0, vertices = 0;
};

std::vector<unsigned char> frame_at(float t, int fast, bool scenes = true, Counts *counts = nullptr) {
    set_fast_paths(fast, scenes);
    varnSeekMs(varnPatternsToMs(t, music_tempo));
    random_seed = 0x5eed;
    show_timeline_at(t);
    if (counts) *counts = {poly_count, vertex_count};
    std::vector<unsigned char> rgb = window_pixels();
    set_fast_paths(1, true);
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
        SDL_setenv_unsafe("SDL_AUDIODRIVER", "dummy", 0);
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

// Every time above drawn straightforwardly and with the shortcuts: the
// picture, and the counts the statistics overlay shows (the whole frame's,
// never less than its warped grid).
void expect_same_frames(bool scenes, double share) {
    int checked = 0;
    for (float t : frame_times) {
        SCOPED_TRACE(testing::Message() << "t = " << t << " (" << show_section_at(t)->name << ")");
        Counts plain_counts, fast_counts;
        std::vector<unsigned char> plain = frame_at(t, 0, scenes, &plain_counts);
        std::vector<unsigned char> fast = frame_at(t, 1, scenes, &fast_counts);
        Difference d = compare(plain, fast);
        EXPECT_LE(d.worst, ROUNDING) << "share of differing pixels " << d.share;
        EXPECT_LE(d.share, share) << "worst difference " << d.worst;
        EXPECT_EQ(fast_counts.polygons, plain_counts.polygons);
        EXPECT_EQ(fast_counts.vertices, plain_counts.vertices);
        EXPECT_GE(plain_counts.polygons, 288);
        checked++;
    }
    EXPECT_EQ(checked, (int)(sizeof frame_times / sizeof frame_times[0]));
}

TEST_F(FramePicture, FrameShortcutsKeepThePicture) { expect_same_frames(false, FRAME_SHARE); }

TEST_F(FramePicture, AllShortcutsKeepThePicture) { expect_same_frames(true, SCENE_SHARE); }

// A driver without fragment programs: the passes, the combiner's composite
// and the skipped draws.
TEST_F(FramePicture, ShortcutsWithoutProgramsKeepThePicture) {
    fragment_programs_enabled = 0;
    expect_same_frames(false, FRAME_SHARE);
    fragment_programs_enabled = 1;
}

// The comparison can fail: the straightforward frame at one time differs from
// the frame half a beat later.
TEST_F(FramePicture, ComparisonSeesADifferentFrame) {
    Difference d = compare(frame_at(7.2f, 0), frame_at(7.2f + 1 / 32.0f, 1));
    EXPECT_GT(d.worst, ROUNDING);
    EXPECT_GT(d.share, SCENE_SHARE);
}

// A window of another size: the show draws on its off-screen target, where
// its captures, the glow chain and the frame capture's read-back must see
// what they see on the window. Same frame, same bytes (on Mesa the target is
// rasterised flipped, as a window is, or polygon edges land differently).
TEST_F(FramePicture, OffScreenTargetHoldsTheWindowsFrame) {
    int checked = 0;
    for (size_t i = 0; i < sizeof frame_times / sizeof frame_times[0]; i += 3) {
        float t = frame_times[i];
        SCOPED_TRACE(testing::Message() << "t = " << t << " (" << show_section_at(t)->name << ")");
        std::vector<unsigned char> window = frame_at(t, 1);
        ASSERT_TRUE(varnPresentUseTarget());
        std::vector<unsigned char> target = frame_at(t, 1);
        varnPresentNext();  // the sizes match: back onto the window
        ASSERT_EQ(varnPresentSurface(), PRESENT_WINDOW);
        Difference d = compare(window, target);
        EXPECT_EQ(d.worst, 0) << "share of differing pixels " << d.share;
        checked++;
    }
    EXPECT_EQ(checked, 19);
}

// Draws that cannot change the picture, by the flags' first blend choice and
// the level, against half a step of eight bits (0.5 / 255 = 0.00196).
TEST(PlanDrawAddsNothing, ByBlendAndLevel) {
    struct Case {
        const char *name;
        int call, flags;
        float level;
        int nothing;
    };
    const int layer = RF_NO_DEPTH | RF_NO_CULL;
    const Case cases[] = {
        {"scene at level 0", DRAW_SCENE, 0, 0, 0},
        {"added at 0", DRAW_PICTURE, layer | RF_ADD, 0, 1},
        {"added under half a step", DRAW_PICTURE_AT, layer | RF_ADD, 0.0019f, 1},
        {"added at half a step", DRAW_PICTURE, layer | RF_ADD, 0.00197f, 0},
        {"added below 0", DRAW_PICTURE, layer | RF_ADD, -0.5f, 1},
        {"screened at 0", DRAW_PICTURE, layer | RF_SCREEN, 0, 1},
        {"laid over at alpha 0", DRAW_PICTURE, layer | RF_ALPHA, 0, 1},
        {"laid over at alpha 0.3", DRAW_PICTURE, layer | RF_ALPHA, 0.3f, 0},
        {"multiplied at 0 (blackens)", DRAW_PICTURE_AT, layer | RF_MULTIPLY, 0, 0},
        {"inverse multiplied at 0", DRAW_PICTURE, layer | RF_INV_MULTIPLY, 0, 0},
        {"replaced at 0 (blackens)", DRAW_PICTURE, layer, 0, 0},
        {"add wins over multiply", DRAW_PICTURE, layer | RF_ADD | RF_MULTIPLY, 0, 1},
        {"multiply wins over alpha", DRAW_PICTURE, layer | RF_MULTIPLY | RF_ALPHA, 0, 0},
        {"added grid at 0", DRAW_WARP_GRID, RF_RT_VIEWPORT | RF_ADD | layer, 0, 1},
    };
    for (const Case &c : cases) {
        PlanDraw d{};
        d.call = c.call;
        d.flags = c.flags;
        d.level = c.level;
        EXPECT_EQ(plan_draw_adds_nothing(&d), c.nothing) << c.name;
    }
}

// And so they change nothing: white pictures added, screened and laid over a
// noisy letterbox just under half a step leave every pixel; just over it, an
// added one does not.
TEST_F(FramePicture, LayersUnderHalfAStepChangeNothing) {
    std::vector<unsigned char> noise(64 * 64 * 4), white(4 * 4 * 4, 255);
    unsigned seed = 99;
    for (unsigned char &b : noise) b = (unsigned char)((seed = seed * 1103515245u + 12345u) >> 16);
    Texture noisy{}, bright{};
    for (Texture *tex : {&noisy, &bright}) {
        int size = tex == &noisy ? 64 : 4;
        glGenTextures(1, &tex->id);
        glBindTexture(GL_TEXTURE_2D, tex->id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     tex == &noisy ? noise.data() : white.data());
        tex->width = tex->height = size;
        tex->scale_s = tex->scale_t = tex->scale_r = 1;
        tex->flags = TEX_NO_MIPMAP;
    }
    const int layer = RF_NO_DEPTH | RF_NO_CULL;
    struct Case {
        int flags;
        float level;
        bool changes;
    };
    const Case cases[] = {
        {layer | RF_ADD, 0.0019f, false},
        {layer | RF_SCREEN, 0.0019f, false},
        {layer | RF_ALPHA, 0.0019f, false},
        {layer | RF_ADD, 0.0025f, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " level " << c.level);
        PlanDraw d{};
        d.call = DRAW_PICTURE;
        d.flags = c.flags;
        d.level = c.level;
        EXPECT_EQ(plan_draw_adds_nothing(&d), c.changes ? 0 : 1);
        varnResetState(colour_black);
        varnDrawPicture(&noisy, 0, 0, 1, 1, 1, 0, 1, layer);
        std::vector<unsigned char> before = window_pixels();
        varnDrawPicture(&bright, 0, 0, 1, 1, 1, 0, c.level, c.flags);
        Difference diff = compare(before, window_pixels());
        EXPECT_EQ(diff.worst > 0, c.changes);
    }
    glDeleteTextures(1, &noisy.id);
    glDeleteTextures(1, &bright.id);
}

}  // namespace
