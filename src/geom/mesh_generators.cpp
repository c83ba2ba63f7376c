// Cube, grid and tube generators.
#include "geom/mesh_generators.h"

#include <cmath>
#include <cstdlib>

#include "core/vecmath.h"
#include "geom/mesh.h"

// Builds the vertex, texture coordinate and index arrays of a cube, a grid and a tube, sizing them
// up front from the counts and then filling them in place. The array routines return a struct of
// heap pointers, which the mesh wrappers pass through build to varnMeshBuild. Grid and tube index
// loops repeat the row-by-row numbering of the vertex loops, so the two must change together. A
// count of zero still allocates one element.
static MeshArrays allocate_arrays(int vertex_count, int face_count) {
    MeshArrays a;
    a.vertex_count = vertex_count;
    a.face_count = face_count;
    a.vertices = static_cast<float *>(malloc(sizeof(float) * 3 * (vertex_count > 0 ? vertex_count : 1)));
    a.texcoords = static_cast<float *>(malloc(sizeof(float) * 3 * (vertex_count > 0 ? vertex_count : 1)));
    a.faces = static_cast<int *>(malloc(sizeof(int) * 3 * (face_count > 0 ? face_count : 1)));
    return a;
}

static void set3f(float *p, float x, float y, float z) {
    p[0] = x;
    p[1] = y;
    p[2] = z;
}

static void set3i(int *p, int a, int b, int c) {
    p[0] = a;
    p[1] = b;
    p[2] = c;
}

// Corners of the six faces as signs of (x, y, z), and each face's two
// triangles as corner numbers 0..3, wound to face outwards.
static const signed char cube_corners[6][4][3] = {
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},        // top
    {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},    // bottom
    {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}},    // back
    {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},        // front
    {{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}},        // right
    {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},    // left
};
// The corner lists do not all turn the same way seen from outside, so top, back and right swap the
// order. For the top, corners 0, 2, 1 give edges (2, 0, 2) and (2, 0, 0), whose cross product (0,
// 4, 0) points up.
static const unsigned char cube_triangles[6][2][3] = {
    {{0, 2, 1}, {0, 3, 2}}, {{0, 1, 2}, {0, 2, 3}}, {{0, 2, 1}, {0, 3, 2}},
    {{0, 1, 2}, {0, 2, 3}}, {{0, 2, 1}, {0, 3, 2}}, {{0, 1, 2}, {0, 2, 3}},
};
static const float cube_texcoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

MeshArrays varnCubeArrays(float size) {
    MeshArrays a = allocate_arrays(24, 12);
    for (int face = 0; face < 6; face++) {
        for (int k = 0; k < 4; k++) {
            int v = face * 4 + k;
            const signed char *c = cube_corners[face][k];
            set3f(a.vertices + v * 3, c[0] * size, c[1] * size, c[2] * size);
            set3f(a.texcoords + v * 3, cube_texcoords[k][0], cube_texcoords[k][1], 0);
        }
        for (int t = 0; t < 2; t++) {
            const unsigned char *tri = cube_triangles[face][t];
            // Corner numbers are local to a face, so face * 4 is added: the last triangle, face 5
            // with t = 1, becomes 20, 22, 23.
            set3i(a.faces + (face * 2 + t) * 3, face * 4 + tri[0], face * 4 + tri[1], face * 4 + tri[2]);
        }
    }
    return a;
}

MeshArrays varnGridArrays(int nx, int nz, Vec3 cell) {
    MeshArrays a = allocate_arrays((nx + 1) * (nz + 1), 2 * nx * nz);
    // Centred for odd counts; even counts sit half a cell towards -x / -z.
    float x0 = nx / 2 + 0.5f;
    // The integer division comes first: 3 cells give 1.5 and rows from -1.5 to 1.5, while 4 cells
    // give 2.5 and rows from -2.5 to 1.5.
    float z0 = nz / 2 + 0.5f;
    for (int i = 0; i <= nz; i++)
        for (int j = 0; j <= nx; j++) {
            int v = j + (nx + 1) * i;
            set3f(a.vertices + v * 3, (j - x0) * cell.x, 0, (i - z0) * cell.z);
            set3f(a.texcoords + v * 3, static_cast<float>(j), static_cast<float>(i), 0);
        }
    int *tri = a.faces;
    for (int i = 0; i < nz; i++)
        for (int j = 0; j < nx; j++) {
            int e = j + (nx + 1) * i;
            int d = j + (nx + 1) * (i + 1);
            // Both triangles share the diagonal from e to d + 1 and face +y for positive cell
            // sizes. With nx = 2, the second cell of row 0 has e = 1 and d = 4, giving 1 4 5 and 1
            // 5 2.
            set3i(tri, e, d, d + 1);
            set3i(tri + 3, e, d + 1, e + 1);
            tri += 6;
        }
    return a;
}

// Both counts are used as divisors, so they must be at least 1. The angle starts at +z and turns
// towards +x: with 4 segments, column 1 sits at x = 1, z = 0.
MeshArrays varnTubeArrays(int segments, int rings) {
    MeshArrays a = allocate_arrays((segments + 1) * (rings + 1), 2 * segments * rings);
    for (int i = 0; i <= rings; i++)
        for (int j = 0; j <= segments; j++) {
            int v = j + (segments + 1) * i;
            double theta = j * 2 * VARN_PI / segments;
            set3f(a.vertices + v * 3, static_cast<float>(sin(theta)),
                  static_cast<float>(rings) / 2 - i, static_cast<float>(cos(theta)));
            set3f(a.texcoords + v * 3, static_cast<float>(j) / segments,
                  static_cast<float>(i) / rings, 0);
        }
    int *tri = a.faces;
    for (int i = 0; i < rings; i++)
        for (int j = 0; j < segments; j++) {
            int e = j + (segments + 1) * i;
            int d = e + segments + 1;
            set3i(tri, e, d, d + 1);
            set3i(tri + 3, e + 1, e, d + 1);
            tri += 6;
        }
    return a;
}

static Mesh *build(const MeshArrays &a, int flags) {
    return varnMeshBuild(a.faces, a.vertices, a.texcoords, nullptr, nullptr, a.vertex_count,
                         a.face_count, flags);
}

Mesh *varnMeshCube(float size, int flags) { return build(varnCubeArrays(size), flags); }

Mesh *varnMeshGrid(int nx, int nz, Vec3 cell, int flags) {
    return build(varnGridArrays(nx, nz, cell), flags);
}

Mesh *varnMeshTube(int segments, int rings, int flags) {
    return build(varnTubeArrays(segments, rings), flags);
}
