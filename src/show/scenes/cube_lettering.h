// Cube lettering: the many small cubes of the dot-matrix text scenes.
//
// A text scene turns every lit dot of its string into one or more cubes,
// each given by a CubeTransform relative to the modelview matrix the scene
// has set up (the matrix a glPushMatrix / translate / scale / rotate sequence
// would leave). cube_lettering_draw draws them with mesh_cube in one of two
// ways, chosen by `cube_batching`:
// - 0: the straightforward path, one push, glMultMatrixf and
//   varnMeshDraw(mesh_cube, flags) per cube;
// - 1 (the default): the same picture with one draw call: every cube's
//   triangles, transformed on the CPU by the same matrices (positions by the
//   matrix, normals by its cofactor matrix, the cube's own texture
//   coordinates on both units), go to GL as one interleaved vertex array
//   under one varnPushState / varnSetRenderFlags(flags) / varnPopState.
// Both add mesh_cube's face and vertex counts to poly_count / vertex_count
// once per cube, and leave the modelview matrix as they found it. The vertex
// array comes from the temporary arena and is released before returning.
#pragma once

struct Mesh;

// A column-major 4 x 4 matrix, as GL stores it.
struct CubeTransform {
    float m[16];
};

// 1: one vertex array per call; 0: one display-list call per cube.
extern int cube_batching;

// The matrix routines mirror glLoadIdentity, glTranslatef, glScalef and
// glRotatef: each multiplies the matrix by the new transform on the right.
void cube_identity(CubeTransform *t);
void cube_translate(CubeTransform *t, float x, float y, float z);
void cube_scale(CubeTransform *t, float s);
// Rotation by angle_deg about the axis (x, y, z), normalised. A zero axis
// has no direction, and GL leaves that case undefined: here the matrix is
// left unchanged (the cube stays unrotated).
void cube_rotate(CubeTransform *t, float angle_deg, float x, float y, float z);

// Draws `count` copies of `cube` (mesh_cube in the scenes), copy i under the
// current modelview times transforms[i], with render flags `flags`.
void cube_lettering_draw(const Mesh *cube, const CubeTransform *transforms, int count, int flags);
