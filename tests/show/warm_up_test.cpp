// The warm-up: which frames it draws (a pure function of the script), and
// that drawing them leaves the show as it found it, GL state and the next
// frame's picture alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "core/random.h"
#include "gfx/render_state.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "show/frame_plan.h"
#include "show/scenes/party_name.h"
#include "show/scenes/tunnel_logo.h"
#include "show/timeline.h"
#include "show/warm_up.h"
#include "sound/music_player.h"
#include "sound/show_clock.h"
#include "support/show_assets.h"

namespace {

typedef std::vector<int> State;

std::set<State> states_at(float t) {
    FramePlan plan;
    plan_frame(t, &plan);
    std::vector<State> v = warm_up_plan_states(plan);
    return std::set<State>(v.begin(), v.end());
}

// Every frame of the script at 120 frames a second of show time (finer
// than the scan) meets only states that the warm-up's frames meet.
TEST(WarmUpTimes, CoverEveryStateOfTheScript) {
    std::vector<float> times = warm_up_times(WARM_UP_STEP);
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times.front(), 0.0f);
    EXPECT_LE(times.size(), 80u);  // a second or two of start-up, not a show's worth
    std::set<State> warmed;
    for (size_t i = 0; i < times.size(); i++) {
        if (i > 0) {
            EXPECT_LT(times[i - 1], times[i]);
        }
        std::set<State> s = states_at(times[i]);
        warmed.insert(s.begin(), s.end());
    }
    const float frame = 120 / 60.0f / 16 / SHOW_TEMPO * 60 / 120;  // patterns per 1/120 s
    int missing = 0, frames = 0;
    for (float t = 0; t <= SHOW_SCRIPT_END; t += frame, frames++)
        for (const State &s : states_at(t)) missing += !warmed.count(s);
    EXPECT_GT(frames, 30000);
    EXPECT_EQ(missing, 0);
    // The first frame of every section is among them: each scene is warmed
    // where its part of the script begins.
    for (int s = 0; s < show_section_count; s++) {
        bool found = false;
        for (float t : times) found |= t == show_sections[s].from;
        EXPECT_TRUE(found) << show_sections[s].name;
    }
}

// What tells two states apart: blending and the scene's part of the script
// do, brightness and position do not.
TEST(WarmUpTimes, StatesFollowFlagsAndSectionsNotLevels) {
    FramePlan plan;
    plan_frame(7.2f, &plan);
    std::vector<State> base = warm_up_plan_states(plan);
    struct Case {
        const char *name;
        void (*change)(FramePlan *);
        bool differs;
    };
    const Case cases[] = {
        {"a dimmer main scene", [](FramePlan *p) { p->draws[0].level *= 0.5f; }, false},
        {"a later scene time", [](FramePlan *p) { p->draws[0].t += 0.1f; }, false},
        {"another section", [](FramePlan *p) { p->t = 12.0f; }, true},
        {"another scene", [](FramePlan *p) { p->draws[0].scene = PLAN_TUNNEL_LOGO; }, true},
        {"the zoom glow", [](FramePlan *p) { p->glow.zoom = !p->glow.zoom; }, true},
        {"a blend flag", [](FramePlan *p) { p->draws[0].flags ^= RF_ADD; }, true},
    };
    for (const Case &c : cases) {
        FramePlan changed = plan;
        c.change(&changed);
        EXPECT_EQ(warm_up_plan_states(changed) != base, c.differs) << c.name;
    }
}

