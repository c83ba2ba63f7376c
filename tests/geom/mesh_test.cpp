// Mesh building: normals, generated coordinates and colours, the seam fix,
// the two list paths, foreign flag bits, drawing and the counters.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/geom_gl.h"
#include "geom/mesh.h"
#include "core/fatal.h"
#include "gfx/loading_screen.h"

namespace {

// The x and z parts of the roof's face normals once (1, 0, 1) has been brought to length 1.
const float R = 0.70710678f;  // 1 / sqrt(2)

// A roof: two triangles of very different areas meeting along the y axis,
// the small one facing (-1, 0, 1), the large one (1, 0, 1). Vertex normals of
// the ridge are (0, 0, 1) only when the face normals are summed unweighted.
struct Roof {
    // Vertices 0 and 1 are the ends of the ridge, 2 belongs to the small face and 3 to the large
    // one, whose area is three times as big.
    std::vector<float> vertices = {0, -1, 0, 0, 1, 0, -1, 0, -1, 3, 0, -3, 5, 5, 5};  // v4: unused
    // The faces walk the shared ridge in opposite directions, 0 to 1 and then 1 to 0, which keeps
    // their windings consistent and both normals on the +z side.
    std::vector<int> faces = {0, 1, 2, 1, 0, 3};
    // The third component is 0.7 at every vertex in use, so a test can tell whether a list passes
    // it on or leaves it at 0.
    std::vector<float> texcoords = {0.1f, 0.2f, 0.7f, 0.3f, 0.4f, 0.7f,
                                    0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.7f, 0, 0, 0};
    // The mesh keeps pointers into these vectors, so the Roof must stay alive and its vectors must
    // not be resized while the mesh's arrays are read. The colours, if given, need three floats
    // for each of the five vertices.
    Mesh *build(int flags, bool with_texcoords = false, const float *colours = nullptr) {
        return varnMeshBuild(faces.data(), vertices.data(), with_texcoords ? texcoords.data() : nullptr,
                             nullptr, colours, 5, 2, flags);
    }
};

void expect_vec(const float *got, float x, float y, float z, const char *what) {
    EXPECT_NEAR(got[0], x, 1e-5) << what;
    EXPECT_NEAR(got[1], y, 1e-5) << what;
    EXPECT_NEAR(got[2], z, 1e-5) << what;
}

// Orthographic view of the box -10..10 on a 640 x 480 viewport, no culling.
void plain_view() {
    // The identity matrices make feedback report texture coordinates as they were submitted. The
    // function ends with the modelview matrix current and lighting off, so anything that needs
    // light must switch it on afterwards.
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, -10, 10);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
}

// Light 0 straight from +z, white, nothing ambient: a vertex's lit grey is n.z.
void light_from_front() {
    const float dir[4] = {0, 0, 1, 0}, white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // GL transforms a light position by the modelview matrix in force at this call, so plain_view
    // has to come first to make it the identity. The fourth component 0 makes this a direction,
    // not a point.
    glLightfv(GL_LIGHT0, GL_POSITION, dir);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
}

// Replays the compiled list directly, so neither the render flags nor the counters of varnMeshDraw
// come into play.
std::vector<FbPolygon> draw_list(const Mesh *mesh) {
    return capture_feedback([&] { glCallList(mesh->list); });
}

using MeshBuild = GeomGL;

TEST_F(MeshBuild, FaceNormalsAndUnweightedVertexNormals) {
    Roof roof;
    Mesh *mesh = roof.build(0);
    ASSERT_EQ(mesh->face_count, 2);
    ASSERT_EQ(mesh->vertex_count, 5);
    // Positions and indices are kept by address, while the faces and their normals are built from
    // them.
    EXPECT_EQ(mesh->vertices, roof.vertices.data());
    EXPECT_EQ(mesh->indices, roof.faces.data());
    const int expected_faces[2][3] = {{0, 1, 2}, {1, 0, 3}};
    for (int f = 0; f < 2; f++)
        for (int k = 0; k < 3; k++) EXPECT_EQ(mesh->faces[f].index[k], expected_faces[f][k]);
    expect_vec(mesh->faces[0].normal, -R, 0, R, "small face");
    expect_vec(mesh->faces[1].normal, R, 0, R, "large face");
    // The face normals (-R, 0, R) and (R, 0, R) add up to (0, 0, 2R), which normalises to (0, 0,
    // 1). Weighted by area, 1 to 3, the result would lean to about (0.45, 0, 0.89).
    expect_vec(mesh->normals + 0, 0, 0, 1, "ridge vertex 0");
    expect_vec(mesh->normals + 3, 0, 0, 1, "ridge vertex 1");
    expect_vec(mesh->normals + 6, -R, 0, R, "vertex 2");
    expect_vec(mesh->normals + 9, R, 0, R, "vertex 3");
    // No face adds to this vertex, so its sum has length 0; the result must stay zero and not turn
    // into NaN through a division by that length.
    expect_vec(mesh->normals + 12, 0, 0, 0, "vertex no face uses");
}

