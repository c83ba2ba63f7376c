// Which cuts of the steady plan pass through a cross-fade, and the fade's
// weight at a time: pure decisions of the plan, checked without GL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "show/frame_plan.h"

namespace {

const float BEAT = 1.0f / 16;
const float FRAME = 1.0f / (60 * 6.9565f);  // a 60 fps frame in patterns

FramePlan steady_at(float t) {
    FramePlan plan;
    plan_frame(t, &plan, 1);
    return plan;
}

int main_scene(const FramePlan &p) { return p.draw_count > 0 ? p.draws[0].scene : -1; }

}  // namespace

// Cuts by kind: another scene, the same scene's light jumping, and the
// changes that stay as they are.
TEST(CutFadePlan, HardCutsAreTheChangesOfPictureAndLight) {
    struct Case {
        float c;
        int fades;
        const char *what;
    } cases[] = {
        {2.0f, 1, "the record faded to black, the first card at full light"},
        {4.0f, 1, "the cards to the tunnel"},
        {6.0f, 1, "the burn-out to the first beat's dark word lights"},
        {6.0625f, 1, "the word lights' dark end to the hall"},
        {30.5625f, 1, "the tunnel's flash at its dark end, the tunnel at full light"},
        {30.75f, 1, "the tunnel to the hall, both at full light"},
        {36.5f, 1, "the hall to the party name"},
        {0.5f, 0, "inside the opening, planned as made"},
        {10.5f, 0, "into the credits cloud, planned as made"},
        {5.75f, 0, "the tunnel's stutter: its time jumps, the picture moves on"},
        {36.75f, 0, "the party name's next line"},
        {30.625f, 0, "a beat inside the tunnel"},
        {23.25f, 0, "a beat inside the card zoom of the cuts"},
    };
    for (const Case &k : cases) EXPECT_EQ(plan_hard_cut(k.c), k.fades) << k.c << ": " << k.what;
}

TEST(CutFadePlan, WeightRisesSmoothlyOverTheSpanAfterTheCut) {
    const float c = 30.75f;
    struct Case {
        float t;
        float weight;
    } cases[] = {
        {c - FRAME, 1},                     // the frame before the cut: none
        {c, 0},                             // the cut's own moment: the outgoing picture
        {c + CUT_FADE_SPAN / 4, 0.15625f},  // smoothstep(1/4)
        {c + CUT_FADE_SPAN / 2, 0.5f},
        {c + 3 * CUT_FADE_SPAN / 4, 0.84375f},
        {c + CUT_FADE_SPAN, 1},  // over
        {c + BEAT / 2, 1},
    };
    for (const Case &k : cases) {
        CutFade f = plan_cut_fade(k.t, 1);
        EXPECT_NEAR(f.weight, k.weight, 1e-3f) << k.t;
        if (k.weight < 1) {
            EXPECT_FLOAT_EQ(f.from, c - CUT_LAST_MOMENT) << k.t;
            EXPECT_NE(main_scene(steady_at(f.from)), main_scene(steady_at(k.t)))
                << "the picture before the cut";
        } else {
            EXPECT_FLOAT_EQ(f.from, k.t) << k.t;
        }
        EXPECT_EQ(plan_cut_fade(k.t, 0).weight, 1) << k.t << ": the show as made has no fades";
    }
    EXPECT_LE(CUT_FADE_SPAN, BEAT / 2);
    EXPECT_GE(CUT_FADE_SPAN, BEAT / 4);
}

// Over the whole show at 60 fps: every change of the main scene's routine
// falls on a beat (where the fade looks for cuts), the picture a fade starts
// from is never itself fading, the weight only rises within a fade, and the
// fades are a small share of the frames.
TEST(CutFadePlan, WholeShowAtSixtyFramesASecond) {
    int frames = 0, fading = 0, off_beat_changes = 0, nested = 0, falling = 0;
    float last_weight = 1;
    int cuts = 0;
    for (int k = 1; k < 40 * 16; k++)
        if (plan_hard_cut(k * BEAT)) {
            cuts++;
            EXPECT_EQ(plan_cut_fade(k * BEAT - CUT_LAST_MOMENT, 1).weight, 1) << k * BEAT;
        }
    FramePlan before = steady_at(0);
    for (float t = FRAME; t < SHOW_SCRIPT_END; t += FRAME) {
        FramePlan now = steady_at(t);
        float prev = t - FRAME;
        bool beat_between = floorf(16 * t) != floorf(16 * prev);
        if (main_scene(now) != main_scene(before) && !beat_between) off_beat_changes++;
        CutFade f = plan_cut_fade(t, 1);
        frames++;
        if (f.weight < 1) {
            fading++;
            if (plan_cut_fade(f.from, 1).weight < 1) nested++;
            if (last_weight < 1 && f.weight < last_weight && !beat_between) falling++;
        }
        last_weight = f.weight;
        before = now;
    }
    EXPECT_EQ(off_beat_changes, 0);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(falling, 0);
    EXPECT_GT(cuts, 80);  // the rule is not vacuous: the beat flashes, the cuts, hall and tunnel
    EXPECT_LT(cuts, 160);
    double share = (double)fading / frames;
    printf("%d hard cuts; %d of %d frames at 60 fps inside a fade (%.1f%%)\n", cuts, fading, frames,
           100 * share);
    EXPECT_LT(share, 0.08);
}
