// The frame plan as tables: the main scene on both sides of every window
// boundary of the chain, the script's edge cases, the overlays that read the
// glow as the layers before them leave it, and plans that depend on t alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "plan_draws.h"
#include "show/assets.h"
#include "show/frame_plan.h"

namespace {

// Half of an eighth of a beat: just before a boundary, and exact in binary,
// so 16 t lands on the last beat of the window.
const float JUST_BEFORE = 1.0f / 256;

void expect_close(float actual, float expected, const char *what) {
    EXPECT_NEAR(actual, expected, 2e-4f + 1e-5f * std::fabs(expected)) << what;
}

const char *scene_name(int scene) {
    static const char *names[] = {"card_zoom", "tunnel_logo", "party_name", "words_lights",
                                  "words_balls", "chrome_model", "pulse_cloud", "logo"};
    return scene >= 0 && scene < 8 ? names[scene] : "?";
}

// One scene call of the main chain: scene(t, level[, zoom, option]).
struct SceneCall {
    int scene;
    float t, level, zoom;
    int option;
};

struct MainRow {
    float t;
    const char *why;
    SceneCall first;
    SceneCall second;  // the card-zoom scene added on top, or scene -1
};

const SceneCall NONE = {-1, 0, 0, 0, 0};
SceneCall card(float t, float level, float zoom, int with_background) {
    return {PLAN_CARD_ZOOM, t, level, zoom, with_background};
}
SceneCall scene(int s, float t, float level) { return {s, t, level, 0, 0}; }

// Every boundary of the chain, just before and at it. Boundaries on whole and
// half patterns from 6 on fall on beats one and nine, so "at" is a flash
// frame there; a row one beat later shows the window's own scene.
const MainRow MAIN_CHAIN[] = {
    {0, "the record starts black", card(2, 0, 1, 1), NONE},
    {0.125f, "full level after an eighth of a pattern", card(2.125f, 1, 1, 1), NONE},
    {2 - JUST_BEFORE, "record fading out", card(4 - JUST_BEFORE, 0.0009765625f, 1, 1), NONE},
    {2, "picture cards, scene time from 0", card(0, 1, 1, 1), NONE},
    {4 - JUST_BEFORE, "cards fading out", card(2 - JUST_BEFORE, 0.0009765625f, 1, 1), NONE},
    {4, "tunnel", scene(PLAN_TUNNEL_LOGO, 4, 1), NONE},
    {5.5f - JUST_BEFORE, "tunnel alone", scene(PLAN_TUNNEL_LOGO, 5.5f - JUST_BEFORE, 1), NONE},
    {5.5f, "record on top from 5.5, dark", scene(PLAN_TUNNEL_LOGO, 5.5f, 1), card(2.25f, 0, 1, 0)},
    {5.625f - JUST_BEFORE, "record rising", scene(PLAN_TUNNEL_LOGO, 5.625f - JUST_BEFORE, 1),
     card(2.375f - JUST_BEFORE, 0.0659866f, 0.9965596f, 0)},
    {5.625f, "tunnel time restarts its jump", scene(PLAN_TUNNEL_LOGO, 5.625f, 1), card(2.375f, 0.0703125f, 0.99609375f, 0)},
    {5.75f - JUST_BEFORE, "tunnel time jumped ahead by nearly a pattern",
     scene(PLAN_TUNNEL_LOGO, 6.6249695f, 1), card(2.5f - JUST_BEFORE, 0.2725296f, 0.9413156f, 0)},
    {5.75f, "tunnel stutter", scene(PLAN_TUNNEL_LOGO, 5.635f, 1), card(2.5f, 0.28125f, 0.9375f, 0)},
    {5.875f - JUST_BEFORE, "stutter darkening", scene(PLAN_TUNNEL_LOGO, 5.5799539f, 0.765380859375f),
     card(2.625f - JUST_BEFORE, 0.6196976f, 0.6965728f, 0)},
    {5.875f, "record burnt out far past full", scene(PLAN_TUNNEL_LOGO, 5.5725f, 0.75f),
     card(2.625f, 1955.0786f, 0.68359375f, 0)},
    {6 - JUST_BEFORE, "last frame before the flashes", scene(PLAN_TUNNEL_LOGO, 4.6960504f, 0.031005859375f),
     card(2.75f - JUST_BEFORE, 1983.3985f, 0.0308857f, 0)},
    {6, "beat-one flash, not the hall", scene(PLAN_WORDS_LIGHTS, 6, 1), NONE},
    {6.03125f, "the flash decays over its beat", scene(PLAN_WORDS_LIGHTS, 6.03125f, 0.25f), NONE},
    {6.0625f, "hall in even patterns", scene(PLAN_CHROME_MODEL, 0.0625f, 1), NONE},
    {7 - JUST_BEFORE, "hall", scene(PLAN_CHROME_MODEL, 1 - JUST_BEFORE, 1), NONE},
    {7.0625f, "words in odd patterns before 8", scene(PLAN_WORDS_BALLS, 1.0625f, 1), NONE},
    {8 - JUST_BEFORE, "words", scene(PLAN_WORDS_BALLS, 2 - JUST_BEFORE, 1), NONE},
    {8, "beat-one flash", scene(PLAN_WORDS_LIGHTS, 8, 1), NONE},
    {8.0625f, "hall with the record from 8", scene(PLAN_CHROME_MODEL, 2.0625f, 1), card(2.0625f, 1.1484375f, 0.5f, 0)},
    {10 - JUST_BEFORE, "hall and a dark record", scene(PLAN_CHROME_MODEL, 4 - JUST_BEFORE, 1),
     card(4 - JUST_BEFORE, 9.1552734e-05f, 0.5f, 0)},
    {10, "beat-one flash", scene(PLAN_WORDS_LIGHTS, 10, 1), NONE},
    {10.0625f, "tunnel running back from 6", scene(PLAN_TUNNEL_LOGO, 5.9375f, 0.984375f), NONE},
    {10.25f - JUST_BEFORE, "tunnel rewind", scene(PLAN_TUNNEL_LOGO, 5.75390625f, 0.75775146f), NONE},
    {10.25f, "rewind speeds up", scene(PLAN_TUNNEL_LOGO, 5.75f, 0.75f), NONE},
    {10.5f - JUST_BEFORE, "rewind nearly dark", scene(PLAN_TUNNEL_LOGO, 5.4433441f, 0.01556396f), NONE},
    {10.5f, "party name in the third quarter of the credits patterns", {PLAN_PARTY_NAME, 0, 1, 0, 1}, NONE},
    {11, "no beat-one flash in the credits cloud", scene(PLAN_PULSE_CLOUD, 11, 1), NONE},
    {14.25f - JUST_BEFORE, "cloud at full", scene(PLAN_PULSE_CLOUD, 14.25f - JUST_BEFORE, 1), NONE},
    {14.25f, "cloud fading out", scene(PLAN_PULSE_CLOUD, 14.25f, 1), NONE},
    {14.5f - JUST_BEFORE, "cloud nearly dark", scene(PLAN_PULSE_CLOUD, 14.5f - JUST_BEFORE, 0.000244140625f), NONE},
    {14.5f, "beat-nine flash", scene(PLAN_TUNNEL_LOGO, 14.5f, 1), NONE},
    {14.5625f, "hall in odd half patterns", scene(PLAN_CHROME_MODEL, 14.5625f, 1), NONE},
    {15.0625f, "words in even half patterns", scene(PLAN_WORDS_BALLS, 0.5625f, 1), NONE},
    {16.5f - JUST_BEFORE, "words", scene(PLAN_WORDS_BALLS, 2 - JUST_BEFORE, 1), NONE},
    {16.5f, "beat-nine flash", scene(PLAN_TUNNEL_LOGO, 16.5f, 1), NONE},
    {17.0625f, "only the hall from 16.5", scene(PLAN_CHROME_MODEL, 17.0625f, 1), NONE},
    {20.5f - JUST_BEFORE, "hall", scene(PLAN_CHROME_MODEL, 20.5f - JUST_BEFORE, 1), NONE},
    {20.5f, "the beat-nine flash still runs in the cloud rush", scene(PLAN_TUNNEL_LOGO, 20.5f, 1), NONE},
    {20.5625f, "cloud time running ahead", scene(PLAN_PULSE_CLOUD, 20.5625305f, 0.65f), NONE},
    {22.25f - JUST_BEFORE, "cloud rush", scene(PLAN_PULSE_CLOUD, 22.9115395f, 0.65f), NONE},
    {22.25f, "cloud rush fading", scene(PLAN_PULSE_CLOUD, 22.919921875f, 0.65f), NONE},
    {22.5f - JUST_BEFORE, "cloud rush nearly dark", scene(PLAN_PULSE_CLOUD, 23.4902458f, 0.00015869f), NONE},
    {22.5f, "beat-nine flash", scene(PLAN_TUNNEL_LOGO, 22.5f, 1), NONE},
    {22.5625f, "cuts: cards", card(1.0625f, 0.6667f, 1, 1), NONE},
    {23 - JUST_BEFORE, "cuts: cards", card(1.5f - JUST_BEFORE, 0.6667f, 1, 1), NONE},
    {23.0625f, "cuts: tunnel", scene(PLAN_TUNNEL_LOGO, 23.0625f, 1), NONE},
    {23.5625f, "cuts: hall", scene(PLAN_CHROME_MODEL, 23.5625f, 1), NONE},
    {24.0625f, "cuts: cloud", scene(PLAN_PULSE_CLOUD, 24.0625f, 1), NONE},
    {26.5f - JUST_BEFORE, "cuts: cloud, no record yet", scene(PLAN_PULSE_CLOUD, 26.5f - JUST_BEFORE, 0.125f), NONE},
    {26.5f, "beat-nine flash, no record on it", scene(PLAN_TUNNEL_LOGO, 26.5f, 1), NONE},
    {26.5625f, "cuts with the record on top", card(1.0625f, 0.6667f, 1, 1), card(3.0625f, 1.1484375f, 0.5f, 0)},
    {28.5f - JUST_BEFORE, "cuts with a dark record", scene(PLAN_PULSE_CLOUD, 28.5f - JUST_BEFORE, 0.125f),
     card(3 - JUST_BEFORE, 9.1552734e-05f, 0.5f, 0)},
    {28.5f, "beat-nine flash", scene(PLAN_TUNNEL_LOGO, 28.5f, 1), NONE},
    {28.5625f, "hall", scene(PLAN_CHROME_MODEL, 28.5625f, 1), NONE},
    {30.5f - JUST_BEFORE, "hall", scene(PLAN_CHROME_MODEL, 30.5f - JUST_BEFORE, 1), NONE},
    {30.5f, "beat-nine flash", scene(PLAN_TUNNEL_LOGO, 30.5f, 1), NONE},
    {30.5625f, "tunnel in the third quarter of the pattern", scene(PLAN_TUNNEL_LOGO, 30.5625f, 1), NONE},
    {30.75f, "hall otherwise", scene(PLAN_CHROME_MODEL, 30.75f, 1), NONE},
    {36.5f - JUST_BEFORE, "hall", scene(PLAN_CHROME_MODEL, 36.5f - JUST_BEFORE, 1), NONE},
    {36.5f, "finale: party name on its empty line", {PLAN_PARTY_NAME, 11, 0.5f, 0, 0}, NONE},
};

void expect_call(const PlanDraw &d, const SceneCall &c, const char *which) {
    SCOPED_TRACE(which);
    EXPECT_EQ(d.call, DRAW_SCENE);
    EXPECT_STREQ(scene_name(d.scene), scene_name(c.scene));
    expect_close(d.t, c.t, "scene time");
    expect_close(d.level, c.level, "level");
    if (c.scene == PLAN_CARD_ZOOM) expect_close(d.zoom, c.zoom, "zoom");
    EXPECT_EQ(d.option, c.option) << "with_background / full";
}

TEST(TimelinePlan, MainChainOnBothSidesOfEveryBoundary) {
    for (const MainRow &row : MAIN_CHAIN) {
        SCOPED_TRACE(testing::Message() << "t = " << row.t << ": " << row.why);
        std::vector<PlanDraw> main = draws_of(plan_at(row.t), LAYER_MAIN_SCENE);
        ASSERT_EQ(main.size(), row.second.scene < 0 ? 1u : 2u);
        expect_call(main[0], row.first, "main scene");
        if (row.second.scene >= 0) expect_call(main[1], row.second, "record on top");
    }
}

// The glow values the main chain sets, read after the whole plan: the
// overlays raise the level by 1.3 (2 in the cloud rush).
struct GlowRow {
    float t;
    const char *why;
    float level;
    int zoom;
    float warp_amp;
};

const GlowRow MAIN_GLOW[] = {
    {0, "intro level follows the fade-in", 0, 0, 0.1f},
    {6, "beat-one flash: 2.5", 2.5f * 1.3f, 0, 0.1f},
    {7.0625f, "words bend the frame", 1.3f, 0, 2},
    {11, "credits cloud: half the cloud's level, wobbling warp", 0.5f * 1.3f, 0, 2.01f},
    {12.625f, "party name with the zoom glow", 2 * 0.875f * 1.3f, 1, 0.1f},
    {14.5625f, "zoom glow on the third half beat", 1.3f, 1, 0.1f},
    {15.09375f, "words bend the frame harder", 1.3f, 0, 5},
    {20.5625f, "cloud rush: zoom glow, doubled level", 2, 1, 4.0078125f},
    {24.0625f, "cuts: the cloud bends the frame", 1.3f, 0, 5},
    {30.3125f, "no zoom glow in [30.25, 30.375)", 1.3f, 0, 0.1f},
    {31.5625f, "zoom glow on the third half beat from 30.5", 1.3f, 0, 0.1f},
    {32.5625f, "... only from 32.5", 1.3f, 1, 0.1f},
};

TEST(TimelinePlan, GlowValuesOfTheMainChain) {
    for (const GlowRow &row : MAIN_GLOW) {
        SCOPED_TRACE(testing::Message() << "t = " << row.t << ": " << row.why);
        FramePlan plan = plan_at(row.t);
        expect_close(plan.glow.level, row.level, "glow_level");
        EXPECT_EQ(plan.glow.zoom, row.zoom);
        expect_close(plan.glow.warp_amp, row.warp_amp, "warp_amp");
    }
}

TEST(TimelinePlan, PartyNameWithZoomGlowAt12_625) {
    FramePlan plan = plan_at(12.625f);  // tr(4t) % 4 = 2 inside the credits cloud
    std::vector<PlanDraw> main = draws_of(plan, LAYER_MAIN_SCENE);
    ASSERT_EQ(main.size(), 1u);
    expect_call(main[0], {PLAN_PARTY_NAME, 2.125f, 0.875f, 0, 1}, "party name, full form");
    EXPECT_EQ(plan.glow.zoom, 1);
    expect_close(plan.glow.colour[2], 1.5f * 0.5f * plan.glow.pulse * plan.glow.level * 0.875f, "blue of the zoom tint");
}

// The first beat of every pattern from 6 to 36.5 flashes the word lights,
// except over the two cloud sections.
TEST(TimelinePlan, BeatOneFlashSkipsTheCloudSections) {
    for (int beat = 6 * 16; beat < 36 * 16 + 8; beat++) {
        for (float within : {0.0f, 0.5f, 0.9375f}) {
            float t = (beat + within) / 16.0f;
            bool first_beat = beat % 16 == 0;
            bool in_cloud = (t >= 10.5f && t < 14.5f) || (t >= 20.5f && t < 22.5f);
            SCOPED_TRACE(testing::Message() << "t = " << t);
            bool lights = draws_of(plan_at(t), LAYER_MAIN_SCENE)[0].scene == PLAN_WORDS_LIGHTS;
            EXPECT_EQ(lights, first_beat && !in_cloud);
        }
    }
}

TEST(TimelinePlan, EndCardAndGlowFadeOfTheFinale) {
    struct Row {
        float t;
        float end_card;  // level of the end card, -1 when absent
    } rows[] = {{37.5f - JUST_BEFORE, -1}, {37.5f, 0}, {38, 0.25f}, {38.5f, 1}, {39, 0.25f},
                {39.25f, 0.0625f}, {39.5f, -1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "t = " << row.t);
        std::vector<PlanDraw> card = draws_of(plan_at(row.t), LAYER_END_CARD);
        if (row.end_card < 0) {
            EXPECT_TRUE(card.empty());
        } else {
            ASSERT_EQ(card.size(), 1u);
            expect_close(card[0].level, row.end_card, "end card level");
            EXPECT_EQ(card[0].tex, &tex_endscreen);
            EXPECT_EQ(card[0].flags, 0x542) << "added over the letterbox, clamped";
        }
    }
    // The glow fades from 38 and is gone from 39: tint and colour layers 0.
    EXPECT_GT(plan_at(38.4f).glow.level, 0);
    for (float t : {39.0f, 39.1f, 39.5f, 40.0f}) {
        SCOPED_TRACE(testing::Message() << "t = " << t);
        FramePlan plan = plan_at(t);
        EXPECT_EQ(plan.glow.level, 0);
        for (int i = 0; i < 3; i++) EXPECT_EQ(plan.glow.colour[i], 0);
        std::vector<PlanDraw> colour = draws_of(plan, LAYER_COLOUR_LAYERS);
        ASSERT_EQ(colour.size(), 3u);
        for (const PlanDraw &d : colour) EXPECT_EQ(d.level, 0);
    }
}

// Overlays read glow_level as the layers before them leave it: the photo pair
// before the 1.3 raise of layer 11, the long flash after it, the warped
// textures straight from the main scene.
TEST(TimelinePlan, OverlaysSeeTheGlowOfTheirPlaceInTheOrder) {
    std::vector<PlanDraw> pair = draws_of(plan_at(4.0625f), LAYER_PHOTO_PAIR);
    ASSERT_EQ(pair.size(), 2u);
    expect_close(pair[0].level, 1.5f, "photo pair at full glow 1");
    expect_close(pair[0].x, -0.4f, "left");
    expect_close(pair[1].x, 0.4f, "right");

    std::vector<PlanDraw> flash = draws_of(plan_at(6), LAYER_LONG_FLASH);
    ASSERT_EQ(flash.size(), 1u);
    expect_close(flash[0].level, 1.5f * 2.5f * 1.3f, "long flash after the raise");

    std::vector<PlanDraw> grids = draws_of(plan_at(11), LAYER_WARPED_TEXTURES);
    ASSERT_EQ(grids.size(), 2u);
    expect_close(grids[0].level, 0.25f, "half the cloud's glow level");
    EXPECT_EQ(grids[0].tex, &tex_ttest1);
    EXPECT_EQ(grids[0].flags, 0x4540);
    expect_close(grids[1].level, 1, "second grid in white");
    EXPECT_EQ(grids[1].tex, &tex_ttest3);
    EXPECT_EQ(grids[1].flags, 0x5140);

    // The finale's platform pictures add to the glow before the raise.
    FramePlan finale = plan_at(36.5f + 1.0f / 64);
    float e = (1 - 2.0f / 64) * (1 - 2.0f / 64);
    expect_close(finale.glow.level, (1 + 0.1f * e * e * e * e) * 1.3f, "finale glow");
    std::vector<PlanDraw> platforms = draws_of(finale, LAYER_PLATFORMS_IN_TURN);
    ASSERT_EQ(platforms.size(), 3u);
    for (const PlanDraw &d : platforms) expect_close(d.level, 0.35f * e, "all three together");
}

// Layers that pick pictures by the beat: which picture, which flags.
TEST(TimelinePlan, BeatPickedPictures) {
    std::vector<PlanDraw> strobe = draws_of(plan_at(8.125f), LAYER_PHOTO_STROBE);
    ASSERT_EQ(strobe.size(), 1u);
    EXPECT_EQ(strobe[0].tex, &tex_photo[34]);
    EXPECT_EQ(strobe[0].call, DRAW_PICTURE_AT);
    EXPECT_EQ(strobe[0].flags, 0x5142);
    EXPECT_TRUE(draws_of(plan_at(8.125f + 1.0f / 64), LAYER_PHOTO_STROBE).empty()) << "odd 1/64 pattern";

    // Even pattern counted from 14.5: photo n = tr(64t) % 48 held still.
    std::vector<PlanDraw> photo = draws_of(plan_at(15.0f + 3.0f / 64), LAYER_PHOTO_FLASHES);
    ASSERT_EQ(photo.size(), 1u);
    EXPECT_EQ(photo[0].tex, &tex_photo[(64 * 15 + 3) % 48]);
    EXPECT_EQ(photo[0].angle, 0);
    // Odd pattern, first half: photo n / 2, spinning.
    photo = draws_of(plan_at(15.5f + 5.0f / 64), LAYER_PHOTO_FLASHES);
    ASSERT_EQ(photo.size(), 1u);
    EXPECT_EQ(photo[0].tex, &tex_photo[((64 * 15 + 32 + 5) % 48) / 2]);
    expect_close(photo[0].angle, -2160 * (15.5f + 5.0f / 64), "spin");

    // Side pictures at 16.5 + 3/64: frame tables A and B, the dancers, mirrored in odd quarters.
    std::vector<PlanDraw> side = draws_of(plan_at(16.75f + 3.0f / 64), LAYER_SIDE_PICTURES);
    ASSERT_EQ(side.size(), 3u);
    int frame = (64 * 16 + 48 + 3) % 8;  // 3: table A gives 5, table B gives 4
    ASSERT_EQ(frame, 3);
    EXPECT_EQ(side[0].tex, &tex_f[4]);
    EXPECT_EQ(side[1].tex, &tex_ff[3]);
    EXPECT_EQ(side[2].tex, &tex_ani0[(16 * 16 + 12) % 2]);
    EXPECT_EQ(side[0].sx, -1.75f) << "tr(4t) = 67 is odd: mirrored";

    // Logo hits in the last quarter of 18.5 only.
    EXPECT_EQ(draws_of(plan_at(18.375f), LAYER_LOGO_HITS).size(), 1u);
    EXPECT_TRUE(draws_of(plan_at(18.125f), LAYER_LOGO_HITS).empty());
}

// Over the whole script: every frame starts with a scene that clears
// (anything but the logo overlay or a card-zoom scene without background),
// the layers come in their order, and no plan outgrows its arrays.
TEST(TimelinePlan, EveryFrameStartsWithAClearingSceneAndKeepsTheLayerOrder) {
    int most = 0;
    for (int i = 0; i <= 41 * 256; i++) {
        float t = i / 256.0f;
        FramePlan plan = plan_at(t);
        SCOPED_TRACE(testing::Message() << "t = " << t);
        ASSERT_GE(plan.draw_count, 1);
        const PlanDraw &first = plan.draws[0];
        EXPECT_EQ(first.layer, LAYER_MAIN_SCENE);
        EXPECT_EQ(first.call, DRAW_SCENE);
        EXPECT_NE(first.scene, PLAN_LOGO);
        if (first.scene == PLAN_CARD_ZOOM) {
            EXPECT_EQ(first.option, 1);
        }
        for (int k = 1; k < plan.draw_count; k++) EXPECT_LE(plan.draws[k - 1].layer, plan.draws[k].layer);
        for (int k = 0; k < plan.draw_count; k++) {
            if (plan.draws[k].call != DRAW_SCENE) {
                EXPECT_NE(plan.draws[k].tex, nullptr);
            }
        }
        most = std::max(most, plan.draw_count);
        EXPECT_LE(plan.finish_count, PLAN_MAX_FINISH);
    }
    EXPECT_LT(most, PLAN_MAX_DRAWS);
}

bool same_draw(const PlanDraw &a, const PlanDraw &b) {
    return a.layer == b.layer && a.call == b.call && a.scene == b.scene && a.tex == b.tex && a.t == b.t &&
           a.x == b.x && a.y == b.y && a.zoom == b.zoom && a.sx == b.sx && a.sy == b.sy && a.angle == b.angle &&
           a.level == b.level && a.option == b.option && a.flags == b.flags;
}

bool same_plan(const FramePlan &a, const FramePlan &b) {
    if (a.t != b.t || a.draw_count != b.draw_count || a.finish_count != b.finish_count) return false;
    for (int i = 0; i < a.draw_count; i++)
        if (!same_draw(a.draws[i], b.draws[i])) return false;
    for (int i = 0; i < a.finish_count; i++)
        if (!same_draw(a.finish[i], b.finish[i])) return false;
    const PlanGlow &g = a.glow, &h = b.glow;
    return g.level == h.level && g.zoom == h.zoom && g.warp_amp == h.warp_amp && g.warp_time == h.warp_time &&
           g.pulse == h.pulse && std::equal(g.colour, g.colour + 4, h.colour);
}

// Playing through the show at 25 frames per second and then seeking to the
// same times in a shuffled order plan every frame alike.
TEST(TimelinePlan, SeekingPlansTheSameFrameAsPlaying) {
    std::vector<float> times;
    for (int frame = 0; frame * 40 <= 280000; frame++) times.push_back(frame * 40 / 60000.0f * 138 / 16);
    std::vector<FramePlan> played;
    for (float t : times) played.push_back(plan_at(t));

    std::vector<int> order(times.size());
    for (size_t i = 0; i < order.size(); i++) order[i] = (int)i;
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    for (int i : order) {
        FramePlan sought = plan_at(times[i]);
        ASSERT_TRUE(same_plan(sought, played[i])) << "t = " << times[i];
    }
}

TEST(TimelinePlan, TimesBeforeTheStartShowTheStart) {
    EXPECT_TRUE(same_plan(plan_at(-1.0f), plan_at(0)));
    EXPECT_TRUE(same_plan(plan_at(NAN), plan_at(0)));
}

TEST(TimelinePlan, SectionsCoverTheScriptInOrder) {
    EXPECT_STREQ(show_section_at(0)->name, "intro cards");
    EXPECT_STREQ(show_section_at(12.625f)->name, "credits cloud");
    EXPECT_STREQ(show_section_at(39.5f)->name, "finale");
    for (int i = 1; i < show_section_count; i++) EXPECT_EQ(show_sections[i].from, show_sections[i - 1].to);
}

}  // namespace