TEST_F(MeshBuild, GeneratedTexCoordsAndColoursFromNormals) {
    struct {
        float n[3];
        float tex[3];
        float colour[3];
    } cases[] = {
        {{0, 0, 1}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 1.0f}},
        {{0, 1, 0}, {0.5f, 1.0f, 0}, {0.5f, 1.0f, 0.5f}},
        {{1, 0, 0}, {0.75f, 0.5f, 0}, {1.0f, 0.5f, 0.5f}},
        {{-1, 0, 0}, {0.25f, 0.5f, 0}, {0.0f, 0.5f, 0.5f}},
        {{0, -1, 0}, {0.5f, 0.0f, 0}, {0.5f, 0.0f, 0.5f}},
        {{0, 0, -1}, {1.0f, 0.5f, 0}, {0.5f, 0.5f, 0.0f}},  // atan2(0, -1) = +pi
    };
    // The expected u is 0.5 + atan2(x, z) / 2pi: normal (1, 0, 0) gives a quarter turn and 0.75.
    // The v rises with y from 0 to 1, and each colour component is n / 2 + 0.5, so -1 becomes 0.
    for (const auto &c : cases) {
        float *tex = varnSphereTexCoords(c.n, 1);
        float *col = varnNormalColours(c.n, 1);
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(tex[k], c.tex[k], 1e-6) << "normal " << c.n[0] << "," << c.n[1] << "," << c.n[2];
            EXPECT_NEAR(col[k], c.colour[k], 1e-6) << "normal " << c.n[0] << "," << c.n[1] << "," << c.n[2];
        }
        // Both functions return a new array that belongs to the caller and is released with free.
        free(tex);
        free(col);
    }
}

TEST_F(MeshBuild, AutoFlagsGenerateOnlyWhatIsMissing) {
    Roof roof;
    std::vector<float> colours(15, 0.25f);
    struct {
        const char *name;
        int flags;
        bool texcoords_given, colours_given;
        bool expect_texcoords, expect_colours;
    } cases[] = {
        {"no flags", 0, false, false, false, false},
        {"auto texcoords", MESH_AUTO_TEXCOORD, false, false, true, false},
        {"auto colours", MESH_AUTO_COLOUR, false, false, false, true},
        {"both", MESH_AUTO_TEXCOORD | MESH_AUTO_COLOUR, false, false, true, true},
        {"both, arrays given", MESH_AUTO_TEXCOORD | MESH_AUTO_COLOUR, true, true, true, true},
    };
    for (const auto &c : cases) {
        // In the last case the flags ask for generation although both arrays are passed in; the
        // checks below expect the caller's own pointers back, so a given array wins.
        Mesh *mesh = roof.build(c.flags, c.texcoords_given, c.colours_given ? colours.data() : nullptr);
        EXPECT_EQ(mesh->texcoords != nullptr, c.expect_texcoords) << c.name;
        EXPECT_EQ(mesh->colours != nullptr, c.expect_colours) << c.name;
        if (c.texcoords_given) {
            EXPECT_EQ(mesh->texcoords, roof.texcoords.data()) << c.name;
        }
        if (c.colours_given) {
            EXPECT_EQ(mesh->colours, colours.data()) << c.name;
        }
        // Vertex 0 lies on the ridge, so its values follow from the vertex normal. This only works
        // if the normals are finished before coordinates and colours are generated.
        if (mesh->texcoords && !c.texcoords_given)  // ridge normal (0, 0, 1)
            expect_vec(mesh->texcoords, 0.5f, 0.5f, 0.0f, c.name);
        if (mesh->colours && !c.colours_given) expect_vec(mesh->colours, 0.5f, 0.5f, 1.0f, c.name);
    }
}

