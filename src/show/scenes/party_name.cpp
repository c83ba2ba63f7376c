// Party-name scene: the line table, the cube-cluster lettering, the tunnel
// and the particle stream.
#include "show/scenes/party_name.h"

#include <cmath>
#include <cstring>

#include "core/arena.h"
#include "core/vecmath.h"
#include "geom/mesh.h"
#include "geom/particles.h"
#include "gfx/binding.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "platform/gl_api.h"
#include "show/assets.h"
#include "show/dot_font.h"
#include "show/scenes/scene_helpers.h"

// One line a pattern, twelve patterns round; the fourth names the party's town.
const char party_lines[PARTY_LINE_COUNT][PARTY_LINE_SIZE] = {
    "TARN", "FEST", "2005", "MOTHWEILER", "", "", "", "", "", "", "", "",
};

// star_field_use must see this before its stream is advanced or drawn, which is why
// scene_party_name calls it first in both forms.
StarField party_stars;

int party_line_index(float t) {
    int k = static_cast<int>(t) % PARTY_LINE_COUNT;
    return k < 0 ? k + PARTY_LINE_COUNT : k;
}

// Writes entries without a bounds check, so the caller must size `out` from the lit dots. d
// changes only the matrices, not the count: at d = 0 every cube is still written, at zero size.
int party_word_cubes(const char *line, float d, CubeTransform *out) {
    // The swing runs from +94 degrees at the 4-beat boundary to -94 half-way.
    float swing = 188 * ((1 - d) - 0.5f);
    int count = 0;
    for (int i = 0; line[i]; i++) {
        // Unsigned, so a byte above 127 cannot become a negative index into font_glyphs or a
        // negative remainder in the axes below.
        unsigned char ch = static_cast<unsigned char>(line[i]);
        uint32_t glyph = font_glyphs[ch];
        for (int r = 0; r < FONT_ROWS; r++)
            for (int c = 0; c < FONT_COLUMNS; c++) {
                if (!font_dot(glyph, c, r)) continue;
                CubeTransform dot;
                cube_identity(&dot);
                cube_translate(&dot, text_dot_x(i, c), text_dot_y(r), 0);
                // Scaling after the translation leaves the dot spacing alone; only the cubes grow
                // and shrink with d.
                cube_scale(&dot, 0.5f * d);
                // The axis can be zero: code 70 ('F') at c = 1, r = 1 gives (0, 0, 0), and
                // cube_rotate then leaves the dot unturned.
                cube_rotate(&dot, 0.83642f * (c + r + ch + i), 0.75f * (c % 3 - 1),
                            0.75f * (1 - r % 3), 0.75f * (ch % 3 - 1));
                for (int j = 0; j < PARTY_CUBES_PER_DOT; j++) {
                    CubeTransform *cube = &out[count++];
                    *cube = dot;
                    // Adding j gives the three cubes different axes. With r, c and ch all
                    // multiples of 3 they are (1, 1, 1), zero and (-1, -1, -1): one cube stays
                    // still while the other two turn opposite ways.
                    cube_rotate(cube, swing, static_cast<float>(1 - (r + j) % 3),
                                static_cast<float>(1 - (c + j) % 3), static_cast<float>(1 - (ch + j) % 3));
                    // At d = 0.5 the swing is 0 and the three cubes share one pose; sizes 1.25,
                    // 1.26 and 1.27 keep their faces from coinciding.
                    cube_scale(cube, 1.25f + 0.01f * j);
                }
            }
    }
    return count;
}

