/*
 * Builds solids as indexed triangles: each piece adds its vertices first and then refers to them
 * by index, so its walls and caps share rim vertices and leave no gap. Outward winding comes about
 * in two ways: bars, boxes and caps test it against a given direction, while extrusions and
 * revolved solids rely on the direction in which the caller lists the outline. Flat ends that are
 * not plain quads are triangulated by fill_polygon. The passes over a finished mesh depend on
 * order: texture coordinates are computed from positions, so any fitting to a box has to come
 * first.
 */
#include "model_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

const double pi = 3.14159265358979323846;

// The hall spans about z = -1.2 .. 13.2; v runs over that height once.
const double hall_floor_z = -1.2;
// With the floor at -1.2, a height of 6 gives v = (6 + 1.2) / 14.4 = 0.5.
const double hall_height = 14.4;

// Any unit vector perpendicular to n.
Vec3d perpendicular(Vec3d n) {
    // The threshold keeps the cross product well away from zero: below 0.6 its length is over 0.8,
    // and otherwise y is at most 0.8, so crossing with the y axis leaves at least 0.6.
    Vec3d axis = std::fabs(n.x) < 0.6 ? Vec3d{1, 0, 0} : Vec3d{0, 1, 0};
    return vec_normalize(vec_cross(n, axis));
}

// The z axis passes through the triangle's inside (seen from above).
bool triangle_around_axis(const ModelMesh &mesh, const int *tri) {
    double side[3];
    for (int k = 0; k < 3; k++) {
        const Vec3d &a = mesh.vertices[tri[k]], &b = mesh.vertices[tri[(k + 1) % 3]];
        // Twice the signed area of the triangle formed by the origin and this edge, seen along z.
        // Equal signs on all three edges put the origin strictly inside; an axis that runs through
        // an edge or a corner gives a zero and counts as outside.
        side[k] = a.x * b.y - a.y * b.x;
    }
    return (side[0] > 0 && side[1] > 0 && side[2] > 0) || (side[0] < 0 && side[1] < 0 && side[2] < 0);
}

}  // namespace

