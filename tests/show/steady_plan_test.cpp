// The steady plan (the reduced-flashing show): every strobe, chop and flash
// of the script in its safe form, decided in the plan; the show as made
// where nothing flashes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "plan_draws.h"
#include "gfx/render_state.h"
#include "show/assets.h"
#include "show/frame_plan.h"
#include "show/scenes/card_zoom.h"
#include "show/scenes/chrome_model.h"
#include "show/scenes/tunnel_logo.h"

namespace {

FramePlan steady_at(float t) {
    FramePlan plan;
    plan_frame(t, &plan, 1);
    return plan;
}

// What a layer shows: its draws' textures (scenes) and levels. Multiplying
// layers darken at any level.
std::map<std::string, float> layer_state(const FramePlan &plan, int layer) {
    std::map<std::string, float> s;
    for (const PlanDraw &d : draws_of(plan, layer)) {
        if (plan_draw_adds_nothing(&d)) continue;
        char text[64];
        snprintf(text, sizeof text, "%p:%d", static_cast<const void *>(d.tex), d.scene);
        float level = d.flags & RF_MULTIPLY ? 1 : d.level;
        s[text] = fmaxf(s[text], level);
    }
    return s;
}

// 1 when a picture comes or goes at once between two frames: at more than
// a tenth of full light (a picture swelling from nothing comes softly).
bool strikes(const std::map<std::string, float> &before, const std::map<std::string, float> &now) {
    for (const auto &b : before)
        if (!now.count(b.first) && b.second > 0.1f) return true;
    for (const auto &n : now)
        if (!before.count(n.first) && n.second > 0.1f) return true;
    return false;
}

float layer_level(const FramePlan &plan, int layer) {
    float m = 0;
    for (const PlanDraw &d : draws_of(plan, layer)) m = fmaxf(m, d.level);
    return m;
}

const float FRAME = 1.0f / (60 * 6.9565f);  // a 60 fps frame in patterns
const float SECOND = 60 * FRAME;

struct Window {
    float from, to;
};

}  // namespace

// Each strobe at a time it is dark (or off) as made: steady, it is held on
// its picture.
TEST(SteadyPlan, StrobesAreHeldOnTheirPicture) {
    struct Case {
        const char *name;
        float t;
        int layer;
    } cases[] = {
        {"photo strobe, odd 1/64", 16.5f + 1.5f / 64, LAYER_PHOTO_STROBE},
        {"photo strobe in the cuts", 23.0f + 1.5f / 64, LAYER_PHOTO_STROBE},
        {"platform strobe, even 1/32", 17.0f + 0.5f / 32, LAYER_PLATFORM_STROBE},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(draws_of(plan_at(c.t), c.layer).empty()) << c.name << ": off as made";
        EXPECT_EQ(draws_of(steady_at(c.t), c.layer).size(), 1u) << c.name << ": held steady";
    }
    // The card strobe and the inversion, in the scene's decision.
    CardZoomFrame made = card_zoom_frame(1.0f + 1.5f / 128, 1, 1, 0);
    CardZoomFrame held = card_zoom_frame(1.0f + 1.5f / 128, 1, 1, 1);
    EXPECT_EQ(made.brightness[0], 0) << "black on every other 1/128 pattern as made";
    EXPECT_GT(held.brightness[0], 0);
    EXPECT_EQ(tunnel_logo_visible(20.0f + 1.5f / 128, 0), 0);
    EXPECT_EQ(tunnel_logo_visible(20.0f + 1.5f / 128, 1), 1);
    EXPECT_EQ(chrome_photo_lit(20.0f, 0), 0);
    EXPECT_EQ(chrome_photo_lit(20.0f, 1), 1);
}

