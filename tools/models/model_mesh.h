// The model generator's working mesh and the solid pieces it is built from.
//
// A ModelMesh is a list of positions, optional (u, v, w) texture coordinates
// and counter-clockwise triangles. Every piece added here is a closed solid
// whose triangles face outwards (counter-clockwise seen from outside), so a
// model made of pieces renders correctly with back-face culling. Positions
// are kept in double precision and rounded to float only when written out.
#pragma once

#include <vector>

#include "polygon_fill.h"

struct Vec3d {
    double x, y, z;
};

struct ModelMesh {
    std::vector<Vec3d> vertices;
    std::vector<Vec3d> texcoords;  // empty, or one per vertex
    std::vector<int> indices;      // three per triangle
};

Vec3d vec_add(Vec3d a, Vec3d b);
Vec3d vec_sub(Vec3d a, Vec3d b);
Vec3d vec_scale(Vec3d a, double s);
Vec3d vec_cross(Vec3d a, Vec3d b);
double vec_dot(Vec3d a, Vec3d b);
Vec3d vec_normalize(Vec3d a);

int mesh_vertex(ModelMesh &mesh, Vec3d position);
void mesh_triangle(ModelMesh &mesh, int a, int b, int c);
// Two triangles a b c and a c d, wound so that they face `outward`.
void mesh_quad_facing(ModelMesh &mesh, int a, int b, int c, int d, Vec3d outward);
// A flat polygon through the listed vertices, facing `outward`.
void mesh_cap(ModelMesh &mesh, const std::vector<int> &loop, Vec3d outward);

// Box with half-extent vectors along its three (perpendicular) edges.
void mesh_oriented_box(ModelMesh &mesh, Vec3d centre, Vec3d half_x, Vec3d half_y, Vec3d half_z);
void mesh_box(ModelMesh &mesh, Vec3d lo, Vec3d hi);
// Straight prism over a flat outline (with holes) from z0 up to z1.
void mesh_extrude(ModelMesh &mesh, const Loop2 &outer, const std::vector<Loop2> &holes, double z0, double z1);
// Capped round bar from a to b (sides around, segments along), the first
// side starting at angle `phase` around the bar.
void mesh_bar(ModelMesh &mesh, Vec3d a, Vec3d b, double radius, int sides, int segments, double phase);
// Solid of revolution about the z axis. The profile lists (r, z) points,
// counter-clockwise in the r-z half plane (outline of the solid's cut). When
// `closed` is false it must start and end on the axis (r = 0): those points
// become single pole vertices. `segments` around, starting at angle 0.
void mesh_revolve(ModelMesh &mesh, const std::vector<Point2> &profile, bool closed, int segments);

void mesh_bounds(const ModelMesh &mesh, Vec3d &lo, Vec3d &hi);
// Scales and moves the mesh along each axis so that its bounds become lo..hi.
void mesh_fit_box(ModelMesh &mesh, Vec3d lo, Vec3d hi);
// Texture coordinates wrapped around the z axis: u is the angle (0 and 1 on
// the negative x axis), v follows the height over the hall's span. Triangles
// that straddle the wrap get copies of their vertices with u beyond 1, so no
// triangle smears the whole map across itself.
void mesh_cylinder_texcoords(ModelMesh &mesh);
// Appends all of `part` to `mesh`.
void mesh_append(ModelMesh &mesh, const ModelMesh &part);