void draw_party_word(float t) {
    float f = std::fmod(4 * t, 1.0f);
    float d = triangle_wave(f);
    // The line changes at whole t, where f and so d are 0, so the words swap while the cubes have
    // no size.
    int k = party_line_index(t);
    float s = k == PARTY_HALF_SIZE_LINE ? 0.5f : 1.0f;
    const char *line = party_lines[k];
    int n = static_cast<int>(std::strlen(line));

    glPushMatrix();
    varnBindTwoTextures(tex_balls2, TEX_SPHERE_MAP, tex_ttest1, TEX_SPHERE_MAP, RF_ADD);
    glPushMatrix();
    // Over the 4 beats the lettering rises, comes from 18 to 12 units away
    // and swings from 20 to -30 degrees.
    glScalef(0.1f * s, s * (0.05f + 0.04f * f), 0.1f * s);
    glTranslatef(0, 0.2f * f - 0.4f, -(12 + 6 * (1 - f)));
    glRotatef(20 - 50 * f, 0.3f, 1, 0);
    glTranslatef(text_centre_shift(n), 0, 0);
    // Dot rows count downwards from y = -4, so this half turn about x puts row 0 at the top
    // without mirroring the columns.
    glRotatef(180, 1, 0, 0);
    // The mark remembers the arena position, so one tmpfree releases the cubes after they are
    // drawn.
    void *mark = tempmalloc(0);
    CubeTransform *cubes = static_cast<CubeTransform *>(
        tempmalloc(sizeof(CubeTransform) * PARTY_CUBES_PER_DOT * text_dot_count(line)));
    int count = party_word_cubes(line, d, cubes);
    cube_lettering_draw(mesh_cube, cubes, count, 0);
    tmpfree(mark);
    glPopMatrix();
    glPopMatrix();
}

namespace {

// The star-textured tube, seen from inside, turning a quarter a pattern.
void draw_party_tunnel(float t, float level, const float *bg) {
    glPushMatrix();
    glRotatef(90 * t, 0, 0, 1);
    glScalef(3, 3, 8);
    glTranslatef(0, 0, -2);
    glRotatef(90, 1, 0, 0);
    varnBindTexture(tex_stars, 0);
    glColor4f(level, level, level, level);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glRotatef(-90, 0, 0, 1);
    // Applied to the coordinates after the scale below, so the scroll is 10 texture units per
    // pattern whatever the tiling.
    glTranslatef(0, 10 * t, 0);
    glScalef(4, 2, 4);
    // Must precede the glPopMatrix below, which would otherwise pop the texture stack.
    glMatrixMode(GL_MODELVIEW);
    varnFog(bg, clip_near, 20);
    varnMeshDraw(mesh_tube, RF_CULL_FRONT);
    glPopMatrix();
}

}  // namespace

void scene_party_name(float t, float level, int full) {
    // 32 flickers a pattern over a dark orange-brown.
    float p = (0.8f + 0.2f * (1 - std::fmod(32 * t, 1.0f))) * level;
    // The powers pull green and blue down faster than red: p = 0.5 gives about 0.083, 0.041 and
    // 0.021.
    const float bg[4] = {0.165f * p, 0.165f * p * p, 0.165f * p * p * p, 1};

    star_field_use(&party_stars);
    if (full == 1) star_field_stream(&party_stars, t);

    // The reset comes before the fill, which reads clip_near for its depth; the scene's own planes
    // are set afterwards.
    varnResetState(colour_black);
    fill_screen_color(bg, RF_RT_VIEWPORT);

    clip_near = 0.1f;
    clip_far = 200;
    const CameraEye eye = {0.1f * std::sin(1.4f * VARN_PI_F * t), 0.1f * std::cos(1.3f * VARN_PI_F * t),
                           0.35f, 60};
    const Vec3 target = {0, 0, -1};
    varnCamera(&eye, &target, RF_RT_VIEWPORT);
    varnFog(bg, clip_near, 30);

    if (full == 1) draw_party_tunnel(t, level, bg);
    draw_party_word(t);

    if (full == 1) {
        // A burst every 4 beats that decays over the quarter pattern.
        float burst = 1 - std::fmod(4 * t, 1.0f);
        const Vec3 eye_position = {eye.x, eye.y, eye.z};
        // Drawn last to blend over the tunnel and lettering. The squared burst takes the size
        // factor from 0.15 at the boundary to 0.0375 half-way.
        varnDrawParticles(&party_stars.stream[0][0], nullptr, nullptr, STAR_COUNT, &eye_position,
                          &target, tex_face, 0.1f, 0.15f * burst * burst, level * level * level,
                          PS_SORT | PS_DEPTH_BLUR, RF_ALPHA);
    }
}
