// Where the lettering of the two text scenes stands a quarter and three
// quarters of the way through its beat (the beat word) or its four beats
// (the party line): approaching, rising, stretching and swinging the right
// way. Half-way, f and 1 - f agree; these two phases tell the directions apart.
//
// The lettering is drawn with stand-in meshes whose lists draw four points,
// the origin and the ends of the three unit axes; GL feedback reports where
// each draw's modelview matrix puts them. Under an identity modelview and an
// orthographic projection that maps eye space linearly, the points read back
// are the eye-space positions of every cube and of the slab.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/mesh.h"
#include "gfx/texture.h"
#include "platform/gl_api.h"
#include "show/assets.h"
#include "show/dot_font.h"
#include "show/scenes/beat_words.h"
#include "show/scenes/cube_lettering.h"
#include "show/scenes/party_name.h"
#include "support/gl_context.h"

namespace {

struct Vec {
    float x, y, z;
};

// One mesh draw as feedback saw it: where the origin and the unit axes went.
struct Placed {
    Vec origin, axis[3];
};

const float EYE_RANGE = 64;  // the orthographic box: -64..64 on every axis
const int VIEW = 512;

// Swaps the assets the lettering reads for stand-ins, and back.
struct LetteringMotion : testing::Test {
    Mesh marker = {};
    Texture plain = {0, 1, 1, 1, 1, 1, 0};
    Mesh *saved_cube = nullptr, *saved_quad = nullptr;
    Texture *saved_tex[4] = {};
    int saved_batching = 1;

    void SetUp() override {
        varnTestOpenContext();
        marker.list = glGenLists(1);
        glNewList(marker.list, GL_COMPILE);
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glVertex3f(1, 0, 0);
        glVertex3f(0, 1, 0);
        glVertex3f(0, 0, 1);
        glEnd();
        glEndList();
        saved_cube = mesh_cube, saved_quad = mesh_quad;
        mesh_cube = mesh_quad = &marker;
        Texture **used[4] = {&tex_raveon, &tex_ttest1, &tex_balls2, &tex_stars};
        for (int i = 0; i < 4; i++) saved_tex[i] = *used[i], *used[i] = &plain;
        saved_batching = cube_batching;
        cube_batching = 0;  // one list call per cube, so each cube is one marker
    }
    void TearDown() override {
        mesh_cube = saved_cube, mesh_quad = saved_quad;
        Texture **used[4] = {&tex_raveon, &tex_ttest1, &tex_balls2, &tex_stars};
        for (int i = 0; i < 4; i++) *used[i] = saved_tex[i];
        cube_batching = saved_batching;
        glDeleteLists(marker.list, 1);
    }

    // Every marker `draw` places, in drawing order, in eye space.
    template <typename Draw>
    std::vector<Placed> placements(Draw draw) {
        glViewport(0, 0, VIEW, VIEW);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-EYE_RANGE, EYE_RANGE, -EYE_RANGE, EYE_RANGE, -EYE_RANGE, EYE_RANGE);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        std::vector<GLfloat> buffer(1 << 20);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        GLint n = glRenderMode(GL_RENDER);
        EXPECT_GE(n, 0) << "feedback buffer overflow";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        std::vector<Vec> points;
        for (GLint i = 0; i < n;) {
            GLint token = static_cast<GLint>(buffer[i++]);
            EXPECT_EQ(token, GL_POINT_TOKEN) << "only the markers' points are drawn";
            if (token != GL_POINT_TOKEN) break;
            // Window to eye: the viewport and the box are both linear.
            float xw = buffer[i++], yw = buffer[i++], zw = buffer[i++];
            points.push_back({(2 * xw / VIEW - 1) * EYE_RANGE, (2 * yw / VIEW - 1) * EYE_RANGE,
                              (1 - 2 * zw) * EYE_RANGE});
        }
        EXPECT_EQ(points.size() % 4, 0u);
        std::vector<Placed> placed;
        for (size_t k = 0; k + 3 < points.size(); k += 4) {
            Placed p;
            p.origin = points[k];
            for (int a = 0; a < 3; a++)
                p.axis[a] = {points[k + 1 + a].x - p.origin.x, points[k + 1 + a].y - p.origin.y,
                             points[k + 1 + a].z - p.origin.z};
            placed.push_back(p);
        }
        return placed;
    }
};

void expect_at(const Vec &actual, const Vec &expected, const char *what) {
    const float tolerance = 2e-4f;
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << " z";
}

// The lit dots of a line in drawing order: character, column, row.
struct Dot {
    int i, c, r;
};
std::vector<Dot> dots_of(const char *line) {
    std::vector<Dot> dots;
    for (int i = 0; line[i]; i++)
        for (int r = 0; r < 8; r++)
            for (int c = 0; c < 4; c++)
                if (font_dot(font_glyph(line[i]), c, r)) dots.push_back({i, c, r});
    return dots;
}

