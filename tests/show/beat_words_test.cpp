// Beat words: the table, the word of each beat, the lettering's layout and
// cube count, and what the word scenes show at and between beats.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geom/mesh.h"
#include "gfx/effects.h"
#include "gfx/render_state.h"
#include "scene_pixels.h"
#include "show/assets.h"
#include "show/dot_font.h"
#include "show/scenes/beat_words.h"
#include "show/scenes/scene_helpers.h"
#include "support/show_assets.h"

namespace {

// Checks the beat word feature from data to picture: first the word table and the lookup from time
// to entry, then the cube layout of a word, and last the two scenes that draw it. The table and
// layout tests look only at returned values. The scene tests share a fixture that loads the show's
// assets, draws a whole scene and redraws its layers without the word as a reference picture.
const char *const town = "MOTHWEILER";

// The middle of beat b.
float mid_beat(int b) {
    // One unit of t holds 16 beats, so beat 1 gives 1.5 / 16 = 0.09375, well clear of the beat's
    // edges.
    return (b + 0.5f) / 16;
}

TEST(BeatWordTable, RecordsAreUpperCaseWordsPaddedWithNul) {
    static_assert(sizeof beat_words == 7680, "128 records of 60 bytes");
    for (int w = 0; w < BEAT_WORD_COUNT; w++) {
        const char *word = beat_words[w];
        SCOPED_TRACE(word);
        size_t n = std::strlen(word);
        EXPECT_GE(n, 2u);
        EXPECT_LE(n, static_cast<size_t>(BEAT_WORD_MAX_LENGTH));
        // The casts keep the arguments in range: isupper and isdigit are undefined for negative
        // char values.
        for (size_t i = 0; i < n; i++)
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(word[i])) ||
                        std::isdigit(static_cast<unsigned char>(word[i])) || word[i] == ' ');
        // Starts at the terminator itself, so the whole tail of the record must be zero and not
        // just the byte that ends the string.
        for (size_t i = n; i < BEAT_WORD_SIZE; i++) EXPECT_EQ(word[i], 0);
    }
    EXPECT_STREQ(beat_words[0], "TARNFEST");
    EXPECT_STREQ(beat_words[127], "UNITE");
}

TEST(BeatWordTable, WordOfEachBeat) {
    // The table spans 128 / 16 = 8 units of t. For -mid_beat(1), 16 * t is -1.5, which truncates
    // to -1 and folds to 127.
    struct { float t; int index; } cases[] = {
        {0, 0},
        {mid_beat(1), 1},
        {mid_beat(87), 87},
        {mid_beat(127), 127},
        {8.0f, 0},                  // beat 128 starts the table again
        {mid_beat(128), 0},
        {mid_beat(128 + 87), 87},
        {1 / 16.0f - 1e-4f, 0},     // still beat 0
        {-mid_beat(0), 0},          // truncation: the half beat before 0 still shows entry 0
        {-mid_beat(1), 127},        // and earlier negative times fold into the table
    };
    for (const auto &c : cases) EXPECT_EQ(beat_word_index(c.t), c.index) << c.t;
    EXPECT_STREQ(beat_words[beat_word_index(mid_beat(1))], town);
    EXPECT_STREQ(beat_words[beat_word_index(mid_beat(87))], town);
}

// x positions (before centring) of the cubes of a word.
std::vector<float> cube_columns(const char *word, float d) {
    // beat_word_cubes gets only a pointer and no capacity, so the room, 32 cubes per character,
    // must be there before the call.
    std::vector<CubeTransform> cubes(32 * std::strlen(word));
    int n = beat_word_cubes(word, d, cubes.data());
    std::vector<float> xs;
    // Element 12 is the x translation of a column-major matrix.
    for (int i = 0; i < n; i++) xs.push_back(cubes[i].m[12]);
    return xs;
}