TEST(SeamFix, ShiftsSmallCoordinatesOfTrianglesThatWrap) {
    struct {
        const char *name;
        float in[3][2];
        float out[3][2];
    } cases[] = {
        {"u wraps", {{0.95f, 0.5f}, {0.05f, 0.5f}, {0.10f, 0.5f}}, {{0.95f, 0.5f}, {1.05f, 0.5f}, {1.10f, 0.5f}}},
        {"no jump over 0.8", {{0.1f, 0.3f}, {0.5f, 0.3f}, {0.85f, 0.3f}}, {{0.1f, 0.3f}, {0.5f, 0.3f}, {0.85f, 0.3f}}},
        {"exactly 0.2 stays", {{0.2f, 0.5f}, {0.95f, 0.5f}, {0.05f, 0.5f}}, {{0.2f, 0.5f}, {0.95f, 0.5f}, {1.05f, 0.5f}}},
        {"v wraps", {{0.3f, 0.9f}, {0.3f, 0.02f}, {0.4f, 0.5f}}, {{0.3f, 0.9f}, {0.3f, 1.02f}, {0.4f, 0.5f}}},
        {"both wrap", {{0.9f, 0.95f}, {0.05f, 0.1f}, {0.5f, 0.5f}}, {{0.9f, 0.95f}, {1.05f, 1.1f}, {0.5f, 0.5f}}},
        {"v wrap leaves u alone", {{0.1f, 0.9f}, {0.15f, 0.05f}, {0.12f, 0.5f}}, {{0.1f, 0.9f}, {0.15f, 1.05f}, {0.12f, 0.5f}}},
    };
    // Each axis is handled by itself: when its values lie more than 0.8 apart, those below 0.2
    // move up by 1. For 0.95, 0.05, 0.10 the spread is 0.9, giving 0.95, 1.05, 1.10; for 0.1, 0.5,
    // 0.85 it is 0.75 and nothing moves.
    for (const auto &c : cases) {
        float uv[3][2];
        // varnSeamFix works in place, so it gets a copy and the table keeps the input.
        for (int k = 0; k < 3; k++) uv[k][0] = c.in[k][0], uv[k][1] = c.in[k][1];
        varnSeamFix(uv);
        for (int k = 0; k < 3; k++) {
            EXPECT_FLOAT_EQ(uv[k][0], c.out[k][0]) << c.name << ", corner " << k;
            EXPECT_FLOAT_EQ(uv[k][1], c.out[k][1]) << c.name << ", corner " << k;
        }
    }
}

TEST_F(MeshBuild, SeamFixReachesTheListButNotTheStoredArray) {
    std::vector<float> vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<int> faces = {0, 1, 2};
    std::vector<float> texcoords = {0.95f, 0.5f, 0, 0.05f, 0.5f, 0, 0.10f, 0.5f, 0};
    struct {
        const char *name;
        int flags;
        float u[3];
    } cases[] = {
        {"seam fix", MESH_SEAM_FIX, {0.95f, 1.05f, 1.10f}},
        {"flat without seam fix", RF_FLAT, {0.95f, 0.05f, 0.10f}},
        {"flat with seam fix", RF_FLAT | MESH_SEAM_FIX, {0.95f, 1.05f, 1.10f}},
    };
    // RF_FLAT alone also sends its triangles one by one but must leave u untouched, which shows
    // that the shift comes from MESH_SEAM_FIX and not from the path taken.
    for (const auto &c : cases) {
        Mesh *mesh = varnMeshBuild(faces.data(), vertices.data(), texcoords.data(), nullptr, nullptr, 3, 1, c.flags);
        plain_view();
        std::vector<FbPolygon> polys = draw_list(mesh);
        ASSERT_EQ(polys.size(), 1u) << c.name;
        ASSERT_EQ(polys[0].size(), 3u) << c.name;
        for (int k = 0; k < 3; k++) EXPECT_NEAR(polys[0][k].tex[0], c.u[k], 1e-6) << c.name << ", corner " << k;
        // Unit 1 received the same coordinates: its current value is the last corner's.
        glActiveTextureARB(GL_TEXTURE1_ARB);
        float current[4];
        // Feedback holds coordinates of unit 0 only, so unit 1 is read from the current state,
        // which applies to the active unit.
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, current);
        // Unit 0 must be active again before the next round, because plain_view resets the texture
        // matrix of whichever unit is active.
        glActiveTextureARB(GL_TEXTURE0_ARB);
        EXPECT_NEAR(current[0], c.u[2], 1e-6) << c.name << ": unit 1";
        EXPECT_NEAR(current[1], 0.5f, 1e-6) << c.name << ": unit 1";
    }
    // The shift belongs to one triangle. Written back into the array, it would also reach other
    // triangles that share the vertex.
    EXPECT_EQ(texcoords[3], 0.05f);
    EXPECT_EQ(texcoords[6], 0.10f);
}