Vec3d vec_add(Vec3d a, Vec3d b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3d vec_sub(Vec3d a, Vec3d b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3d vec_scale(Vec3d a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3d vec_cross(Vec3d a, Vec3d b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double vec_dot(Vec3d a, Vec3d b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The vector must not have zero length, since its length is the divisor.
Vec3d vec_normalize(Vec3d a) { return vec_scale(a, 1.0 / std::sqrt(vec_dot(a, a))); }

// Adds no texture coordinate, so a caller working on a mesh that already has them must push one
// itself to keep the two lists the same length.
int mesh_vertex(ModelMesh &mesh, Vec3d position) {
    mesh.vertices.push_back(position);
    return (int)mesh.vertices.size() - 1;
}

void mesh_triangle(ModelMesh &mesh, int a, int b, int c) {
    mesh.indices.push_back(a);
    mesh.indices.push_back(b);
    mesh.indices.push_back(c);
}

void mesh_quad_facing(ModelMesh &mesh, int a, int b, int c, int d, Vec3d outward) {
    const std::vector<Vec3d> &v = mesh.vertices;
    // The cross product of the diagonals is the quad's normal for the order a b c d. For the unit
    // square (0,0), (1,0), (1,1), (0,1) it is (0,0,2), facing +z.
    Vec3d n = vec_cross(vec_sub(v[c], v[a]), vec_sub(v[d], v[b]));
    // Swapping b and d reverses the ring but keeps the a-c diagonal. Only the sign of the dot
    // product matters, so outward need not be a unit vector or exactly perpendicular.
    if (vec_dot(n, outward) < 0) std::swap(b, d);
    mesh_triangle(mesh, a, b, c);
    mesh_triangle(mesh, a, c, d);
}

void mesh_cap(ModelMesh &mesh, const std::vector<int> &loop, Vec3d outward) {
    Vec3d n = vec_normalize(outward);
    // e1, e2 and n form a right-handed frame, so a loop that is counter-clockwise in (e1, e2) is
    // also counter-clockwise seen from the outward side.
    Vec3d e1 = perpendicular(n), e2 = vec_cross(n, e1);
    std::vector<int> order = loop;
    Loop2 flat;
    for (int i : order) flat.push_back({vec_dot(mesh.vertices[i], e1), vec_dot(mesh.vertices[i], e2)});
    // The loop may arrive in either direction. Both lists are reversed together because
    // fill_polygon returns positions in flat, which order then translates to mesh indices.
    if (loop_area2(flat) < 0) {
        std::reverse(order.begin(), order.end());
        std::reverse(flat.begin(), flat.end());
    }
    for (int i : fill_polygon(flat, {})) mesh.indices.push_back(order[i]);
}

void mesh_oriented_box(ModelMesh &mesh, Vec3d centre, Vec3d half_x, Vec3d half_y, Vec3d half_z) {
    int corner[8];
    for (int k = 0; k < 8; k++) {
        Vec3d p = centre;
        p = vec_add(p, vec_scale(half_x, (k & 1) ? 1 : -1));
        p = vec_add(p, vec_scale(half_y, (k & 2) ? 1 : -1));
        p = vec_add(p, vec_scale(half_z, (k & 4) ? 1 : -1));
        // Bits 0, 1 and 2 of k choose the plus end along x, y and z, so corner 5 lies at +x, -y,
        // +z.
        corner[k] = mesh_vertex(mesh, p);
    }
    // Each face: the axis bit it shares, and its four corners in ring order.
    const Vec3d axes[3] = {half_x, half_y, half_z};
    for (int axis = 0; axis < 3; axis++) {
        // u and w are the bits of the other two axes. For axis 1 on the high side, base is 2, u is
        // 4 and w is 1, which gives the ring 2, 6, 7, 3.
        int bit = 1 << axis, u = 1 << ((axis + 1) % 3), w = 1 << ((axis + 2) % 3);
        for (int high = 0; high < 2; high++) {
            int base = high ? bit : 0;
            mesh_quad_facing(mesh, corner[base], corner[base | u], corner[base | u | w], corner[base | w],
                             vec_scale(axes[axis], high ? 1 : -1));
        }
    }
}

void mesh_box(ModelMesh &mesh, Vec3d lo, Vec3d hi) {
    // A lo component above its hi still yields an outward-facing box, because the negative half
    // extent flips the corners and the face direction together.
    Vec3d c = vec_scale(vec_add(lo, hi), 0.5), h = vec_scale(vec_sub(hi, lo), 0.5);
    mesh_oriented_box(mesh, c, {h.x, 0, 0}, {0, h.y, 0}, {0, 0, h.z});
}

// Requires z0 below z1, the outer loop counter-clockwise and the holes clockwise; the walls are
// wound from that order without a check.
void mesh_extrude(ModelMesh &mesh, const Loop2 &outer, const std::vector<Loop2> &holes, double z0, double z1) {
    std::vector<const Loop2 *> loops = {&outer};
    for (const Loop2 &h : holes) loops.push_back(&h);
    std::vector<int> top, bottom;  // per outline point, in fill_polygon's order
    for (const Loop2 *loop : loops) {
        size_t first = top.size();
        for (const Point2 &p : *loop) {
            top.push_back(mesh_vertex(mesh, {p.x, p.y, z1}));
            bottom.push_back(mesh_vertex(mesh, {p.x, p.y, z0}));
        }
        // The filled region is on the left of each loop, so the outside of
        // the wall is on the right: bottom a, bottom b, top b, top a faces it.
        size_t n = loop->size();
        for (size_t i = 0; i < n; i++) {
            // The wrap stays within one loop. After an outer loop of 4 points, a hole of 3 has
            // first = 4, and its last wall joins points 6 and 4.
            size_t a = first + i, b = first + (i + 1) % n;
            mesh_triangle(mesh, bottom[a], bottom[b], top[b]);
            mesh_triangle(mesh, bottom[a], top[b], top[a]);
        }
    }
    std::vector<int> tris = fill_polygon(outer, holes);
    for (size_t t = 0; t < tris.size(); t += 3) {
        mesh_triangle(mesh, top[tris[t]], top[tris[t + 1]], top[tris[t + 2]]);
        // The bottom reuses the top's triangles with two corners exchanged, so that it faces down.
        mesh_triangle(mesh, bottom[tris[t]], bottom[tris[t + 2]], bottom[tris[t + 1]]);
    }
}

// The ends must differ, because their difference is normalized, and segments must be at least 1.
void mesh_bar(ModelMesh &mesh, Vec3d a, Vec3d b, double radius, int sides, int segments, double phase) {
    Vec3d d = vec_normalize(vec_sub(b, a));
    Vec3d e1 = perpendicular(d), e2 = vec_cross(d, e1);
    std::vector<std::vector<int>> rings(segments + 1);
    for (int s = 0; s <= segments; s++) {
        Vec3d c = vec_add(a, vec_scale(vec_sub(b, a), (double)s / segments));
        for (int k = 0; k < sides; k++) {
            double t = phase + 2 * pi * k / sides;
            Vec3d off = vec_add(vec_scale(e1, radius * std::cos(t)), vec_scale(e2, radius * std::sin(t)));
            rings[s].push_back(mesh_vertex(mesh, vec_add(c, off)));
        }
    }
    for (int s = 0; s < segments; s++) {
        // The axis point halfway along this segment. Subtracting it from the middle of the facet
        // leaves a purely radial vector, which serves as the outward direction.
        Vec3d c = vec_add(a, vec_scale(vec_sub(b, a), (s + 0.5) / segments));
        for (int k = 0; k < sides; k++) {
            int k1 = (k + 1) % sides;
            Vec3d mid = vec_scale(vec_add(mesh.vertices[rings[s][k]], mesh.vertices[rings[s + 1][k1]]), 0.5);
            mesh_quad_facing(mesh, rings[s][k], rings[s][k1], rings[s + 1][k1], rings[s + 1][k], vec_sub(mid, c));
        }
    }
    mesh_cap(mesh, rings[0], vec_scale(d, -1));
    mesh_cap(mesh, rings[segments], d);
}

void mesh_revolve(ModelMesh &mesh, const std::vector<Point2> &profile, bool closed, int segments) {
    const size_t n = profile.size();
    std::vector<std::vector<int>> rings(n);
    for (size_t i = 0; i < n; i++) {
        const Point2 &p = profile[i];
        if (p.x == 0) {
            if (closed) {
                std::fprintf(stderr, "generate_models: closed profile touches the axis\n");
                std::exit(1);
            }
            // The pole is one vertex repeated across the whole ring, so the band loop can index it
            // like any other ring. The test for r is exact: a tiny non-zero radius would produce a
            // full ring instead.
            rings[i].assign(segments, mesh_vertex(mesh, {0, 0, p.y}));
            continue;
        }
        for (int j = 0; j < segments; j++) {
            double a = 2 * pi * j / segments;
            rings[i].push_back(mesh_vertex(mesh, {p.x * std::cos(a), p.x * std::sin(a), p.y}));
        }
    }
    // A closed profile has one more band, from its last point back to its first.
    size_t bands = closed ? n : n - 1;
    for (size_t i = 0; i < bands; i++) {
        const std::vector<int> &lo = rings[i], &hi = rings[(i + 1) % n];
        for (int j = 0; j < segments; j++) {
            int j1 = (j + 1) % segments;
            // a b c d runs forward in angle along profile point i, then back
            // along point i + 1: outward for a counter-clockwise profile.
            int a = lo[j], b = lo[j1], c = hi[j1], d = hi[j];
            // Equal indices mark a pole, where the quad shrinks to a single triangle; the
            // degenerate half is dropped.
            if (a != b) mesh_triangle(mesh, a, b, c);
            if (c != d) mesh_triangle(mesh, a, c, d);
        }
    }
}

void mesh_bounds(const ModelMesh &mesh, Vec3d &lo, Vec3d &hi) {
    // Starting from a real vertex avoids sentinel values; an empty mesh makes at() throw.
    lo = hi = mesh.vertices.at(0);
    for (const Vec3d &v : mesh.vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
}

void mesh_fit_box(ModelMesh &mesh, Vec3d lo, Vec3d hi) {
    Vec3d clo, chi;
    mesh_bounds(mesh, clo, chi);
    // The mesh needs some extent along every axis, as each one is a divisor. Axes scale
    // independently: fitting x from 2..6 to 0..1 gives sx = 0.25 and moves 5 to 0.75.
    double sx = (hi.x - lo.x) / (chi.x - clo.x), sy = (hi.y - lo.y) / (chi.y - clo.y),
           sz = (hi.z - lo.z) / (chi.z - clo.z);
    for (Vec3d &v : mesh.vertices) {
        v.x = lo.x + (v.x - clo.x) * sx;
        v.y = lo.y + (v.y - clo.y) * sy;
        v.z = lo.z + (v.z - clo.z) * sz;
    }
    // Pinned exactly, so the written bounds do not depend on rounding above.
    for (Vec3d &v : mesh.vertices) {
        v.x = std::min(std::max(v.x, lo.x), hi.x);
        v.y = std::min(std::max(v.y, lo.y), hi.y);
        v.z = std::min(std::max(v.z, lo.z), hi.z);
    }
}

void mesh_cylinder_texcoords(ModelMesh &mesh) {
    mesh.texcoords.clear();
    for (const Vec3d &v : mesh.vertices)
        mesh.texcoords.push_back({std::atan2(v.y, v.x) / (2 * pi) + 0.5, (v.z - hall_floor_z) / hall_height, 0});
    // A triangle that keeps off the axis spans less than half a turn, so a
    // wider spread of u means it crosses the wrap. Vertices on the axis have
    // no angle and are left alone; a triangle around the axis cannot be
    // mapped without a tear anywhere and is left as it is.
    auto on_axis = [&](int i) { return std::hypot(mesh.vertices[i].x, mesh.vertices[i].y) < 1e-9; };
    // Triangles along the seam share one copy per vertex instead of each adding their own.
    std::map<int, int> wrapped;  // vertex -> its copy with u + 1
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        if (triangle_around_axis(mesh, &mesh.indices[t])) continue;
        double umin = HUGE_VAL, umax = -HUGE_VAL;
        for (int k = 0; k < 3; k++) {
            if (on_axis(mesh.indices[t + k])) continue;
            double u = mesh.texcoords[mesh.indices[t + k]].x;
            umin = std::min(umin, u);
            umax = std::max(umax, u);
        }
        // For u values 0.95, 0.98 and 0.03 the spread is 0.95, so the last becomes 1.03 and the
        // spread falls to 0.08. If all corners lie on the axis, the limits are still infinite, the
        // difference is negative infinity and the triangle is skipped.
        if (umax - umin <= 0.5) continue;
        for (int k = 0; k < 3; k++) {
            // The reference stays valid while copies are added, since only the vertex and texcoord
            // lists grow here.
            int &i = mesh.indices[t + k];
            if (on_axis(i) || mesh.texcoords[i].x >= 0.5) continue;
            auto found = wrapped.find(i);
            if (found == wrapped.end()) {
                int copy = mesh_vertex(mesh, mesh.vertices[i]);
                Vec3d uv = mesh.texcoords[i];
                mesh.texcoords.push_back({uv.x + 1, uv.y, 0});
                found = wrapped.emplace(i, copy).first;
            }
            i = found->second;
        }
    }
}

void mesh_append(ModelMesh &mesh, const ModelMesh &part) {
    // Must be read before the insert below: with 8 vertices already present, index 3 of the part
    // becomes 11.
    int base = (int)mesh.vertices.size();
    mesh.vertices.insert(mesh.vertices.end(), part.vertices.begin(), part.vertices.end());
    // Either both meshes carry texture coordinates or neither does; otherwise the list would no
    // longer match the vertices one to one.
    mesh.texcoords.insert(mesh.texcoords.end(), part.texcoords.begin(), part.texcoords.end());
    for (int i : part.indices) mesh.indices.push_back(base + i);
}