// The red strobe is a steady red; the glow's beat pulse runs every two beats.
TEST(SteadyPlan, RedIsSteadyAndTheGlowPulsesEveryTwoBeats) {
    for (float t : {19.5f + 1.5f / 64, 27.0f + 1.5f / 64}) {
        FramePlan made = plan_at(t), red = plan_at(t - 1.0f / 64), held = steady_at(t);
        EXPECT_NEAR(red.glow.colour[1] / red.glow.colour[0], 0.25f, 1e-3) << t << ": red on the even 1/64";
        EXPECT_NEAR(made.glow.colour[1] / made.glow.colour[0], 0.9f, 1e-3) << t << ": gold on the odd";
        EXPECT_NEAR(held.glow.colour[1] / held.glow.colour[0], 0.25f, 1e-3) << t << ": red held";
    }
    // As made the pulse repeats every beat; steady, every two beats only.
    for (float t : {7.0f + 3.0f / 64, 30.0f + 1.0f / 64, 3.0f + 1.0f / 64}) {
        auto pulse = [](float at, int steady) {
            FramePlan p;
            plan_frame(at, &p, steady);
            return p.glow.pulse;
        };
        EXPECT_NEAR(pulse(t, 0), pulse(t + 1.0f / 16, 0), 0.05f) << t;
        EXPECT_GT(fabsf(pulse(t, 1) - pulse(t + 1.0f / 16, 1)), 0.06f) << t;
        EXPECT_NEAR(pulse(t, 1), pulse(t + 1.0f / 8, 1), 0.02f) << t;
    }
    // Steady, it swings by a fifth about the middle (as made: 0 to 1) from
    // the cards to the finale; the tunnel rewind's pulse (2.5 times as deep,
    // fading over the half pattern) and the credits cloud (as made) aside.
    float low = 1, high = 0;
    for (float t = 2; t < 36.5f; t += FRAME) {
        if (t >= 10 && t < 14.25f) continue;
        FramePlan p;
        plan_frame(t, &p, 1);
        low = fminf(low, p.glow.pulse), high = fmaxf(high, p.glow.pulse);
    }
    EXPECT_GE(low, 0.4f - 1e-4f);
    EXPECT_LE(high, 0.6f + 1e-4f);
    EXPECT_GT(high - low, 0.19f) << "the pulse stays";
}

// The burn-out stops short of white; a light flash rises over a quarter
// beat and lights the glow half as much.
TEST(SteadyPlan, BurnOutAndLightFlashesAreSoft) {
    float made_peak = 0, held_peak = 0;
    for (float t = 5.875f; t < 6; t += FRAME) {
        for (const PlanDraw &d : draws_of(plan_at(t), LAYER_MAIN_SCENE))
            if (d.scene == PLAN_CARD_ZOOM) made_peak = fmaxf(made_peak, d.level);
        for (const PlanDraw &d : draws_of(steady_at(t), LAYER_MAIN_SCENE))
            if (d.scene == PLAN_CARD_ZOOM) held_peak = fmaxf(held_peak, d.level);
    }
    EXPECT_GT(made_peak, 100) << "burnt out to white as made";
    EXPECT_LE(held_peak, 1.5f);
    FramePlan made = plan_at(7.0f), held = steady_at(7.0f);
    EXPECT_EQ(made.draws[0].scene, PLAN_WORDS_LIGHTS);
    EXPECT_EQ(held.draws[0].scene, PLAN_WORDS_LIGHTS) << "the same scene, the flash in its safe form";
    EXPECT_NEAR(made.draws[0].level, 1, 1e-4) << "at full light on its first frame as made";
    EXPECT_LT(held.draws[0].level, 0.05f);
    EXPECT_GT(steady_at(7.0f + 0.25f / 16).draws[0].level, 0.5f) << "risen a quarter beat later";
    EXPECT_EQ(held.draws[0].steady, 1) << "the scene draws its steady form";
    EXPECT_EQ(made.draws[0].steady, 0);
}

// Over the whole script, sampled at 60 fps: every overlay layer changes
// what it shows (picture on, off or another) at most three times in any
// second in the steady plan (a picture coming or going at once), and no layer's level rises by more than a
// fifth of full light from one frame to the next outside the cuts between
// sections (on the half patterns). As made, the strobe layers change far faster (the test can
// tell).
TEST(SteadyPlan, NoLayerStrobesOrStrikesAtOnce) {
    const int layers[] = {LAYER_PHOTO_STROBE,  LAYER_PLATFORM_STROBE, LAYER_PLATFORMS_IN_TURN,
                          LAYER_SPIRAL_FLASH,  LAYER_ZOOM_TRAIL,      LAYER_PHOTO_FLASHES,
                          LAYER_SIDE_PICTURES, LAYER_PHOTO_PAIR,      LAYER_LONG_FLASH,
                          LAYER_LOGO_HITS};
    for (int steady = 0; steady <= 1; steady++) {
        int worst_layer = -1, worst = 0;
        for (int layer : layers) {
            std::vector<float> changes;  // times the layer's picture changed
            std::map<std::string, float> before;
            float level_before = 0;
            for (float t = 0; t < SHOW_SCRIPT_END; t += FRAME) {
                FramePlan p;
                plan_frame(t, &p, steady);
                std::map<std::string, float> now = layer_state(p, layer);
                if (t > 0 && strikes(before, now)) changes.push_back(t);
                before = now;
                float level = layer_level(p, layer);
                // A layer may come in at once where the sections cut, on the half
                // patterns; the strobes multiply (their level is not their light).
                bool cut = fmodf(2 * t, 1.0f) < 4 * FRAME;
                if (steady && !cut && layer != LAYER_PHOTO_STROBE && layer != LAYER_PLATFORM_STROBE) {
                    EXPECT_LT(level - level_before, 0.2f) << "layer " << layer << " at " << t;
                }
                level_before = level;
            }
            size_t first = 0;
            for (size_t i = 0; i < changes.size(); i++) {
                while (changes[i] - changes[first] > SECOND) first++;
                int in_second = static_cast<int>(i - first + 1);
                if (in_second > worst) worst = in_second, worst_layer = layer;
            }
        }
        if (steady) {
            EXPECT_LE(worst, 3) << "layer " << worst_layer;
        } else {
            EXPECT_GT(worst, 6) << "the strobes as made";
        }
    }
}