TEST(BeatWordLayout, SpaceLeavesOneEmptyCell) {
    for (const char *word : {"NO GAMERS", "BEER GARDEN"}) {
        SCOPED_TRACE(word);
        int space = static_cast<int>(std::strchr(word, ' ') - word);
        bool before = false, after = false;
        for (float x : cube_columns(word, 1)) {
            // Each character cell is 4 units wide. In NO GAMERS the space is character 2, so x
            // from 8 up to 12 must stay empty.
            EXPECT_FALSE(x >= 4 * space && x < 4 * space + 4) << x;
            before |= x >= 4 * space - 4 && x < 4 * space;
            after |= x >= 4 * space + 4 && x < 4 * space + 8;
        }
        // Without cubes on both sides of the gap, a layout that produced nothing would pass the
        // check above.
        EXPECT_TRUE(before);
        EXPECT_TRUE(after);
    }
}

TEST(BeatWordLayout, DotsSitOnTheGridAtHalfTheTriangle) {
    std::vector<CubeTransform> cubes(32);
    // Stops the test on a wrong count, because the checks below read the first cube.
    ASSERT_EQ(beat_word_cubes("A", 0.5f, cubes.data()), 10);
    // First lit dot of A: row 1, column 1 -> (1, -3); cube scale 0.25.
    EXPECT_EQ(cubes[0].m[12], 1);
    EXPECT_EQ(cubes[0].m[13], -3);
    EXPECT_EQ(cubes[0].m[0], 0.25f);
    EXPECT_EQ(cubes[0].m[5], 0.25f);
}

TEST(BeatWordLayout, EveryWordStaysUnder450Cubes) {
    int most = 0;
    for (int w = 0; w < BEAT_WORD_COUNT; w++) {
        std::vector<CubeTransform> cubes(32 * std::strlen(beat_words[w]));
        int n = beat_word_cubes(beat_words[w], 1, cubes.data());
        EXPECT_EQ(n, text_dot_count(beat_words[w]));
        most = std::max(most, n);
    }
    EXPECT_LT(most, 450);
    // The lower bound keeps the limit meaningful: counts that were all zero would satisfy the
    // upper one.
    EXPECT_GT(most, 100);
}

struct WordScenes : testing::Test {
    void SetUp() override { varnTestLoadShowAssets(); }

    static void balls(float t, float level) {
        // Closing the previous frame before drawing, not this one after, leaves the scene's pixels
        // and poly_count for the test to read.
        close_frame();
        scene_words_balls(t, level);
    }
    static void lights(float t, float level) {
        close_frame();
        scene_words_lights(t, level);
    }

    // The background and picture layers of each scene, without the word.
    static void balls_layers(float t, float level) {
        // The layers repeat the scene's arithmetic, and the exact-beat test compares them with
        // tolerance 0. A changed constant or draw order in the scene has to be changed here too.
        const float bg[4] = {0.1f * level, 0.1f * level, 0.2f * level, level};
        close_frame();
        varnResetState(colour_black);
        fill_screen_color(bg, RF_RT_VIEWPORT);
        float turn = 2 * 3.14159265358979f * t;
        varnDrawPicture(tex_face, 4 * (t + 0.1f), -0.25f, 1.1f, 2.2f * (0.6f + 0.4f * std::sin(turn)),
                        2.2f * (0.6f + 0.4f * std::cos(turn)), 1440 * (t + 0.1f), 0.5f * level, 0x4140);
        float g = 0.1f + 0.1f * std::sin(16 * 3.14159265358979f * t);
        // The size swings between 0.1 and 95.9 once per unit of t, so it never reaches zero.
        float s = 48 + 47.9f * std::sin(turn);
        varnDrawPicture(tex_balls1, g * std::sin(turn), g * std::cos(turn), 1, s, s, 0, 1, 0x5140);
    }
    static void lights_layers(float t, float level) {
        const float bg[4] = {0.1f * level, 0.1f * level, 0.2f * level, level};
        close_frame();
        varnResetState(colour_black);
        fill_screen_color(bg, RF_RT_VIEWPORT);
        // A sawtooth that restarts eight times a beat, falling from 4 * level towards 0.
        float lights = 4 * level * (1 - std::fmod(128 * t, 1.0f));
        varnDrawPicture(tex_lightballs, 4 * t, 0, 1, 2, 2, 0, lights, 0x4140);
    }
};

