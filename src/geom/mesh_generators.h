// Parametric meshes: cube, flat grid and open tube.
//
// Each generator fills heap arrays (positions, texture coordinates with w = 0,
// counter-clockwise index triples) that are never freed, because the mesh
// keeps pointers to them, and hands them to varnMeshBuild with the caller's
// flags. The `*Arrays` routines fill the same arrays without building a mesh.
#pragma once

#include "core/vecmath.h"

struct Mesh;

struct MeshArrays {
    float *vertices;   // x y z per vertex
    float *texcoords;  // u v 0 per vertex
    int *faces;        // three indices per triangle
    int vertex_count;
    int face_count;
};

// Cube from -size to +size on every axis: 24 vertices (four per face, each
// face with its own corners and texture (0,0)..(1,1)) and 12 triangles.
MeshArrays varnCubeArrays(float size);
// nx x nz cells of cell.x by cell.z in the y = 0 plane; texture coordinates
// (j, i) repeat the texture once per cell. cell.y is not used.
MeshArrays varnGridArrays(int nx, int nz, Vec3 cell);
// Open cylinder of radius 1 around the y axis from y = rings/2 down to
// -rings/2; the seam column repeats the first one with u = 1. No caps.
MeshArrays varnTubeArrays(int segments, int rings);

Mesh *varnMeshCube(float size, int flags);
Mesh *varnMeshGrid(int nx, int nz, Vec3 cell, int flags);
Mesh *varnMeshTube(int segments, int rings, int flags);