// The beat word a quarter and three quarters into beat 7 ("NO GAMERS"): the
// scale 1.75 over (0.08, 0.08 + 0.04f, 0.08), the word 18 + 12 (1 - f) units
// away, turned about x; cubes 0.5 d = 0.25 on both phases.
struct WordPhase {
    float f;
    float distance;  // 18 + 12 (1 - f): coming nearer during the beat
    float y_scale;   // 0.08 + 0.04 f: stretching during the beat
};
const WordPhase WORD_PHASES[] = {
    {0.25f, 27, 0.09f},
    {0.75f, 21, 0.11f},
};

TEST_F(LetteringMotion, BeatWordComesNearerAndStretchesDuringTheBeat) {
    const int beat = 7;
    const char *word = beat_words[beat];
    ASSERT_STREQ(word, "NO GAMERS");
    const int n = static_cast<int>(std::strlen(word));
    const std::vector<Dot> dots = dots_of(word);
    for (const WordPhase &phase : WORD_PHASES) {
        SCOPED_TRACE(testing::Message() << "f = " << phase.f);
        const float t = (beat + phase.f) / 16;
        std::vector<Placed> placed = placements([&] { draw_beat_word(t); });
        ASSERT_EQ(placed.size(), dots.size() + 1) << "a cube per dot, then the slab";
        const float sx = 1.75f * 0.08f, sy = 1.75f * phase.y_scale, depth = -1.75f * 0.08f * phase.distance;
        for (size_t k = 0; k < dots.size(); k++) {
            const Dot &d = dots[k];
            SCOPED_TRACE(testing::Message() << "dot " << k);
            // Turned about x: row r - 4 goes to -(r - 4).
            expect_at(placed[k].origin, {sx * (d.c + 4 * d.i - 2 * n), -sy * (d.r - 4), depth}, "cube");
            expect_at(placed[k].axis[1], {0, -sy * 0.25f, 0}, "cube height");
        }
        // The slab: 1.5 units up, at the word's distance.
        expect_at(placed.back().origin, {0, sy * 1.5f, depth}, "slab");
    }
}

// glRotatef's matrix applied to v: angle in degrees about the axis (x, y, z).
Vec rotated(Vec v, float degrees, Vec axis) {
    float len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    Vec k = {axis.x / len, axis.y / len, axis.z / len};
    float a = degrees * 3.14159265358979f / 180, c = std::cos(a), s = std::sin(a);
    float dot = k.x * v.x + k.y * v.y + k.z * v.z;
    Vec cross = {k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
    return {v.x * c + cross.x * s + k.x * dot * (1 - c), v.y * c + cross.y * s + k.y * dot * (1 - c),
            v.z * c + cross.z * s + k.z * dot * (1 - c)};
}

// The party line at a quarter and three quarters of its four beats: scale
// (0.1s, s (0.05 + 0.04f), 0.1s), raised to 0.2f - 0.4, 12 + 6 (1 - f) units
// away, swung 20 - 50f degrees about (0.3, 1, 0). Line 3 is at half size.
struct PartyPhase {
    float t;
    const char *line;
    float s;
    float y_scale;   // 0.05 + 0.04 f
    float rise;      // 0.2 f - 0.4: rising
    float distance;  // 12 + 6 (1 - f): coming nearer
    float swing;     // 20 - 50 f degrees: from +20 towards -30
};
const PartyPhase PARTY_PHASES[] = {
    {0.0625f, "TARN", 1, 0.06f, -0.35f, 16.5f, 7.5f},
    {0.1875f, "TARN", 1, 0.08f, -0.25f, 13.5f, -17.5f},
    {12.0625f, "TARN", 1, 0.06f, -0.35f, 16.5f, 7.5f},   // the table again, and f from 4t
    {3.1875f, "MOTHWEILER", 0.5f, 0.08f, -0.25f, 13.5f, -17.5f},
};

TEST_F(LetteringMotion, PartyLineRisesComesNearerAndSwingsDuringItsFourBeats) {
    for (const PartyPhase &phase : PARTY_PHASES) {
        SCOPED_TRACE(testing::Message() << "t = " << phase.t << " (" << phase.line << ")");
        ASSERT_STREQ(party_lines[party_line_index(phase.t)], phase.line);
        const int n = static_cast<int>(std::strlen(phase.line));
        const std::vector<Dot> dots = dots_of(phase.line);
        std::vector<Placed> placed = placements([&] { draw_party_word(phase.t); });
        ASSERT_EQ(placed.size(), 3 * dots.size()) << "three cubes per dot";
        const Vec scale = {0.1f * phase.s, phase.s * phase.y_scale, 0.1f * phase.s};
        for (size_t k = 0; k < dots.size(); k++) {
            const Dot &d = dots[k];
            SCOPED_TRACE(testing::Message() << "dot " << k);
            // Turned about x, shifted to centre, swung, then moved out.
            Vec v = rotated({d.c + 4.0f * d.i - 2 * n, -(d.r - 4.0f), 0}, phase.swing, {0.3f, 1, 0});
            Vec expected = {scale.x * v.x, scale.y * (v.y + phase.rise), scale.z * (v.z - phase.distance)};
            for (int j = 0; j < 3; j++) expect_at(placed[3 * k + j].origin, expected, "cube centre");
        }
    }
}

}  // namespace