TEST_F(WordScenes, AtAnExactBeatOnlyBackgroundAndLayersShow) {
    for (int beat : {0, 1, 41, 85}) {
        SCOPED_TRACE(beat);
        float t = beat / 16.0f;
        // Sixteenths are exact in binary floating point, so the fraction is exactly 0. The
        // comparison below relies on that, as any remainder could let a tiny word show.
        ASSERT_EQ(std::fmod(16 * t, 1.0f), 0.0f);
        balls(t, 1);
        auto scene = read_scene_pixels();
        balls_layers(t, 1);
        EXPECT_EQ(compare_pixels(scene, read_scene_pixels(), 0).pixels, 0);

        // A level below 1 also checks that the scene's layers scale with it.
        lights(t, 0.7f);
        scene = read_scene_pixels();
        lights_layers(t, 0.7f);
        EXPECT_EQ(compare_pixels(scene, read_scene_pixels(), 0).pixels, 0);
    }
}

TEST_F(WordScenes, MidBeatTheLetteringCoversTheCentre) {
    for (int beat : {0, 1, 85}) {
        SCOPED_TRACE(beat);
        float t = mid_beat(beat);
        balls(t, 1);
        auto scene = read_scene_pixels();
        balls_layers(t, 1);
        // Both pictures use the same t and level, so the difference between them comes from the
        // lettering.
        EXPECT_GT(centre_coverage(scene, read_scene_pixels(), 16), 0.3);

        lights(t, 1);
        scene = read_scene_pixels();
        lights_layers(t, 1);
        EXPECT_GT(centre_coverage(scene, read_scene_pixels(), 16), 0.3);
    }
}

TEST_F(WordScenes, WordDrawsOneCubePerDotAndTheSlab) {
    for (int beat : {0, 7, 85, 127}) {
        SCOPED_TRACE(beat);
        const char *word = beat_words[beat];
        lights(mid_beat(beat), 1);
        // The sum has no term for the background or the lights picture: those layers must not add
        // to poly_count.
        EXPECT_EQ(poly_count, text_dot_count(word) * mesh_cube->face_count + mesh_quad->face_count);
    }
}

// At the start of each 32nd the lights layer's colour value is 4 * level:
// at level 0.5 that is 2, which saturates to the same picture as level 1.
// Three quarters into the 32nd (value 0.5 against 1) the two differ.
TEST_F(WordScenes, LightsLayerSaturatesAtHalfLevel) {
    float t = 3 / 16.0f;  // an exact beat: no word, and the start of a 32nd
    lights(t, 0.5f);
    auto half = read_scene_pixels();
    lights(t, 1);
    EXPECT_EQ(compare_pixels(half, read_scene_pixels(), 0).pixels, 0);

    t = (24 + 0.75f) / 128;  // three quarters into a 32nd, still beat 3
    lights(t, 0.5f);
    half = read_scene_pixels();
    lights(t, 1);
    // The tolerance of 8 and the floor of 1000 pixels keep mere rounding differences from passing
    // as a change of brightness.
    EXPECT_GT(compare_pixels(half, read_scene_pixels(), 8).pixels, 1000);
}

TEST_F(WordScenes, WordLeavesTheModelviewMatrixAsItFoundIt) {
    // Drawing a full scene first leaves a real camera matrix in place, so that the word is tested
    // on more than an identity matrix.
    balls(mid_beat(3), 1);
    float before[16], after[16];
    glMatrixMode(GL_MODELVIEW);
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    GLint depth_before, depth_after;
    // The depth is compared as well because a push without its pop can leave the top matrix
    // looking unchanged.
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_before);
    draw_beat_word(mid_beat(3));
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_after);
    EXPECT_EQ(depth_before, depth_after);
    // Exact equality holds when the saved matrix is popped; undoing the moves with inverse
    // transforms could leave rounding errors.
    for (int i = 0; i < 16; i++) EXPECT_EQ(before[i], after[i]);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