// The GL state start-up leaves before the first frame, as numbers.
std::vector<double> gl_state() {
    std::vector<double> v;
    const GLenum caps[] = {GL_BLEND,     GL_DEPTH_TEST, GL_CULL_FACE, GL_ALPHA_TEST, GL_SCISSOR_TEST,
                           GL_STENCIL_TEST, GL_TEXTURE_2D, GL_FOG,      GL_LIGHTING};
    for (GLenum cap : caps) v.push_back(glIsEnabled(cap));
    const GLenum ints[] = {GL_BLEND_SRC,        GL_BLEND_DST,          GL_DEPTH_FUNC,         GL_DEPTH_WRITEMASK,
                           GL_ALPHA_TEST_FUNC,  GL_CULL_FACE_MODE,     GL_SHADE_MODEL,        GL_MATRIX_MODE,
                           GL_ACTIVE_TEXTURE_ARB, GL_TEXTURE_BINDING_2D, GL_PACK_ALIGNMENT,   GL_UNPACK_ALIGNMENT,
                           GL_DRAW_BUFFER,      GL_STENCIL_FUNC,       GL_STENCIL_VALUE_MASK, GL_FRONT_FACE,
                           GL_STENCIL_CLEAR_VALUE};
    for (GLenum e : ints) {
        GLint i = 0;
        glGetIntegerv(e, &i);
        v.push_back(i);
    }
    GLint four[4];
    for (GLenum e : {GL_VIEWPORT, GL_SCISSOR_BOX, GL_COLOR_WRITEMASK}) {
        glGetIntegerv(e, four);
        v.insert(v.end(), four, four + 4);
    }
    GLfloat f[16];
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, f);
    v.push_back(f[0]);
    for (GLenum e : {GL_CURRENT_COLOR, GL_COLOR_CLEAR_VALUE}) {
        glGetFloatv(e, f);
        v.insert(v.end(), f, f + 4);
    }
    for (GLenum e : {GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX, GL_TEXTURE_MATRIX}) {
        glGetFloatv(e, f);
        v.insert(v.end(), f, f + 16);
    }
    v.push_back(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    return v;
}

std::vector<unsigned char> framebuffer() {
    std::vector<unsigned char> rgba((size_t)screen_width * screen_height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screen_width, screen_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return rgba;
}

// A frame as the show's first: the star fields unbuilt, the generator where
// start-up leaves it.
std::vector<unsigned char> first_frame(float t) {
    tunnel_stars.calls = 0;
    party_stars.calls = 0;
    random_seed = 0x2005;
    varnSeekMs(varnPatternsToMs(t, music_tempo));
    show_timeline_at(t);
    return framebuffer();
}

// The show's first frame, drawn with and without the warm-up before it (at
// the intro, and in the two scenes whose star fields the first call
// builds), is the same byte for byte; the warm-up leaves the generator, the
// star fields, the GL state and a black framebuffer behind.
TEST(WarmUp, LeavesTheStateAndTheFirstFrameAsTheyWere) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    varnTestLoadShowAssets();
    varnMusicOpen("data/soundtrack.ogg", 138.0f, 0);
    const float starts[] = {0.01f, 4.3f, 36.7f};
    std::vector<std::vector<unsigned char>> without;
    for (float t : starts) without.push_back(first_frame(t));

    varnResetState(colour_black);
    std::vector<double> before = gl_state();
    tunnel_stars.calls = 0;
    party_stars.calls = 0;
    random_seed = 0x2005;
    int clears = show_clear_count;
    int drawn = show_warm_up(warm_up_times(WARM_UP_STEP));
    EXPECT_GT(drawn, 10);
    EXPECT_EQ(random_seed, 0x2005u);
    EXPECT_EQ(tunnel_stars.calls, 0);
    EXPECT_EQ(party_stars.calls, 0);
    EXPECT_EQ(show_clear_count, clears);
    EXPECT_EQ(draw_scissor, 0);
    EXPECT_EQ(gl_state(), before);
    std::vector<unsigned char> left = framebuffer();
    size_t lit = 0;
    for (unsigned char c : left) lit += c != 0;
    EXPECT_EQ(lit, 0u);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    for (size_t i = 0; i < sizeof starts / sizeof starts[0]; i++) {
        SCOPED_TRACE(testing::Message() << "t = " << starts[i]);
        std::vector<unsigned char> with = first_frame(starts[i]);
        size_t differing = 0;
        for (size_t k = 0; k < with.size(); k++) differing += with[k] != without[i][k];
        EXPECT_EQ(differing, 0u);
    }
    // The comparison can fail: another generator state gives other stars.
    std::vector<unsigned char> other = first_frame(4.3f);
    tunnel_stars.calls = 0;
    random_seed = 0x2006;
    show_timeline_at(4.3f);
    size_t differing = 0;
    std::vector<unsigned char> moved = framebuffer();
    for (size_t k = 0; k < moved.size(); k++) differing += moved[k] != other[k];
    EXPECT_GT(differing, 100u);
    varnMusicClose();
}

}  // namespace
