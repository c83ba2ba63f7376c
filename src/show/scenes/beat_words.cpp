// Beat words: the word table, the cube lettering of one word and the two
// word scenes.
#include "show/scenes/beat_words.h"

#include <cmath>
#include <cstring>

#include "core/arena.h"
#include "core/vecmath.h"
#include "geom/mesh.h"
#include "gfx/binding.h"
#include "gfx/effects.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "platform/gl_api.h"
#include "show/assets.h"
#include "show/dot_font.h"
#include "show/scenes/scene_helpers.h"

// One word per beat, eight patterns round. The party's town (MOTHWEILER)
// stands at beats 1 and 87.
const char beat_words[BEAT_WORD_COUNT][BEAT_WORD_SIZE] = {
    "TARNFEST", "MOTHWEILER", "SUPER", "DEMO", "PARTY", "ELITE", "ATMOSPHERE", "NO GAMERS",
    "SOME", "LAMERS", "LEET", "HAXORS", "GROOVY", "SUCKERS", "DUTCH", "WAFFLEBRAINS",
    "CURRY", "WURST", "POMMES", "MAYO", "BEER", "VODKA", "WINE", "WEED",
    "DEMOS", "INTROS", "MUSIC", "GRAPHICS", "PC", "AMIGA", "C64", "ATARI",
    "CPC", "MSX", "GBA", "RAVE", "TECHNO", "TRANCE", "CHIPTUNE", "DJ",
    "MC", "SIR BLEEPALOT", "HELICOPTER", "BARBEQUE", "SHOPS", "BOOZE", "TENT", "COOL",
    "ELITE", "BRATWURST", "GABBER", "COMPUTER", "ELECTRO", "SAUERKRAUT", "TEQUILA", "SMOKES",
    "MASSIVE", "GATHERING", "NERDS", "PSYCHEDELIC", "LIGHT", "SHOW", "PULSATING", "GREAT",
    "EPICAL", "TWO", "THOUSAND", "AND", "FIVE", "YO", "CODE", "LOVE",
    "PARTY", "BOOZE", "COMPETITIONS", "SEMINARS", "BEER GARDEN", "ACTION", "73 HOURS", "FUN",
    "PARTY", "EVENTS", "ART", "LIVE ACTS", "CREATIVITY", "HUGE BIGSCREEN", "THE MEADOW", "MOTHWEILER",
    "EASTER", "DEMOS", "GRAPHICS", "MUSIC", "BUS SHUTTLES", "ALIENS", "BEATS", "UFO",
    "GREY", "BUG", "BEER", "BEER", "BEER", "BEER", "GERMAN", "FRENCH",
    "BRITISH", "FINN", "SWEDE", "HUNGARIAN", "POLISH", "AMERICAN", "SPANISH", "DUTCH",
    "PORTUGUESE", "DANE", "NORWEGIAN", "JAPANESE", "ITALIAN", "GREEK", "SLOVENIAN", "RUSSIAN",
    "ESTONIAN", "GRUNDOVIAN", "BELGIAN", "SLOVAKIAN", "CANADIAN", "MEXICAN", "SCENERS", "UNITE",
};

// fmod keeps the sign of t, so a negative time gives a negative remainder, and adding 128 folds it
// back into the table. Example: t = 13.5 is beat 216, which wraps to entry 88, EASTER.
int beat_word_index(float t) {
    int w = static_cast<int>(std::fmod(16 * t, 128.0f));
    return w < 0 ? w + BEAT_WORD_COUNT : w;
}

// Walks the characters up to the NUL and writes an entry only for a set dot, so the array is
// packed without gaps. There is no bounds check: the caller must supply room for the full grid of
// every character.
int beat_word_cubes(const char *word, float d, CubeTransform *out) {
    int count = 0;
    for (int i = 0; word[i]; i++) {
        uint32_t glyph = font_glyph(word[i]);
        for (int r = 0; r < FONT_ROWS; r++)
            for (int c = 0; c < FONT_COLUMNS; c++) {
                if (!font_dot(glyph, c, r)) continue;
                CubeTransform *t = &out[count++];
                cube_identity(t);
                cube_translate(t, text_dot_x(i, c), text_dot_y(r), 0);
                // d changes the size of the cube only; its place on the dot grid stays put.
                cube_scale(t, 0.5f * d);
            }
    }
    return count;
}

