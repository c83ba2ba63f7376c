// Cube, grid and tube: counts, extents, texture coordinates and winding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/vecmath.h"
#include "geom/geom_gl.h"
#include "geom/mesh.h"
#include "geom/mesh_generators.h"

namespace {

// Bounding box grown one vertex at a time. The bounds start inverted, far beyond the sizes tested
// here, so the first vertex replaces both; a mesh without vertices would keep lo above hi.
struct Extent {
    float lo[3] = {1e30f, 1e30f, 1e30f};
    float hi[3] = {-1e30f, -1e30f, -1e30f};
};

// Goes through every vertex, whether or not a face uses it.
Extent extent_of(const MeshArrays &a) {
    Extent e;
    for (int i = 0; i < a.vertex_count; i++)
        for (int k = 0; k < 3; k++) {
            e.lo[k] = fminf(e.lo[k], a.vertices[i * 3 + k]);
            e.hi[k] = fmaxf(e.hi[k], a.vertices[i * 3 + k]);
        }
    return e;
}

// Position of vertex i, read from floats 3i to 3i + 2 without a range check.
Vec3 at(const MeshArrays &a, int i) { return {a.vertices[i * 3], a.vertices[i * 3 + 1], a.vertices[i * 3 + 2]}; }

// Normal of triangle t and the centre of its corners.
void triangle(const MeshArrays &a, int t, Vec3 *normal, Vec3 *centre) {
    // The order of the three indices decides which way the normal points, so the callers'
    // direction checks are really checks of the winding.
    Vec3 p0 = at(a, a.faces[t * 3]), p1 = at(a, a.faces[t * 3 + 1]), p2 = at(a, a.faces[t * 3 + 2]);
    varnTriangleNormal(&p0, &p1, &p2, normal);
    varnVec3Set(centre, (p0.x + p1.x + p2.x) / 3, (p0.y + p1.y + p2.y) / 3, (p0.z + p1.z + p2.z) / 3);
}

// Checks all three corners of every triangle. An index equal to vertex_count already fails, since
// the last vertex is vertex_count - 1.
bool indices_in_range(const MeshArrays &a) {
    for (int k = 0; k < a.face_count * 3; k++)
        if (a.faces[k] < 0 || a.faces[k] >= a.vertex_count) return false;
    return true;
}

// Faces own their corners: 6 faces with 4 vertices each give 24, so every face can have the full
// texture square, and 2 triangles per face give 12.
TEST(MeshGenerators, CubeFacesSpanTheSizeAndFaceOutwards) {
    const float sizes[] = {1.0f, 2.0f, 0.25f};
    for (float s : sizes) {
        MeshArrays a = varnCubeArrays(s);
        ASSERT_EQ(a.vertex_count, 24);
        ASSERT_EQ(a.face_count, 12);
        EXPECT_TRUE(indices_in_range(a));
        // Each face's four corners share its axis value and span -s..s on the
        // two other axes.
        const int axis[6] = {1, 1, 2, 2, 0, 0};
        // Read together with axis, this gives the face order +y, -y, -z, +z, +x, -x. Reordering
        // the faces in the generator means changing both tables.
        const float sign[6] = {1, -1, -1, 1, 1, -1};
        for (int f = 0; f < 6; f++) {
            for (int k = 0; k < 4; k++) {
                // Face f owns vertices 4f to 4f + 3; for example corner 1 of face 2 is vertex 9,
                // at float offset 27.
                const float *v = a.vertices + (f * 4 + k) * 3;
                EXPECT_EQ(v[axis[f]], sign[f] * s) << "size " << s << ", face " << f;
                // Every coordinate of a cube corner is s or -s, so s is half the edge length: size
                // 2 gives an edge of 4.
                for (int o = 0; o < 3; o++) EXPECT_EQ(fabsf(v[o]), s) << "size " << s << ", face " << f;
                const float *t = a.texcoords + (f * 4 + k) * 3;
                const float expected_tex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                EXPECT_EQ(t[0], expected_tex[k][0]);
                EXPECT_EQ(t[1], expected_tex[k][1]);
                EXPECT_EQ(t[2], 0.0f);
            }
            for (int t = f * 2; t < f * 2 + 2; t++) {
                Vec3 n, c;
                triangle(a, t, &n, &c);
                // The cube is centred on the origin, so the centre of a triangle also serves as
                // the outward direction. A reversed winding makes the product negative.
                EXPECT_GT(varnVec3Dot(&n, &c), 0) << "size " << s << ", triangle " << t << " faces inwards";
                // Integer division turns a vertex into its face: vertices 12 to 15 give 3, and
                // only triangles 6 and 7 may use them.
                for (int k = 0; k < 3; k++)
                    EXPECT_EQ(a.faces[t * 3 + k] / 4, f) << "triangle " << t << " uses another face's corner";
            }
        }
        Extent e = extent_of(a);
        for (int k = 0; k < 3; k++) {
            // Exact comparison is possible because the coordinates are the size itself with a
            // sign, with no rounding in between.
            EXPECT_EQ(e.lo[k], -s);
            EXPECT_EQ(e.hi[k], s);
        }
    }
}

TEST(MeshGenerators, GridCountsExtentsAndCoordinates) {
    struct {
        const char *name;
        int nx, nz;
        Vec3 cell;
        float x_lo, x_hi, z_lo, z_hi;
    } cases[] = {
        {"one cell", 1, 1, {1, -1, 1}, -0.5f, 0.5f, -0.5f, 0.5f},
        {"16 x 16 of 10", 16, 16, {10, 10, 10}, -85, 75, -85, 75},
        {"odd counts are centred", 3, 5, {10, 0, 2}, -15, 15, -5, 5},
        {"even and odd", 4, 3, {1, 7, 1}, -2.5f, 1.5f, -1.5f, 1.5f},
    };
    // In all these cases the low edge is -(n / 2 + 0.5) cells with integer division. Three cells
    // start at -1.5 and are centred; 16 start at -8.5, which is -85 for cells of 10, and end at
    // 75, half a cell off centre.
    for (const auto &c : cases) {
        MeshArrays a = varnGridArrays(c.nx, c.nz, c.cell);
        ASSERT_EQ(a.vertex_count, (c.nx + 1) * (c.nz + 1)) << c.name;
        ASSERT_EQ(a.face_count, 2 * c.nx * c.nz) << c.name;
        EXPECT_TRUE(indices_in_range(a)) << c.name;
        Extent e = extent_of(a);
        EXPECT_FLOAT_EQ(e.lo[0], c.x_lo) << c.name;
        EXPECT_FLOAT_EQ(e.hi[0], c.x_hi) << c.name;
        // The grid is flat at height 0 even though most cases pass a cell with a y other than 0.
        EXPECT_EQ(e.lo[1], 0.0f) << c.name;
        EXPECT_EQ(e.hi[1], 0.0f) << c.name;
        EXPECT_FLOAT_EQ(e.lo[2], c.z_lo) << c.name;
        EXPECT_FLOAT_EQ(e.hi[2], c.z_hi) << c.name;
        // Vertex (j, i) at index j + (nx + 1) i with texture (j, i).
        for (int i = 0; i <= c.nz; i++)
            for (int j = 0; j <= c.nx; j++) {
                // With 4 cells along x a row has 5 vertices, so j = 2 in row i = 1 is vertex 7.
                int v = j + (c.nx + 1) * i;
                EXPECT_FLOAT_EQ(a.vertices[v * 3], c.x_lo + j * c.cell.x) << c.name;
                EXPECT_FLOAT_EQ(a.vertices[v * 3 + 2], c.z_lo + i * c.cell.z) << c.name;
                // Coordinates count cells instead of running from 0 to 1, so a repeating texture
                // shows once per cell.
                EXPECT_EQ(a.texcoords[v * 3], static_cast<float>(j)) << c.name;
                EXPECT_EQ(a.texcoords[v * 3 + 1], static_cast<float>(i)) << c.name;
                EXPECT_EQ(a.texcoords[v * 3 + 2], 0.0f) << c.name;
            }
        for (int t = 0; t < a.face_count; t++) {
            Vec3 n, centre;
            triangle(a, t, &n, &centre);
            // A y of 1 needs a unit normal pointing straight up; a clockwise triangle seen from
            // above would give -1.
            EXPECT_NEAR(n.y, 1.0f, 1e-6) << c.name << ": triangle " << t << " does not face up";
        }
    }
    // The first cell's two triangles, cell by cell, rows of i outermost.
    MeshArrays a = varnGridArrays(2, 2, {1, 1, 1});
    // Rows have 3 vertices here, so the first cell has corners 0, 1, 3 and 4. Its triangles share
    // the diagonal from 0 to 4, and the next cell repeats the pattern one vertex further on.
    const int expected[4][3] = {{0, 3, 4}, {0, 4, 1}, {1, 4, 5}, {1, 5, 2}};
    for (int t = 0; t < 4; t++)
        for (int k = 0; k < 3; k++) EXPECT_EQ(a.faces[t * 3 + k], expected[t][k]) << "triangle " << t;
}

TEST(MeshGenerators, GridIgnoresTheCellsY) {
    // The two grids differ only in the y of the cell, including its sign, so their positions must
    // match exactly.
    MeshArrays a = varnGridArrays(3, 2, {2, 10, 4});
    MeshArrays b = varnGridArrays(3, 2, {2, -3, 4});
    for (int k = 0; k < a.vertex_count * 3; k++) EXPECT_EQ(a.vertices[k], b.vertices[k]);
}

TEST(MeshGenerators, TubeCountsRadiusSeamAndWinding) {
    struct {
        int segments, rings;
    } cases[] = {{24, 8}, {3, 1}, {16, 5}};
    for (const auto &c : cases) {
        MeshArrays a = varnTubeArrays(c.segments, c.rings);
        ASSERT_EQ(a.vertex_count, (c.segments + 1) * (c.rings + 1));
        ASSERT_EQ(a.face_count, 2 * c.segments * c.rings);
        EXPECT_TRUE(indices_in_range(a));
        Extent e = extent_of(a);
        // The tube is centred on y = 0 with rings one unit high: 5 rings reach from 2.5 down to
        // -2.5, with row 0 at the top.
        EXPECT_FLOAT_EQ(e.hi[1], c.rings / 2.0f);
        EXPECT_FLOAT_EQ(e.lo[1], -c.rings / 2.0f);
        for (int i = 0; i <= c.rings; i++)
            for (int j = 0; j <= c.segments; j++) {
                int v = j + (c.segments + 1) * i;
                const float *p = a.vertices + v * 3;
                // The radius is 1 around the y axis. The tolerance allows for rounding in the
                // points on the circle.
                EXPECT_NEAR(p[0] * p[0] + p[2] * p[2], 1.0f, 1e-5);
                EXPECT_FLOAT_EQ(p[1], c.rings / 2.0f - i);
                EXPECT_FLOAT_EQ(a.texcoords[v * 3], static_cast<float>(j) / c.segments);
                EXPECT_FLOAT_EQ(a.texcoords[v * 3 + 1], static_cast<float>(i) / c.rings);
            }
        // The seam column repeats column 0 in position, with u = 1.
        for (int i = 0; i <= c.rings; i++) {
            // With 3 segments a row has 4 vertices, so row 1 starts at 4 and has its seam at 7.
            // Without the second column the last segment would run its u from 2/3 back to 0
            // instead of on to 1.
            int first = (c.segments + 1) * i, seam = first + c.segments;
            EXPECT_NEAR(a.vertices[seam * 3], a.vertices[first * 3], 1e-5);
            EXPECT_NEAR(a.vertices[seam * 3 + 2], a.vertices[first * 3 + 2], 1e-5);
            EXPECT_EQ(a.texcoords[seam * 3], 1.0f);
        }
        for (int t = 0; t < a.face_count; t++) {
            Vec3 n, centre;
            triangle(a, t, &n, &centre);
            // Dropping y leaves the direction from the axis to the triangle, so a positive product
            // with the normal means that the outside is the front.
            Vec3 radial = {centre.x, 0, centre.z};
            EXPECT_GT(varnVec3Dot(&n, &radial), 0) << c.segments << " x " << c.rings << ": triangle " << t;
            EXPECT_NEAR(n.y, 0, 1e-5);
        }
    }
}

using MeshGeneratorsGL = GeomGL;

TEST_F(MeshGeneratorsGL, GeneratorsBuildMeshesWithTheCallersFlags) {
    struct {
        const char *name;
        Mesh *mesh;
        int vertices, faces;
    } cases[] = {
        {"cube", varnMeshCube(1.0f, 0), 24, 12},
        {"grid", varnMeshGrid(16, 16, {10, 10, 10}, MESH_SEAM_FIX), 289, 512},
        {"tube", varnMeshTube(24, 8, RF_FLAT), 225, 384},
    };
    // The meshes were already built while the table was initialised, which needs the GL context
    // the fixture opens. The counts follow the generators' formulas: the grid has 17 * 17 = 289
    // vertices and 2 * 16 * 16 = 512 faces, the tube 25 * 9 = 225 and 2 * 24 * 8 = 384.
    for (const auto &c : cases) {
        EXPECT_EQ(c.mesh->vertex_count, c.vertices) << c.name;
        EXPECT_EQ(c.mesh->face_count, c.faces) << c.name;
        EXPECT_NE(c.mesh->texcoords, nullptr) << c.name;
        EXPECT_EQ(c.mesh->colours, nullptr) << c.name;
        EXPECT_TRUE(glIsList(c.mesh->list)) << c.name;
        int triangles = 0;
        std::vector<FbPolygon> polys = capture_feedback([&] {
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            // The box must hold the largest mesh, the grid from -85 to 75. GL clips before
            // feedback, and a clipped triangle can come back with more corners or not at all.
            glOrtho(-100, 100, -100, 100, -100, 100);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glDisable(GL_CULL_FACE);
            glCallList(c.mesh->list);
        });
        // The comparison adds 1 for a polygon with three corners and 0 for any other.
        for (const FbPolygon &p : polys) triangles += p.size() == 3;
        EXPECT_EQ(triangles, c.faces) << c.name;
    }
}

}  // namespace