// Smooth meshes go through vertex arrays (all three texture components reach
// GL, per-vertex normals light each corner); flat ones and seam-fixed ones
// through immediate-mode triangles (u and v only; flat: one normal per face).
TEST_F(MeshBuild, FlatAndSmoothListPaths) {
    Roof roof;
    struct {
        const char *name;
        int flags;
        float r;            // third texture component reaching GL
        float grey[2][3];   // lit grey of the corners, n.z
    } cases[] = {
        {"smooth: vertex arrays", 0, 0.7f, {{1, 1, R}, {1, 1, R}}},
        {"flat: immediate, face normals", RF_FLAT, 0.0f, {{R, R, R}, {R, R, R}}},
        {"seam fix: immediate, vertex normals", MESH_SEAM_FIX, 0.0f, {{1, 1, R}, {1, 1, R}}},
    };
    // The grey rows follow the index order, 0, 1, 2 and then 1, 0, 3. With vertex normals the two
    // ridge corners are fully lit at 1 and the outer corner gets R; with face normals all corners
    // get R.
    for (const auto &c : cases) {
        Mesh *mesh = roof.build(c.flags, true);
        plain_view();
        // Has to follow plain_view, which switches lighting off and sets the modelview matrix the
        // light direction depends on.
        light_from_front();
        std::vector<FbPolygon> polys = draw_list(mesh);
        glDisable(GL_LIGHTING);
        ASSERT_EQ(polys.size(), 2u) << c.name;
        for (int f = 0; f < 2; f++) {
            ASSERT_EQ(polys[f].size(), 3u) << c.name;
            for (int k = 0; k < 3; k++) {
                EXPECT_NEAR(polys[f][k].rgba[0], c.grey[f][k], 1e-3) << c.name << ", face " << f << ", corner " << k;
                EXPECT_NEAR(polys[f][k].tex[2], c.r, 1e-6) << c.name << ", face " << f << ", corner " << k;
            }
        }
    }
}

TEST_F(MeshBuild, VertexArrayPathCapturesTheArraysAndRestoresClientState) {
    Roof roof;
    std::vector<float> colours = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0};
    Mesh *mesh = roof.build(0, true, colours.data());
    // Client arrays are global GL state. One left enabled after a build would make later array
    // draws read through its pointer.
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0_ARB);

    plain_view();
    std::vector<FbPolygon> before = draw_list(mesh);
    // Changes the source arrays after the build. GL copies vertex array data while it compiles a
    // list, so the second replay must still show x = 0 and red = 1 for vertex 0.
    roof.vertices[0] = 9;
    colours[0] = 0;
    std::vector<FbPolygon> after = draw_list(mesh);
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0][0].x, before[0][0].x);
    EXPECT_EQ(after[0][0].rgba[0], 1.0f);  // the colour of vertex 0 as built
    EXPECT_EQ(after[0][0].rgba[1], 0.0f);
}

TEST_F(MeshBuild, ForeignFlagBitsChangeNothing) {
    Roof roof;
    const int bases[] = {0, RF_FLAT, MESH_SEAM_FIX, MESH_AUTO_TEXCOORD | MESH_AUTO_COLOUR,
                         RF_FLAT | MESH_AUTO_TEXCOORD};
    // These are bits for drawing and for textures, plus a group that includes the sign bit and so
    // makes the flags negative. A build that compared the whole value, or tested it for being
    // positive, would fail here.
    const int foreign[] = {RF_ADD | RF_NO_CULL | RF_NO_DEPTH, RF_ALPHA | RF_RT_VIEWPORT | RF_STENCIL_INVERT,
                           TEX_CLAMP | TEX_SPHERE_MAP | TEX_NO_MIPMAP | TEX_INVERT, static_cast<int>(0x80000000u) | 0x4000000 | 0x400000};
    for (int base : bases) {
        plain_view();
        light_from_front();
        // The reference is built from the base flags alone, under the same view and light, so
        // every difference comes from the extra bits.
        std::vector<FbPolygon> expected = draw_list(roof.build(base));
        for (int extra : foreign) {
            Mesh *mesh = roof.build(base | extra);
            std::vector<FbPolygon> got = draw_list(mesh);
            ASSERT_EQ(got.size(), expected.size()) << std::hex << base << " | " << extra;
            for (size_t f = 0; f < got.size(); f++)
                for (size_t k = 0; k < got[f].size(); k++) {
                    const FbVertex &a = got[f][k], &b = expected[f][k];
                    // Exact equality is intended: equal input on the same path gives the same
                    // numbers, with no tolerance needed.
                    EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.rgba[0] == b.rgba[0] &&
                                a.rgba[2] == b.rgba[2] && a.tex[0] == b.tex[0] && a.tex[1] == b.tex[1] &&
                                a.tex[2] == b.tex[2])
                        << std::hex << base << " | " << extra << ", face " << f << ", corner " << k;
                }
        }
        glDisable(GL_LIGHTING);
    }
}