void draw_beat_word(float t) {
    float f = std::fmod(16 * t, 1.0f);
    float d = triangle_wave(f);
    const char *word = beat_words[beat_word_index(t)];
    int n = static_cast<int>(std::strlen(word));
    // The word starts each beat 30 units away and comes to 18, stretching
    // by half its height, over a slab as wide as the word. Steady, it stands
    // at 20 over a slab of one width, stretching by an eighth, and its dots
    // never shrink below two thirds: the new word each beat and the dots'
    // swell keep the beat, and the lettering's light stays level.
    float distance = scene_steady ? 20 : 18 + 12 * (1 - f);
    float stretch = 0.08f + (scene_steady ? 0.01f : 0.04f) * f;
    int slab_cells = scene_steady ? 8 : n;
    if (scene_steady) d = 0.67f + 0.33f * d;

    glPushMatrix();
    glScalef(1.75f, 1.75f, 1.75f);
    glPushMatrix();
    varnBindTwoTextures(tex_raveon, TEX_SPHERE_MAP, tex_ttest1, TEX_SPHERE_MAP, RF_ADD);

    glPushMatrix();
    glScalef(0.08f, stretch, 0.08f);
    glTranslatef(text_centre_shift(n), 0, -distance);
    glRotatef(180, 1, 0, 0);
    void *mark = tempmalloc(0);
    CubeTransform *cubes =
        static_cast<CubeTransform *>(tempmalloc(sizeof(CubeTransform) * text_dot_count(word)));
    int count = beat_word_cubes(word, d, cubes);
    cube_lettering_draw(mesh_cube, cubes, count, 0);
    tmpfree(mark);
    glPopMatrix();
    glPopMatrix();

    // The slab: a quad one cell wider than the word, glowing with the beat.
    glPushMatrix();
    glScalef(0.08f, stretch, 0.08f);
    glTranslatef(0, 1.5f, -distance);
    glScalef(static_cast<float>(FONT_CELL * slab_cells + 4), 9, 0.02f);
    // Steady, the slab holds the glow's mean.
    float glow = scene_steady ? 0.5f : d;
    glColor4f(glow, glow, glow, 1);
    varnBindTexture(tex_balls2, 0);
    glRotatef(90, -1, 0, 0);
    glScalef(2, 2, 2);
    varnMeshDraw(mesh_quad, RF_ADD | RF_NO_CULL);
    glColor4f(1, 1, 1, 1);
    glPopMatrix();
    glPopMatrix();
}

namespace {

// Background, then (after the caller's picture layers) the words' camera.
void words_background(float level) {
    const float bg[4] = {0.1f * level, 0.1f * level, 0.2f * level, level};
    varnResetState(colour_black);
    fill_screen_color(bg, RF_RT_VIEWPORT);
}

void words_camera() {
    clip_near = 0.1f;
    clip_far = 200;
    const CameraEye eye = {0, 0, 0.35f, 90};
    const Vec3 target = {0, 0, -1};
    varnCamera(&eye, &target, RF_RT_VIEWPORT);
}

}  // namespace

void scene_words_balls(float t, float level) {
    words_background(level);
    float turn = 2 * VARN_PI_F * t;
    float sx = 2.2f * (0.6f + 0.4f * std::sin(turn));
    float sy = 2.2f * (0.6f + 0.4f * std::cos(turn));
    // Steady, the face turns and slides a quarter as fast and the ball
    // pattern's wobble is half as wide: its edges sweep past a point slower.
    const float pace = scene_steady ? 0.25f : 1.0f;
    varnDrawPicture(tex_face, 4 * pace * (t + 0.1f), -0.25f, 1.1f, sx, sy, 1440 * pace * (t + 0.1f), 0.5f * level,
                    RF_RT_VIEWPORT | RF_NO_DEPTH | RF_NO_CULL);
    // The ball pattern multiplies the face; it wobbles eight times a pattern.
    float g = 0.1f + (scene_steady ? 0.05f : 0.1f) * std::sin(16 * VARN_PI_F * t);
    float balls = 48 + 47.9f * std::sin(turn);
    varnDrawPicture(tex_balls1, g * std::sin(turn), g * std::cos(turn), 1, balls, balls, 0, 1,
                    RF_RT_VIEWPORT | RF_MULTIPLY | RF_NO_DEPTH | RF_NO_CULL);
    words_camera();
    draw_beat_word(t);
}

void scene_words_lights(float t, float level) {
    words_background(level);
    // A sawtooth restarting 8 times a beat; above 1 it saturates.
    float lights = scene_steady ? 2 * level : 4 * level * (1 - std::fmod(128 * t, 1.0f));
    varnDrawPicture(tex_lightballs, 4 * t, 0, 1, 2, 2, 0, lights,
                    RF_RT_VIEWPORT | RF_NO_DEPTH | RF_NO_CULL);
    words_camera();
    draw_beat_word(t);
}