// Where nothing flashes (the opening's record, the credits cloud, the
// finale's party name), the steady plan is the plan as made.
TEST(SteadyPlan, WhatDoesNotFlashIsPlannedAsMade) {
    for (float t : {0.3f, 0.9f, 1.3f, 11.2f, 12.5f + 1.0f / 64, 14.2f, 37.1f, 38.6f}) {
        FramePlan made = plan_at(t), held = steady_at(t);
        ASSERT_EQ(made.draw_count, held.draw_count) << t;
        for (int i = 0; i < made.draw_count; i++) {
            EXPECT_EQ(made.draws[i].scene, held.draws[i].scene) << t;
            EXPECT_EQ(made.draws[i].tex, held.draws[i].tex) << t;
            EXPECT_FLOAT_EQ(made.draws[i].level, held.draws[i].level) << t;
        }
    }
}

// The opening, up to the record's second pattern, does not flash as made:
// the steady plan is the plan as made there, every field of it, so that the
// frames come out the same byte for byte (tests/show/opening_unchanged_e2e.sh
// compares them). After it the glow's pulse passes to its steady form over a
// quarter pattern without a jump.
TEST(SteadyPlan, TheOpeningIsPlannedAsMade) {
    auto same_draw = [](const PlanDraw &a, const PlanDraw &b) {
        return a.layer == b.layer && a.call == b.call && a.scene == b.scene && a.tex == b.tex && a.t == b.t &&
               a.x == b.x && a.y == b.y && a.zoom == b.zoom && a.sx == b.sx && a.sy == b.sy &&
               a.angle == b.angle && a.level == b.level && a.option == b.option && a.flags == b.flags &&
               a.steady == b.steady;
    };
    int frames = 0;
    for (float t = 0; t < 1.0f; t += FRAME, frames++) {
        FramePlan made = plan_at(t), held = steady_at(t);
        ASSERT_EQ(held.steady, 0) << t;
        ASSERT_EQ(made.draw_count, held.draw_count) << t;
        ASSERT_EQ(made.finish_count, held.finish_count) << t;
        for (int i = 0; i < made.draw_count; i++) ASSERT_TRUE(same_draw(made.draws[i], held.draws[i])) << t;
        for (int i = 0; i < made.finish_count; i++) ASSERT_TRUE(same_draw(made.finish[i], held.finish[i])) << t;
        const PlanGlow &a = made.glow, &b = held.glow;
        ASSERT_TRUE(a.level == b.level && a.zoom == b.zoom && a.warp_amp == b.warp_amp &&
                    a.warp_time == b.warp_time && a.pulse == b.pulse && a.colour[0] == b.colour[0] &&
                    a.colour[1] == b.colour[1] && a.colour[2] == b.colour[2] && a.colour[3] == b.colour[3])
            << t;
    }
    EXPECT_GT(frames, 400);
    // Past it, the steady plan differs (the spiral turns slower, the pulse
    // slows), and the pulse moves by no more a frame on the way than it does
    // as made just before.
    EXPECT_EQ(steady_at(1.01f).steady, 1);
    float made_step = 0;
    for (float t = 0.9f; t < 1.0f; t += FRAME)
        made_step = fmaxf(made_step, fabsf(plan_at(t + FRAME).glow.pulse - plan_at(t).glow.pulse));
    float before = steady_at(1.0f - FRAME).glow.pulse;
    for (float t = 1.0f; t < 1.5f; t += FRAME) {
        float now = steady_at(t).glow.pulse;
        EXPECT_LE(fabsf(now - before), made_step + 1e-3f) << t;
        before = now;
    }
}

