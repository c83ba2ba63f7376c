// The warm-up frames: one per drawing state of the script, drawn unseen.
#include "show/warm_up.h"

#include <cstring>
#include <set>

#include "core/random.h"
#include "gfx/render_state.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "show/frame_plan.h"
#include "show/scenes/party_name.h"
#include "show/scenes/tunnel_logo.h"
#include "show/timeline.h"

namespace {

typedef std::vector<int> WarmUpState;

// What a planned draw asks of the renderer: its layer, routine and flags,
// and for a scene the scene with its option and the section it plays in (a
// scene's own states follow its part of the script). Draws that cannot
// change the picture are skipped by the frame and ask for nothing.
void add_draw(std::vector<WarmUpState> *states, const PlanDraw &d, int section) {
    if (plan_draw_adds_nothing(&d)) return;
    WarmUpState s = {d.layer, d.call, d.flags};
    if (d.call == DRAW_SCENE) s.insert(s.end(), {d.scene, d.option, section});
    states->push_back(s);
}

}  // namespace

std::vector<std::vector<int>> warm_up_plan_states(const FramePlan &plan) {
    int section = static_cast<int>(show_section_at(plan.t) - show_sections);
    std::vector<WarmUpState> states;
    for (int i = 0; i < plan.draw_count; i++) add_draw(&states, plan.draws[i], section);
    WarmUpState letterbox = {-1, plan.glow.zoom};
    for (int i = 0; i < plan.finish_count; i++) {
        const PlanDraw &d = plan.finish[i];
        if (!plan_draw_adds_nothing(&d)) letterbox.insert(letterbox.end(), {d.layer, d.call, d.flags});
    }
    states.push_back(letterbox);
    return states;
}

std::vector<float> warm_up_times(float step) {
    std::set<WarmUpState> seen;
    std::vector<float> times;
    int steps = static_cast<int>(SHOW_SCRIPT_END / step);
    for (int i = 0; i <= steps; i++) {
        float t = i * step;
        FramePlan plan;
        plan_frame(t, &plan);
        int fresh = 0;
        for (const WarmUpState &s : warm_up_plan_states(plan)) fresh |= seen.insert(s).second;
        if (fresh) times.push_back(t);
    }
    return times;
}

int show_warm_up(const std::vector<float> &times) {
    // The star fields are built on their scene's first call from wherever
    // the generator stands, and the grain draws from it every frame: both
    // are put back, so the show starts from the state it would have had.
    uint32_t seed = random_seed;
    int clears = show_clear_count;  // the first frames of the show clear the bars too
    GLint scissor[4], stencil_clear = 0;
    GLfloat depth_clear = 1, colour_clear[4];
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencil_clear);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth_clear);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour_clear);
    StarField tunnel = tunnel_stars, party = party_stars;
    // A corner of each frame is enough: the renderer compiles for the
    // state, whatever the number of pixels.
    draw_scissor = 16;
    for (float t : times) {
        FramePlan plan;
        plan_frame(t, &plan);
        draw_frame_plan(&plan);
    }
    glFinish();
    draw_scissor = 0;
    // The buffers as a frame finds them after a swap: nothing of the warm-up.
    glViewport(0, 0, screen_width, screen_height);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    varnResetState(colour_black);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    glClearStencil(stencil_clear);
    glClearDepth(depth_clear);
    glClearColor(colour_clear[0], colour_clear[1], colour_clear[2], colour_clear[3]);
    random_seed = seed;
    show_clear_count = clears;
    tunnel_stars = tunnel;
    party_stars = party;
    return static_cast<int>(times.size());
}
