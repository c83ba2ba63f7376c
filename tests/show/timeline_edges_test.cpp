// The overlay layers and the glow at the edges of their windows, as tables
// worked out by hand from the script: just before, at and just after each
// edge, which pictures a layer draws, at what level, and how many.
//
// D is 1/4096 pattern (a 256th of a beat): small enough to stay inside the
// first or last 1/128 pattern of every edge, and exact in binary, so that
// 32t, 64t and 128t land on known fractions (edge + D: 1/128, 1/64, 1/32 past
// a step; edge - D: as far before the next one).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plan_draws.h"
#include "show/assets.h"
#include "show/frame_plan.h"

namespace {

const float D = 1.0f / 4096;
const float PI = 3.14159265358979f;

float sq(float x) { return x * x; }
float cube(float x) { return x * x * x; }

// The side pictures' brightness q^2 (before the ramp r) at 1/64-pattern
// phases: on a step (p = 1), D after one (p = 63/64), D before one (p = 1/64).
const float Q2_ON_STEP = sq(2 * 1.0f - 0.75f);                     // 1.5625
const float Q2_AFTER = sq(2 * sq(63 / 64.0f) - 0.75f);
const float Q2_BEFORE = sq(2 * sq(1 / 64.0f) - 0.75f);

const float ANY = NAN;  // a value the row does not check

// One layer at one time. The draw checked is the first of the layer that
// shows `tex` (the first of the layer when tex is null); sx only for the
// ball mask, whose size is its moving part.
struct EdgeRow {
    float t;
    int layer;
    int count;
    Texture *const *tex;
    float level;
    const char *why;
    float sx;
};

EdgeRow row(float t, int layer, int count, Texture *const *tex, float level, const char *why, float sx = ANY) {
    return {t, layer, count, tex, level, why, sx};
}
EdgeRow none(float t, int layer, const char *why) { return {t, layer, 0, nullptr, ANY, why, ANY}; }

const int STROBE = LAYER_PHOTO_STROBE, PLATFORMS = LAYER_PLATFORM_STROBE, IN_TURN = LAYER_PLATFORMS_IN_TURN,
          FLASHES = LAYER_PHOTO_FLASHES, SIDES = LAYER_SIDE_PICTURES, BALLS = LAYER_BALL_MASK,
          LOGO = LAYER_LOGO_HITS, RECORD = LAYER_CARD_ZOOM_OVERLAY, COLOURS = LAYER_COLOUR_LAYERS;

const std::vector<EdgeRow> &edge_rows() {
    static const std::vector<EdgeRow> rows = {
        // Spinning photo strobe: windows open at their start, (8, 10) ... (28.5, 36.5).
        none(8 - D, STROBE, "before (8, 10)"),
        none(8, STROBE, "(8, 10) is open at 8"),
        row(8 + D, STROBE, 1, &tex_photo[34], 1, "inside (8, 10), even 1/64 pattern"),
        none(28.5f, STROBE, "both (22.5, 28.5) and (28.5, 36.5) leave out 28.5"),
        row(28.5f + D, STROBE, 1, &tex_photo[34], 1, "inside (28.5, 36.5)"),

        // Platform strobe on odd 1/32 patterns of [34.5, 36.5).
        none(34.5f - D, PLATFORMS, "an odd 1/32 pattern, but before [34.5, 36.5)"),
        none(34.5f + D, PLATFORMS, "an even 1/32 pattern"),
        row(34.5f + 1 / 32.0f, PLATFORMS, 1, &tex_alien[0], 1, "tr(24t) = 828: the c64 picture"),
        row(36.5f - D, PLATFORMS, 1, &tex_alien[2], 1, "tr(24t) = 875: the amiga picture"),
        none(36.5f + 1 / 32.0f, PLATFORMS, "an odd 1/32 pattern after the window"),

        // Platforms in turn: pc and amiga inside (8, 34.5) and above 35.5,
        // c64 below 8 and from 34.5. In each group of four 1/32 patterns
        // the c64 (b) lights first, then the pc (a), then none, then the amiga (c).
        none(33.5f, IN_TURN, "(33.5, 34) is open at 33.5"),
        row(33.5f + D, IN_TURN, 2, &tex_alien_pc, 0, "pc and amiga, no c64; the c64's slot is dark"),
        row(33.5f + 1 / 32.0f + D, IN_TURN, 2, &tex_alien_pc, 127 / 128.0f, "the pc's 1/32 pattern"),
        row(33.5f + 3 / 32.0f + D, IN_TURN, 2, &tex_alien_amiga, 127 / 128.0f, "the amiga's 1/32 pattern"),
        row(34 - D, IN_TURN, 2, &tex_alien_amiga, 1 / 128.0f, "the amiga fading at the end of (33.5, 34)"),
        none(34, IN_TURN, "(33.5, 34) is open at 34"),
        none(34.5f, IN_TURN, "(34.5, 37) is open at 34.5"),
        row(34.5f + D, IN_TURN, 1, &tex_alien_c64, 127 / 128.0f, "from 34.5 the c64 alone"),
        row(35.5f, IN_TURN, 1, &tex_alien_c64, 1, "pc and amiga only above 35.5"),
        row(35.5f + D, IN_TURN, 3, &tex_alien_c64, 127 / 128.0f, "all three above 35.5"),
        row(35.5f + D, IN_TURN, 3, &tex_alien_pc, 0, "the pc dark in the c64's slot"),
        row(36.5f, IN_TURN, 3, &tex_alien_c64, 1, "the finale's fade starts above 36.5"),
        row(36.5f + D, IN_TURN, 3, &tex_alien_c64, 0.35f * sq(1 - 2 * D), "all three at 0.35 e"),
        row(36.5f + D, IN_TURN, 3, &tex_alien_pc, 0.35f * sq(1 - 2 * D), "all three at 0.35 e"),
        row(37 - D, IN_TURN, 3, &tex_alien_amiga, 0.35f * sq(2 * D), "e nearly 0 at the end"),
        none(37, IN_TURN, "(34.5, 37) is open at 37"),

        // Photo flashes: a = 0.75 (1 - frac(128t)), photo tr(64t) % 48 in even
        // patterns counted from 14.5, half that index in odd ones; faded over
        // [19.25, 19.75), dark in [19.75, 20.5).
        row(19.25f - D, FLASHES, 1, &tex_photo[31], 0.75f / 32, "before the fade"),
        row(19.25f, FLASHES, 1, &tex_photo[32], 0.75f, "the fade starts at full"),
        row(19.25f + D, FLASHES, 1, &tex_photo[32], 0.75f * 31 / 32 * sq(1 - 2 * D), "fading"),
        row(19.5f, FLASHES, 1, &tex_photo[0], 0.75f * 0.25f, "half-way: a quarter; odd pattern, index 0 / 2"),
        row(19.75f - D, FLASHES, 1, &tex_photo[7], 0.75f / 32 * sq(2 * D), "faded nearly out"),
        row(19.75f, FLASHES, 1, &tex_photo[8], 0, "dark from 19.75"),
        row(20.5f - D, FLASHES, 1, &tex_photo[7], 0, "dark to the end of [18.5, 20.5)"),
        none(20.5f, FLASHES, "[18.5, 20.5) is closed at 20.5"),
        row(24.5f - D, FLASHES, 1, &tex_photo[15], 0.75f / 32, "end of [22.5, 24.5)"),
        none(24.5f, FLASHES, "[22.5, 24.5) is open at 24.5"),
        row(32.5f - D, FLASHES, 1, &tex_photo[7], 0.75f / 32, "end of [31.5, 32.5)"),
        none(32.5f, FLASHES, "[31.5, 32.5) is open at 32.5"),
        none(33.5f - D, FLASHES, "before [33.5, 34.5)"),
        row(33.5f, FLASHES, 1, &tex_photo[16], 0.75f, "[33.5, 34.5) is closed at 33.5"),
        row(34.5f - D, FLASHES, 1, &tex_photo[23], 0.75f / 32, "end of [33.5, 34.5)"),
        none(34.5f, FLASHES, "[33.5, 34.5) is open at 34.5"),

        // Side pictures: the left strip tex_f[A[tr(64t) % 8] - 1] at
        // 0.85 q^2 r, the middle picture at q^2. The ramp r rises over
        // [3.75, 4) from 0, and over (14.25, 14.5): at 14.25 itself r is 1.
        row(3.75f, SIDES, 2, &tex_f[2], 0, "the ramp starts at 0"),
        row(3.875f, SIDES, 2, &tex_f[2], 0.85f * Q2_ON_STEP * 0.25f, "half-way up the ramp"),
        row(8 - D, SIDES, 2, &tex_f[0], 0.85f * Q2_BEFORE, "no middle picture before 8"),
        row(8, SIDES, 3, &tex_f[2], 0.85f * Q2_ON_STEP, "the middle picture from 8"),
        row(8, SIDES, 3, &tex_ani1[0], Q2_ON_STEP, "its frame D[tr(48t) % 6] = 1"),
        none(14.25f - D, SIDES, "before [14.25, 14.5)"),
        row(14.25f, SIDES, 2, &tex_f[2], 0.85f * Q2_ON_STEP, "the ramp's interval is open: r = 1 at 14.25"),
        row(14.25f + D, SIDES, 2, &tex_f[2], 0.85f * Q2_AFTER * sq(4 * D), "then r starts from 0"),
        row(14.375f, SIDES, 2, &tex_f[2], 0.85f * Q2_ON_STEP * 0.25f, "half-way up the ramp"),
        row(14.5f - D, SIDES, 2, &tex_f[0], 0.85f * Q2_BEFORE * sq(1 - 4 * D), "nearly up"),
        none(14.5f, SIDES, "[14.25, 14.5) is open at 14.5"),
        none(24.5f, SIDES, "(24.5, 28.5) is open at 24.5"),
        row(24.5f + D, SIDES, 3, &tex_f[2], 0.85f * Q2_AFTER, "strips and a dancer"),
        row(16.5f + 1 / 32.0f + D, SIDES, 3, &tex_ani0[0], Q2_AFTER, "dancer frame C[tr(16t) % 2] up to 24.5"),
        row(24.5f + D, SIDES, 3, &tex_ani0[0], Q2_AFTER, "dancer frame C[tr(32t) % 2] after 24.5"),
        row(24.5f + 1 / 32.0f + D, SIDES, 3, &tex_ani0[1], Q2_AFTER, "... stepping every 1/32 pattern"),
        row(26.5f - D, SIDES, 3, &tex_ani0[1], Q2_BEFORE, "the dancer to the end of [24.5, 26.5)"),
        row(26.5f, SIDES, 2, &tex_f[2], 0.85f * Q2_ON_STEP, "no middle picture at 26.5"),
        row(26.5f + D, SIDES, 3, &tex_ani1[0], Q2_AFTER, "the middle picture in (26.5, 28.5)"),
        row(28.5f - D, SIDES, 2, &tex_f[0], 0.85f * Q2_BEFORE, "odd quarter: no middle picture"),
        none(28.5f, SIDES, "(24.5, 28.5) is open at 28.5"),
        none(30.5f, SIDES, "(30.5, 31.5) is open at 30.5"),
        row(30.5f + D, SIDES, 2, &tex_f[2], 0.85f * Q2_AFTER, "strips, no middle picture"),
        row(31.5f - D, SIDES, 2, &tex_f[0], 0.85f * Q2_BEFORE, "end of (30.5, 31.5)"),
        none(31.5f, SIDES, "(30.5, 31.5) is open at 31.5"),
        none(32.5f - D, SIDES, "before (32.5, 33.5)"),
        none(32.5f, SIDES, "(32.5, 33.5) is open at 32.5"),
        row(32.5f + D, SIDES, 3, &tex_ani0[0], Q2_AFTER, "the dancers from 32.5"),
        row(33.5f - D, SIDES, 3, &tex_ani0[1], Q2_BEFORE, "end of (32.5, 33.5)"),
        none(33.5f, SIDES, "(32.5, 33.5) is open at 33.5"),
        none(34.5f - D, SIDES, "between (32.5, 33.5) and (34.5, 36.5)"),
        none(34.5f, SIDES, "(34.5, 36.5) is open at 34.5"),
        row(34.5f + D, SIDES, 3, &tex_ani2[0], Q2_AFTER, "the second dancer from 34.5"),
        row(36.5f - D, SIDES, 3, &tex_ani2[1], Q2_BEFORE, "end of (34.5, 36.5)"),
        none(36.5f, SIDES, "(34.5, 36.5) is open at 36.5"),

        // Ball mask, size 0.3 z: widening below 0.5, closing over the last
        // quarter before 4, 10.5 and 14.5, breathing over the credits cloud.
        row(0, BALLS, 1, &tex_balls2, 1, "z = 2 at the start", 0.6f),
        row(0.25f, BALLS, 1, &tex_balls2, 1, "z = 2 - sq(2t)", 0.3f * 1.75f),
        row(0.5f - D, BALLS, 1, &tex_balls2, 1, "z nearly 1", 0.3f * (2 - sq(1 - 2 * D))),
        row(0.5f, BALLS, 1, &tex_balls2, 1, "z = 1", 0.3f),
        row(3.75f - D, BALLS, 1, &tex_balls2, 1, "z = 1 before the closing", 0.3f),
        row(3.875f, BALLS, 1, &tex_balls2, 1, "closing: 127 / 4 + 1", 0.3f * 32.75f),
        row(4 - D, BALLS, 1, &tex_balls2, 1, "closed nearly to 128", 0.3f * (127 * sq(1 - 4 * D) + 1)),
        none(4, BALLS, "off from 4"),
        none(10 - D, BALLS, "off before 10"),
        row(10, BALLS, 1, &tex_balls2, 1, "on again from 10", 0.3f),
        row(10.375f, BALLS, 1, &tex_balls2, 1, "closing before 10.5", 0.3f * 32.75f),
        row(10.5f, BALLS, 1, &tex_balls3, 1, "the credits' balls, 0.1 sin(31.5 pi) + 1.4", 0.3f * 1.3f),
        row(14.25f - D, BALLS, 1, &tex_balls3, 1, "breathing",
            0.3f * (0.1f * std::sin(3 * PI * (14.25f - D)) + 1.4f)),
        row(14.375f, BALLS, 1, &tex_balls3, 1, "breathing and closing",
            0.3f * (1.4f - 0.1f * std::sin(PI / 8) + 127 * 0.25f)),
        none(14.5f, BALLS, "off from 14.5"),
        none(20.5f - D, BALLS, "the [20.25, 20.5) closing is outside the layer's windows"),
        row(20.5f, BALLS, 1, &tex_balls3, 1, "the cloud rush", 0.3f),
        row(22.5f - D, BALLS, 1, &tex_balls3, 1, "to the end of the cloud rush", 0.3f),
        none(22.5f, BALLS, "off from 22.5"),

        // Logo hits over the last quarter of 30.5 and 32.5, at frac(4t)^3.
        none(30.25f - D, LOGO, "before [30.25, 30.5)"),
        row(30.25f, LOGO, 1, nullptr, 0, "the hit starts dark"),
        row(30.5f - D, LOGO, 1, nullptr, cube(1 - 4 * D), "nearly full"),
        none(30.5f, LOGO, "[30.25, 30.5) is open at 30.5"),
        row(32.5f - D, LOGO, 1, nullptr, cube(1 - 4 * D), "nearly full"),
        none(32.5f, LOGO, "[32.25, 32.5) is open at 32.5"),

        // The record over [34.5, 36.5) at 0.75 (1 - frac(2t))^3.
        none(34.5f - D, RECORD, "before [34.5, 36.5)"),
        row(34.5f, RECORD, 1, nullptr, 0.75f, "[34.5, 36.5) is closed at 34.5"),
        row(36.5f - D, RECORD, 1, nullptr, 0.75f * cube(2 * D), "nearly dark"),
        none(36.5f, RECORD, "[34.5, 36.5) is open at 36.5"),

        // The three colour layers rest in [30.5, 36.5).
        row(30.5f - D, COLOURS, 3, &tex_bg_gfx, ANY, "below 30.5"),
        none(30.5f, COLOURS, "resting from 30.5"),
        none(36.5f - D, COLOURS, "resting to 36.5"),
        row(36.5f, COLOURS, 3, &tex_bg_gfx, ANY, "back from 36.5"),
    };
    return rows;
}

// Levels and sizes to about a thousandth, and a level meant to be 0 exactly 0.
void expect_value(float actual, float expected, const char *what) {
    if (std::isnan(expected)) return;
    if (expected == 0)
        EXPECT_EQ(actual, 0) << what;
    else
        EXPECT_NEAR(actual, expected, 1e-3f * std::fabs(expected) + 1e-7f) << what;
}

TEST(TimelineEdges, OverlayLayersAtTheEdgesOfTheirWindows) {
    for (const EdgeRow &r : edge_rows()) {
        SCOPED_TRACE(testing::Message() << "t = " << r.t << " (edge " << r.t << "), layer " << r.layer << ": "
                                        << r.why);
        std::vector<PlanDraw> draws = draws_of(plan_at(r.t), r.layer);
        ASSERT_EQ(static_cast<int>(draws.size()), r.count);
        if (r.count == 0) continue;
        const PlanDraw *d = &draws[0];
        if (r.tex) {
            d = nullptr;
            for (const PlanDraw &x : draws)
                if (x.tex == r.tex) {
                    d = &x;
                    break;
                }
            ASSERT_NE(d, nullptr) << "the expected picture is not drawn";
        }
        expect_value(d->level, r.level, "level");
        expect_value(d->sx, r.sx, "size");
    }
}

// The glow's pieces: glow_pulse, glow_level (after the overlays) and the tint
// before it is scaled by pulse x level x 0.875.
struct GlowRow {
    float t;
    const char *why;
    float pulse;
    float level;  // ANY: pulse only
    int zoom;
    float tint[3];
};

const float GOLD[3] = {1.0f, 0.9f, 0.5f};
const float RED[3] = {0.8f, 0.2f, 0.1f};
const float BLUE[3] = {0.050625f, 0.06375f, 0.75f};

// 2.5 ((1 - f) blue + f gold): the credits' second quarters.
GlowRow blend(float t, const char *why, float pulse, float level, float f) {
    GlowRow r = {t, why, pulse, level, 0, {}};
    for (int i = 0; i < 3; i++) r.tint[i] = 2.5f * ((1 - f) * BLUE[i] + f * GOLD[i]);
    return r;
}
GlowRow tinted(float t, const char *why, float pulse, float level, int zoom, const float *tint) {
    return {t, why, pulse, level, zoom, {tint[0], tint[1], tint[2]}};
}
GlowRow pulse_only(float t, const char *why, float pulse) { return {t, why, pulse, ANY, 0, {ANY, ANY, ANY}}; }

const std::vector<GlowRow> &glow_rows() {
    // The credits cloud's glow level: half the cloud's level sq(4 fmod(t + 0.5, 1) - 1), raised by 1.3;
    // on the party name's quarter twice its level 1 - frac(4t)^3, raised by 1.3.
    static const float zoom_tint[3] = {0.675f * 0.75f, 0.85f * 0.75f, 0.75f};
    static const float sin_step = std::sin(PI / 256);  // sin(16 pi D)
    static const std::vector<GlowRow> rows = {
        // glow_pulse by piece.
        pulse_only(1 + 1 / 128.0f, "below 2: a fast wave times t/2", (1 + 1 / 128.0f) / 2),
        pulse_only(2 - 1 / 128.0f, "below 2: the wave's trough", 0),
        pulse_only(2, "[2, 4): half the wave", 0.25f),
        pulse_only(3 + 1 / 64.0f, "[2, 4): the crest", 0.5f),
        pulse_only(4, "the plain wave from 4", 0.5f),
        pulse_only(6 + 1 / 64.0f, "the plain wave's crest", 1),
        pulse_only(10, "[10, 10.5): 2.5 sq(1 - frac(2t))", 1.25f),
        pulse_only(10.25f + 1 / 64.0f, "[10, 10.5) at a crest", 2.5f * sq(0.46875f)),
        pulse_only(10.5f, "the credits' wave from 10.5", 0.5f),
        pulse_only(12 + 1 / 32.0f, "the credits' crest", 1),
        pulse_only(14 - D, "r = 16 below 14", 0.5f - 0.5f * sin_step),
        pulse_only(14 + 1 / 64.0f, "r = 32 from 14", 1),
        pulse_only(14.4375f, "r = 32 + tr(32 (t - 14)) = 46", 0.5f + 0.5f * std::sin(PI / 8)),
        pulse_only(14.5f, "the plain wave from 14.5", 0.5f),
        pulse_only(36.5f + 1 / 16.0f, "finale: twice a slow wave", 2),
        pulse_only(38.5f, "k still 2 at 38.5", 1),
        pulse_only(38.8125f, "k = 2 - 2 (t - 38.5)", 1.375f),
        pulse_only(39.5625f, "k at 0", 0),

        // The credits' blend from blue back to gold over the second quarter
        // of each credits pattern, [10.75, 11) + k.
        tinted(10.75f - D, "the party name's zoom glow just before", 0.5f - 0.5f * sin_step,
               2 * (1 - cube(1 - 4 * D)) * 1.3f, 1, zoom_tint),
        blend(10.75f + D, "blue at the quarter's start", 0.5f + 0.5f * sin_step, sq(4 * D) / 2 * 1.3f, 1 / 1024.0f),
        blend(10.9375f, "three quarters of the way to gold", 0.5f, 0.5625f / 2 * 1.3f, 0.75f),
        blend(11 - D, "nearly gold", 0.5f - 0.5f * sin_step, sq(1 - 4 * D) / 2 * 1.3f, 1 - 1 / 1024.0f),
        tinted(11, "gold again in the third quarter", 0.5f, 0.5f * 1.3f, 0, GOLD),

        // The red strobe on even 1/64 patterns of [19.5, 20.5), [26.5, 28.5)
        // and [35.5, 36.5), unless the zoom glow is on.
        tinted(19.46875f, "an even 1/64 pattern before [19.5, 20.5)", 0.5f, 1.3f, 0, GOLD),
        tinted(19.5f, "red on the beat-nine flash", 0.5f, 2.5f * 1.3f, 0, RED),
        tinted(19.515625f, "odd 1/64 pattern: gold", 1, 2.5f * sq(0.75f) * 1.3f, 0, GOLD),
        tinted(19.5625f, "the zoom glow's tint wins over red", 0.5f, 1.3f, 1, zoom_tint),
        tinted(20.46875f, "red to the end of [19.5, 20.5)", 0.5f, 1.3f, 0, RED),
        tinted(20.5f, "gold from 20.5 (flash in the cloud rush: 2.5 x 2)", 0.5f, 5, 0, GOLD),
        tinted(26.46875f, "an even 1/64 pattern before [26.5, 28.5)", 0.5f, 1.3f, 0, GOLD),
        tinted(26.5f, "red from 26.5", 0.5f, 2.5f * 1.3f, 0, RED),
        tinted(36.46875f, "red to the end of [35.5, 36.5)", 0.5f, 1.3f, 0, RED),
        tinted(36.5f, "gold in the finale", 1, 1.3f, 0, GOLD),
    };
    return rows;
}

void expect_relative(float actual, float expected, const char *what) {
    EXPECT_NEAR(actual, expected, 1e-3f * std::fabs(expected) + 1e-9f) << what;
}

TEST(TimelineEdges, GlowPulseCreditsBlendAndRedStrobe) {
    for (const GlowRow &r : glow_rows()) {
        SCOPED_TRACE(testing::Message() << "t = " << r.t << ": " << r.why);
        const PlanGlow g = plan_at(r.t).glow;
        EXPECT_NEAR(g.pulse, r.pulse, 1e-3f) << "glow_pulse";
        if (std::isnan(r.level)) continue;
        expect_relative(g.level, r.level, "glow_level");
        EXPECT_EQ(g.zoom, r.zoom) << "zoom_glow";
        for (int i = 0; i < 3; i++) expect_relative(g.colour[i], r.tint[i] * r.pulse * r.level * 0.875f, "tint");
        EXPECT_EQ(g.colour[3], 1.0f);
    }
}

}  // namespace