// Where a record is laid over the main scene on every half pattern, steady
// it comes in over a beat (not at once) at half the light; laid over as a
// layer, it comes in over a quarter beat at full light. The
// hall's glow keeps its ring instead of switching to the zoom glow on every
// other beat.
TEST(SteadyPlan, RecordOverlaysRiseAndTheGlowKeepsItsKind) {
    struct Case {
        const char *name;
        float t;  // a half pattern's start
        int layer;
    } cases[] = {
        {"the hall from 8", 8.5f, LAYER_MAIN_SCENE},
        {"the cuts with the record", 27.0f, LAYER_MAIN_SCENE},
        {"over the cloud rush", 21.0f, LAYER_CARD_ZOOM_OVERLAY},
        {"before the finale", 35.0f, LAYER_CARD_ZOOM_OVERLAY},
    };
    auto record_level = [](const FramePlan &p, int layer) {
        float level = -1;
        for (const PlanDraw &d : draws_of(p, layer))
            if (d.scene == PLAN_CARD_ZOOM && d.zoom == 0.5f) level = d.level;
        return level;
    };
    // From the second beat of the half pattern (the first is the beat
    // flash's, where the record belongs to the main scene).
    for (int i = 0; i < 2; i++) {
        const Case &c = cases[i];
        float beat = c.t + 1.0f / 16 + 0.001f;
        float made = record_level(plan_at(beat), c.layer);
        float first = record_level(steady_at(beat), c.layer);
        float risen = record_level(steady_at(beat + 1.0f / 16), c.layer);
        EXPECT_GT(made, 0.4f) << c.name << ": at once as made";
        EXPECT_GE(first, 0) << c.name << ": laid over";
        EXPECT_LT(first, 0.05f) << c.name;
        EXPECT_NEAR(risen, 0.5f * record_level(plan_at(beat + 1.0f / 16), c.layer), 0.02f)
            << c.name << ": risen over a beat, at half the light";
    }
    for (int i = 2; i < 4; i++) {
        const Case &c = cases[i];
        EXPECT_NEAR(record_level(plan_at(c.t + 0.001f), c.layer), 0.75f, 0.01f) << c.name << ": at once as made";
        EXPECT_LT(record_level(steady_at(c.t + 0.001f), c.layer), 0.05f) << c.name;
        float quarter = c.t + 1.0f / 64;
        EXPECT_NEAR(record_level(steady_at(quarter), c.layer), record_level(plan_at(quarter), c.layer), 1e-3f)
            << c.name << ": risen over a quarter beat";
    }
    for (const Window &w : {Window{14.5f, 20.5f}, Window{28.5f, 36.5f}}) {
        int made_switches = 0, held_switches = 0;
        for (float t = w.from + FRAME; t < w.to; t += FRAME) {
            made_switches += plan_at(t).glow.zoom != plan_at(t - FRAME).glow.zoom;
            held_switches += steady_at(t).glow.zoom != steady_at(t - FRAME).glow.zoom;
        }
        EXPECT_GT(made_switches, 40) << w.from;
        EXPECT_EQ(held_switches, 0) << w.from;
    }
}

// The photo flashes, steady, pass from one photo to the next over the last
// part of its turn: the two levels add up to the held light, and neither
// comes or goes at once.
TEST(SteadyPlan, PhotoFlashesCrossFade) {
    for (float from : {14.5f, 15.5f}) {  // still photos, then turning ones
        float before_old = -1;
        const Texture *const *before_tex = nullptr;
        for (float t = from; t < from + 0.5f; t += FRAME) {
            std::vector<PlanDraw> d = draws_of(steady_at(t), LAYER_PHOTO_FLASHES);
            ASSERT_GE(d.size(), 1u) << t;
            ASSERT_LE(d.size(), 2u) << t;
            float sum = 0;
            for (const PlanDraw &x : d) sum += x.level;
            EXPECT_NEAR(sum, 0.375f, 1e-4f) << t;
            if (before_tex && d[0].tex != before_tex) {
                EXPECT_LT(before_old, 0.05f) << t << ": the photo before had faded out";
            }
            before_tex = d[0].tex;
            before_old = d[0].level;
        }
    }
}
