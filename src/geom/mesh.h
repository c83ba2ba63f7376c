// Meshes: solid 3D objects compiled once into a display list.
//
// `varnMeshBuild` takes plain arrays (positions, counter-clockwise index
// triples, optional texture coordinates and colours, three floats per vertex
// each), derives unit face normals and unit vertex normals (the plain sum of
// the adjacent face normals, normalised), optionally generates texture
// coordinates and colours from the vertex normals, and compiles the list:
// from vertex arrays for smooth meshes, as immediate-mode triangles for
// flat-shaded meshes and meshes that need the texture seam fix. Every build
// ends with one loading step, which draws and presents a loading-screen frame
// until loading_done is set.
//
// Invariants: a mesh keeps pointers to the caller's position, index,
// texture-coordinate and colour arrays, which must live as long as the mesh;
// the faces, normals and generated arrays belong to the mesh. Meshes are never
// changed or freed after the build. Of the flag word the builder keeps only
// RF_FLAT and the three MESH_* bits; the other bits (blend, texture) change
// nothing. Indices are not checked. Needs the current GL context.
#pragma once

#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "platform/gl_api.h"

enum {
    MESH_SEAM_FIX = 0x800000,       // immediate-mode list, texture seam fixed per triangle
    MESH_AUTO_COLOUR = 0x1000000,   // colours from the vertex normals when none are given
    MESH_AUTO_TEXCOORD = 0x2000000, // spherical texture coordinates when none are given
};
constexpr int mesh_flag_bits[] = {MESH_SEAM_FIX, MESH_AUTO_COLOUR, MESH_AUTO_TEXCOORD};
enum { MESH_ALL_FLAGS = varnFlagUnion(mesh_flag_bits) };
static_assert(varnFlagsDisjoint(mesh_flag_bits), "two mesh flags share a bit");
// The builder's word carries render, texture and mesh flags: no bit may mean two.
static_assert(varnFlagsDisjoint({RF_ALL_FLAGS, TEX_ALL_FLAGS, MESH_ALL_FLAGS}),
              "a mesh flag shares a bit with a render or texture flag");

struct MeshFace {
    int index[3];     // vertex indices in the caller's counter-clockwise order
    float normal[3];  // unit face normal
};

struct Mesh {
    GLuint list;
    int vertex_count;
    int face_count;
    MeshFace *faces;         // owned
    const float *vertices;   // caller's, x y z per vertex
    float *normals;          // owned, unit x y z per vertex
    const float *texcoords;  // caller's or owned (generated), u v w per vertex; or null
    const float *colours;    // caller's or owned (generated), r g b per vertex; or null
    const int *indices;      // caller's, three per triangle
};

// faces: int[face_count][3]; vertices, texcoords, colours: float[vertex_count][3].
// `neighbours` must be null: meshes carry no adjacency (fatal otherwise).
Mesh *varnMeshBuild(const int *faces, const float *vertices, const float *texcoords,
                    const void *neighbours, const float *colours, int vertex_count, int face_count,
                    int flags);

// Calls the mesh's list under the render flags, between varnPushState and
// varnPopState, and adds its faces and vertices to the frame's counters.
void varnMeshDraw(const Mesh *mesh, int flags);

// Compiles `list` as one glDrawElements of GL_TRIANGLES over client arrays;
// both texture units get the same coordinates. The array contents are copied
// into the list. GL state is restored afterwards.
void varnMeshCompileArrays(GLuint list, const float *vertices, const float *normals,
                           const float *texcoords, const float *colours, const int *indices,
                           int vertex_count, int face_count);

// New float[count][3] arrays generated from unit normals:
// (atan2(nx, nz) / 2pi + 0.5, ny / 2 + 0.5, 0) and (n / 2 + 0.5).
float *varnSphereTexCoords(const float *normals, int count);
float *varnNormalColours(const float *normals, int count);

// Moves a triangle's (u, v) corners across the wrap-around seam: when any
// edge jumps by more than 0.8 in u, every u below 0.2 gains 1.0; likewise v.
// uv holds u, v for the three corners.
void varnSeamFix(float uv[3][2]);