TEST_F(MeshBuild, EveryBuildIsOneLoadingStep) {
    Roof roof;
    // The fixture sets loading_done to 1 to keep loading frames out of the tests, so it is cleared
    // here to let builds advance the progress. Two builds add 0.2, which is 0.1 each whatever the
    // flags.
    loading_done = 0;
    float before = loading_progress;
    roof.build(0);
    roof.build(RF_FLAT);
    EXPECT_NEAR(loading_progress - before, 0.2f, 1e-5);
    loading_done = 1;
}

TEST(MeshBuildDeathTest, NeighboursAreRefused) {
    Roof roof;
    int adjacency[6] = {0};
    // EXPECT_EXIT runs the build in a child process, so the fatal exit does not end the test run.
    // The text is matched against what the child writes to stderr, and any change to the message
    // must be made here too.
    EXPECT_EXIT(varnMeshBuild(roof.faces.data(), roof.vertices.data(), nullptr, adjacency, nullptr, 5, 2, 0),
                ::testing::ExitedWithCode(VARN_EXIT_FATAL), "remove neighbours, you're not using shadows you idiot!");
}

using MeshDraw = GeomGL;

TEST_F(MeshDraw, CountsFacesAndVerticesOnEveryCall) {
    Roof roof;
    Mesh *mesh = roof.build(0);
    // Starting from values other than 0 shows that drawing adds to the counters and does not set
    // them: 7 becomes 11 and 3 becomes 13. Vertex 4 counts as well, although no face uses it.
    poly_count = 7;
    vertex_count = 3;
    plain_view();
    varnMeshDraw(mesh, 0);
    varnMeshDraw(mesh, RF_ADD);
    EXPECT_EQ(poly_count, 7 + 2 * 2);
    EXPECT_EQ(vertex_count, 3 + 2 * 5);
}

TEST_F(MeshDraw, AppliesTheRenderFlagsAndRestoresTheState) {
    // A square facing the viewer over the whole view, grey 0.25.
    std::vector<float> vertices = {-10, -10, 0, 10, -10, 0, 10, 10, 0, -10, 10, 0};
    std::vector<int> faces = {0, 1, 2, 0, 2, 3};
    // Without colours of its own the mesh takes the current GL colour, which is how the grey set
    // below reaches the pixels.
    Mesh *mesh = varnMeshBuild(faces.data(), vertices.data(), nullptr, nullptr, nullptr, 4, 2, 0);
    struct {
        const char *name;
        int flags;
        int draws;
        float expected;
    } cases[] = {
        {"replace", RF_NO_DEPTH, 2, 0.25f},
        {"add", RF_ADD | RF_NO_DEPTH, 2, 0.5f},
        {"back faces culled", RF_CULL_FRONT | RF_NO_DEPTH, 1, 0.0f},
    };
    // Both draws lie at the same depth, so RF_NO_DEPTH keeps a depth test from rejecting the
    // second. Replacing then leaves 0.25, adding gives 0.25 + 0.25 = 0.5, and the culled square
    // leaves the clear colour 0.
    for (const auto &c : cases) {
        plain_view();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(0.25f, 0.25f, 0.25f);
        for (int k = 0; k < c.draws; k++) varnMeshDraw(mesh, c.flags);
        unsigned char pixel[4];
        glReadPixels(320, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // The read-back has 8 bits per channel: 0.25 is 63.75 and is stored as a whole number, and
        // adding doubles the rounding, hence the tolerance of 2.
        EXPECT_NEAR(pixel[0], c.expected * 255, 2) << c.name;
        // Each draw must undo the state its flags switched on, or the next mesh would be blended
        // or culled by accident.
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << c.name;
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << c.name;
    }
}

}  // namespace
