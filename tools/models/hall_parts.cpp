#include "hall_parts.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

const HallBox hall_part_boxes[11] = {
    {{-4.58, 4.61, -1.08}, {4.31, 10.02, 0.37}},       // stage
    {{-11.61, 8.47, -1.17}, {2.29, 14.89, 1.89}},      // stairways
    {{-14.24, -11.74, 4.86}, {14.10, 12.83, 7.90}},    // slab on posts
    {{-14.99, -14.99, 7.83}, {14.99, 14.99, 13.00}},   // roof
    {{-7.90, -15.71, 1.11}, {15.95, -4.01, 4.61}},     // gallery
    {{-4.02, 6.71, 0.20}, {2.41, 9.44, 4.25}},         // screen panel
    {{-17.58, -17.38, -1.13}, {17.38, 17.38, 5.18}},   // floor
    {{-17.89, -17.89, -1.01}, {17.89, 17.89, 7.87}},   // ribs
    {{-15.71, -16.86, 2.62}, {15.71, 16.86, 6.96}},    // band arcs
    {{-17.42, -17.42, 1.17}, {17.42, 17.42, 7.88}},    // outer wall
    {{-10.03, 5.31, 4.72}, {4.97, 12.88, 4.89}},       // rows of blocks
};

const HallBox hall_satellite_box = {{-15.85, -14.63, -0.88}, {15.93, 15.86, 4.10}};

namespace {

const double pi = 3.14159265358979323846;

double radians(double degrees) { return degrees * pi / 180; }

Vec3d polar(double r, double angle, double z) { return {r * std::cos(angle), r * std::sin(angle), z}; }

Vec3d flat_dir(double angle) { return {std::cos(angle), std::sin(angle), 0}; }

// Ring sector around c between radii r0 < r1 and angles a0 < a1.
Loop2 sector_outline(Point2 c, double r0, double r1, double a0, double a1, int pieces) {
    Loop2 loop;
    for (int k = 0; k <= pieces; k++) {
        double a = a0 + (a1 - a0) * k / pieces;
        loop.push_back({c.x + r1 * std::cos(a), c.y + r1 * std::sin(a)});
    }
    for (int k = pieces; k >= 0; k--) {
        double a = a0 + (a1 - a0) * k / pieces;
        loop.push_back({c.x + r0 * std::cos(a), c.y + r0 * std::sin(a)});
    }
    return loop;
}

void mesh_upright_bar(ModelMesh &m, double x, double y, double z0, double z1, double radius, int sides,
                      int segments) {
    mesh_bar(m, {x, y, z0}, {x, y, z1}, radius, sides, segments, 0);
}

// Flat slab centred on (c.x, c.y) along the horizontal direction `along`,
// with an nu x nv grid of cells on its top and bottom faces.
void mesh_grid_slab(ModelMesh &m, Point2 c, double along, double half_u, double half_v, int nu, int nv, double z0,
                    double z1) {
    Vec3d u = flat_dir(along), v = flat_dir(along + pi / 2);
    std::vector<int> top((nu + 1) * (nv + 1)), bottom(top.size());
    auto at = [&](int i, int j) { return i + (nu + 1) * j; };
    for (int j = 0; j <= nv; j++)
        for (int i = 0; i <= nu; i++) {
            double su = -half_u + 2 * half_u * i / nu, sv = -half_v + 2 * half_v * j / nv;
            Vec3d p = vec_add(vec_add(Vec3d{c.x, c.y, 0}, vec_scale(u, su)), vec_scale(v, sv));
            top[at(i, j)] = mesh_vertex(m, {p.x, p.y, z1});
            bottom[at(i, j)] = mesh_vertex(m, {p.x, p.y, z0});
        }
    for (int j = 0; j < nv; j++)
        for (int i = 0; i < nu; i++) {
            mesh_quad_facing(m, top[at(i, j)], top[at(i + 1, j)], top[at(i + 1, j + 1)], top[at(i, j + 1)], {0, 0, 1});
            mesh_quad_facing(m, bottom[at(i, j)], bottom[at(i + 1, j)], bottom[at(i + 1, j + 1)],
                             bottom[at(i, j + 1)], {0, 0, -1});
        }
    for (int i = 0; i < nu; i++) {
        mesh_quad_facing(m, bottom[at(i, 0)], bottom[at(i + 1, 0)], top[at(i + 1, 0)], top[at(i, 0)],
                         vec_scale(v, -1));
        mesh_quad_facing(m, bottom[at(i, nv)], bottom[at(i + 1, nv)], top[at(i + 1, nv)], top[at(i, nv)], v);
    }
    for (int j = 0; j < nv; j++) {
        mesh_quad_facing(m, bottom[at(0, j)], bottom[at(0, j + 1)], top[at(0, j + 1)], top[at(0, j)],
                         vec_scale(u, -1));
        mesh_quad_facing(m, bottom[at(nu, j)], bottom[at(nu, j + 1)], top[at(nu, j + 1)], top[at(nu, j)], u);
    }
}

// Part 1: a low stage whose front bows out towards the hall centre, two
// curved steps in front of it and two short posts at its front corners.
ModelMesh build_stage() {
    ModelMesh m;
    const Point2 c = {-0.135, 13.5};  // centre of the front curve, behind the stage
    const double front_r = 7.6, left = -4.58, right = 4.31, back = 10.02, side_y = 7.335;
    Loop2 deck = {{left, back}, {left, side_y}};
    double a0 = std::atan2(side_y - c.y, left - c.x), a1 = std::atan2(side_y - c.y, right - c.x);
    for (int k = 1; k < 12; k++) {
        double a = a0 + (a1 - a0) * k / 12;
        deck.push_back({c.x + front_r * std::cos(a), c.y + front_r * std::sin(a)});
    }
    deck.push_back({right, side_y});
    deck.push_back({right, back});
    mesh_extrude(m, deck, {}, -1.08, 0.2);
    const double s0 = radians(-115), s1 = radians(-65);
    mesh_extrude(m, sector_outline(c, 7.5, 8.3, s0, s1, 7), {}, -1.08, -0.32);
    mesh_extrude(m, sector_outline(c, 8.2, 8.89, s0, s1, 7), {}, -1.08, -0.7);
    mesh_upright_bar(m, -4.0, 7.9, -1.08, 0.37, 0.28, 8, 1);
    mesh_upright_bar(m, 3.73, 7.9, -1.08, 0.37, 0.28, 8, 1);
    return m;
}

// One straight flight of steps from `foot` (centre of its lowest front edge)
// in direction `heading`, a landing at the top and a railing on each side.
void mesh_stairway(ModelMesh &m, Point2 foot, double heading, double width, double run, double landing) {
    const int steps = 8;
    const double z0 = -1.17, ztop = 0.99, rail = 0.9;
    const double step_len = run / steps, rise = (ztop - z0) / steps;
    Vec3d d = flat_dir(heading), s = flat_dir(heading + pi / 2), up = {0, 0, 1};
    Vec3d base = {foot.x, foot.y, 0};
    auto along = [&](double t, double side, double z) {
        return vec_add(vec_add(base, vec_scale(d, t)), vec_add(vec_scale(s, side), {0, 0, z}));
    };
    for (int k = 0; k < steps; k++) {
        double h = (k + 1) * rise;
        mesh_oriented_box(m, along((k + 0.5) * step_len, 0, z0 + h / 2), vec_scale(d, step_len / 2),
                          vec_scale(s, width / 2), vec_scale(up, h / 2));
    }
    double h = ztop - z0;
    mesh_oriented_box(m, along(run + landing / 2, 0, z0 + h / 2), vec_scale(d, landing / 2), vec_scale(s, width / 2),
                      vec_scale(up, h / 2));
    // Railing: posts standing on the treads up to a straight sloping rail.
    const double t_first = 0.3, t_last = run + landing - 0.2;
    auto tread = [&](double t) { return t >= run ? ztop : z0 + std::ceil(t / step_len) * rise; };
    auto rail_z = [&](double t) {
        double z_first = tread(t_first) + rail, z_last = ztop + rail;
        return z_first + (z_last - z_first) * (t - t_first) / (t_last - t_first);
    };
    const double post_t[4] = {t_first, run / 3, 2 * run / 3, t_last};
    for (double side : {-1.0, 1.0}) {
        double off = side * (width / 2 - 0.08);
        for (double t : post_t) {
            double zb = tread(t), zt = rail_z(t);
            mesh_oriented_box(m, along(t, off, (zb + zt) / 2), vec_scale(d, 0.05), vec_scale(s, 0.05),
                              vec_scale(up, (zt - zb) / 2));
        }
        Vec3d p0 = along(t_first, off, rail_z(t_first)), p1 = along(t_last, off, rail_z(t_last));
        Vec3d half = vec_scale(vec_sub(p1, p0), 0.5);
        Vec3d across = vec_scale(s, 0.05);
        Vec3d over = vec_scale(vec_normalize(vec_cross(half, across)), 0.05);
        mesh_oriented_box(m, vec_add(vec_add(p0, half), vec_scale(over, 0.5)), half, across, over);
    }
}

// Part 2: two stairways climbing outwards towards the wall.
ModelMesh build_stairways() {
    ModelMesh m;
    mesh_stairway(m, {-7.9, 9.0}, radians(122), 2.0, 3.8, 1.0);
    mesh_stairway(m, {0.9, 9.0}, radians(85), 1.9, 4.3, 1.2);
    return m;
}

// Part 3: a rectangular slab hanging under the roof, turned 30 degrees, on
// four thin posts that reach down to the light rows.
ModelMesh build_slab() {
    ModelMesh m;
    const Point2 c = {-0.07, 0.545};
    const double turn = radians(30), half_l = 12.255, half_w = 7.115;
    mesh_grid_slab(m, c, turn, half_l, half_w, 10, 6, 7.5, 7.9);
    Vec3d u = flat_dir(turn), v = flat_dir(turn + pi / 2);
    for (double su : {-0.7, 0.7})
        for (double sv : {-0.6, 0.6}) {
            Vec3d p = vec_add(vec_add(Vec3d{c.x, c.y, 0}, vec_scale(u, su * half_l)), vec_scale(v, sv * half_w));
            mesh_oriented_box(m, {p.x, p.y, (4.86 + 7.5) / 2}, vec_scale(u, 0.08), vec_scale(v, 0.08),
                              {0, 0, (7.5 - 4.86) / 2});
        }
    return m;
}

// Part 4: the roof, a shallow cone rising to a drum and a domed lantern in
// the middle, with sixteen ridges running down the cone.
ModelMesh build_roof() {
    ModelMesh m;
    const double rim = 14.99, drum = 4.2, z_rim = 8.25, z_drum = 9.0;
    auto cone_z = [&](double r) { return z_rim + (z_drum - z_rim) * (rim - r) / (rim - drum); };
    std::vector<Point2> profile = {{0, 7.83},      {rim, 7.83},   {rim, z_rim}, {11.4, cone_z(11.4)},
                                   {7.8, cone_z(7.8)}, {drum, z_drum}, {drum, 10.6}, {3.0, 12.2},
                                   {1.3, 12.9},    {0, 13.0}};
    mesh_revolve(m, profile, false, 48);
    const double r0 = 4.4, r1 = 14.4;
    double slope = (cone_z(r1) - cone_z(r0)) / (r1 - r0);
    Vec3d slope_dir = vec_normalize({1, 0, slope});
    Vec3d normal = vec_normalize({-slope, 0, 1});
    double half_len = (r1 - r0) / 2 * std::sqrt(1 + slope * slope);
    for (int k = 0; k < 16; k++) {
        double a = 2 * pi * (k + 0.5) / 16, ca = std::cos(a), sa = std::sin(a);
        auto turn = [&](Vec3d p) { return Vec3d{p.x * ca - p.y * sa, p.x * sa + p.y * ca, p.z}; };
        double rm = (r0 + r1) / 2;
        Vec3d centre = vec_add(Vec3d{rm, 0, cone_z(rm)}, vec_scale(normal, 0.15));
        mesh_oriented_box(m, turn(centre), turn(vec_scale(slope_dir, half_len)), turn({0, 0.18, 0}),
                          turn(vec_scale(normal, 0.25)));
    }
    return m;
}

// Part 5: a long straight gallery across the south side: a deck on eight
// round columns, a rail on the hall side and one along the back, each on
// its balusters.
ModelMesh build_gallery() {
    ModelMesh m;
    const Point2 c = {4.025, -9.86};
    const double heading = radians(19.4), half_l = 11.94, half_w = 2.0;
    const double deck0 = 2.9, deck1 = 3.3, rail_z = 4.51;
    mesh_grid_slab(m, c, heading, half_l, half_w, 12, 1, deck0, deck1);
    Vec3d u = flat_dir(heading), v = flat_dir(heading + pi / 2);
    auto at = [&](double su, double sv, double z) {
        Vec3d p = vec_add(vec_add(Vec3d{c.x, c.y, 0}, vec_scale(u, su)), vec_scale(v, sv));
        return Vec3d{p.x, p.y, z};
    };
    for (double su : {-9.0, -3.0, 3.0, 9.0})
        for (double sv : {-1.3, 1.3}) {
            Vec3d p = at(su, sv, 0);
            mesh_upright_bar(m, p.x, p.y, 1.11, deck0, 0.22, 8, 1);
        }
    for (double sv : {half_w - 0.15, -(half_w - 0.15)})
        mesh_bar(m, at(-half_l + 0.1, sv, rail_z), at(half_l - 0.1, sv, rail_z), 0.1, 6, 20, 0);
    // Balusters: every 2 units on the hall side, every 4 along the back.
    for (int k = 0; k <= 10; k++) {
        Vec3d p = at(-10.0 + 2.0 * k, half_w - 0.15, (deck1 + 4.45) / 2);
        mesh_oriented_box(m, p, vec_scale(u, 0.04), vec_scale(v, 0.04), {0, 0, (4.45 - deck1) / 2});
    }
    for (int k = 0; k < 6; k++) {
        Vec3d p = at(-10.0 + 4.0 * k, -(half_w - 0.15), (deck1 + 4.45) / 2);
        mesh_oriented_box(m, p, vec_scale(u, 0.04), vec_scale(v, 0.04), {0, 0, (4.45 - deck1) / 2});
    }
    return m;
}

// Part 6: the upright screen panel on the stage, turned to face the hall
// centre. One picture covers each broad face: u runs along the panel (left
// to right seen from the hall), v from the bottom edge to the top edge.
ModelMesh build_screen() {
    ModelMesh m;
    const double heading = radians(21.9), half_l = 3.22, half_t = 0.06;
    const Vec3d c = {-0.805, 8.075, 2.225};
    mesh_oriented_box(m, c, vec_scale(flat_dir(heading), half_l), vec_scale(flat_dir(heading + pi / 2), half_t),
                      {0, 0, 2.025});
    const HallBox &box = hall_part_boxes[5];
    mesh_fit_box(m, box.lo, box.hi);
    Vec3d lo, hi;
    mesh_bounds(m, lo, hi);
    Vec3d along = flat_dir(heading);
    double smin = HUGE_VAL, smax = -HUGE_VAL;
    for (const Vec3d &p : m.vertices) {
        double s = vec_dot(p, along);
        smin = std::fmin(smin, s);
        smax = std::fmax(smax, s);
    }
    for (const Vec3d &p : m.vertices) {
        // Corners at the panel's left end (seen from the hall) get u = 0,
        // those at its right end u = 1.
        double u = vec_dot(p, along) - smin < (smax - smin) / 2 ? 0.0 : 1.0;
        m.texcoords.push_back({u, (p.z - lo.z) / (hi.z - lo.z), 0});
    }
    return m;
}

// Part 7: the floor disc with a raised dance floor, a curved bar, four
// light towers, a ring of floor lights and the entrance threshold.
ModelMesh build_floor() {
    ModelMesh m;
    const double rim = 17.38, z0 = -1.13, z1 = -0.93;
    mesh_revolve(m, {{0, z0}, {rim, z0}, {rim, z1}, {12, z1}, {6, z1}, {0, z1}}, false, 64);
    mesh_revolve(m, {{0, z1}, {6, z1}, {6, -0.85}, {0, -0.85}}, false, 32);
    mesh_box(m, {-17.58, -1.6, z0}, {-16.2, 1.6, -0.85});
    mesh_extrude(m, sector_outline({0, 0}, 12.6, 13.6, radians(200), radians(250), 16), {}, z1, 0.25);
    const Point2 towers[4] = {{-6.3, 7.6}, {6.0, 7.6}, {-13.4, 1.5}, {13.4, 1.5}};
    for (const Point2 &t : towers) mesh_upright_bar(m, t.x, t.y, z1, 5.18, 0.45, 8, 3);
    for (int k = 0; k < 12; k++) {
        double a = radians(15 + 30 * k);
        Vec3d p = polar(15.6, a, 0);
        mesh_oriented_box(m, {p.x, p.y, z1 + 0.17}, vec_scale(flat_dir(a), 0.2), vec_scale(flat_dir(a + pi / 2), 0.2),
                          {0, 0, 0.2});
    }
    return m;
}

// Part 8: sixteen ribs that rise from the floor inside the wall, bend out
// over the wall's foot and stand up outside it, tied by a band near the top.
// A rib's cut is a diamond whose inner and outer corners lie in the rib's
// own radial plane, so those corners sit at exact radii.
ModelMesh build_ribs(std::vector<Vec3d> &glow) {
    ModelMesh m;
    struct Station {
        double r_in, r_out, z;
    };
    const Station stations[5] = {
        {14.62, 15.25, -1.01}, {16.0, 16.75, 0.05}, {17.5, 17.89, 1.48}, {17.5, 17.89, 4.7}, {17.45, 17.89, 7.87},
    };
    const double half_w = 0.22;
    std::vector<int> glow_index[3];
    for (int k = 0; k < 16; k++) {
        double a = 2 * pi * k / 16;
        Vec3d radial = flat_dir(a), tangent = flat_dir(a + pi / 2);
        int ring[5][4];
        for (int s = 0; s < 5; s++) {
            const Station &st = stations[s];
            double r_mid = (st.r_in + st.r_out) / 2;
            ring[s][0] = mesh_vertex(m, polar(st.r_in, a, st.z));
            ring[s][1] = mesh_vertex(m, vec_add(vec_scale(radial, r_mid), vec_add(vec_scale(tangent, half_w), {0, 0, st.z})));
            ring[s][2] = mesh_vertex(m, polar(st.r_out, a, st.z));
            ring[s][3] = mesh_vertex(m, vec_add(vec_scale(radial, r_mid), vec_add(vec_scale(tangent, -half_w), {0, 0, st.z})));
        }
        for (int s = 0; s < 4; s++) {
            Vec3d axis = vec_scale(vec_add(polar((stations[s].r_in + stations[s].r_out) / 2, a, stations[s].z),
                                           polar((stations[s + 1].r_in + stations[s + 1].r_out) / 2, a, stations[s + 1].z)),
                                   0.5);
            for (int e = 0; e < 4; e++) {
                int e1 = (e + 1) % 4;
                Vec3d mid = vec_scale(vec_add(m.vertices[ring[s][e]], m.vertices[ring[s + 1][e1]]), 0.5);
                mesh_quad_facing(m, ring[s][e], ring[s][e1], ring[s + 1][e1], ring[s + 1][e], vec_sub(mid, axis));
            }
        }
        mesh_cap(m, {ring[0][0], ring[0][1], ring[0][2], ring[0][3]}, {0, 0, -1});
        mesh_cap(m, {ring[4][0], ring[4][1], ring[4][2], ring[4][3]}, {0, 0, 1});
        glow_index[0].push_back(ring[0][0]);
        glow_index[1].push_back(ring[2][0]);
        glow_index[2].push_back(ring[4][2]);
    }
    mesh_revolve(m, {{17.45, 6.2}, {17.8, 6.2}, {17.8, 6.8}, {17.45, 6.8}}, true, 40);
    glow.clear();
    for (const std::vector<int> &set : glow_index)
        for (int i : set) glow.push_back(m.vertices[i]);
    return m;
}

// Part 9: two opposite arcs of a thin upright band (a single sheet, drawn
// from both sides), centred on the +y and -y axes.
ModelMesh build_band_arcs() {
    ModelMesh m;
    const double r = 16.86, z0 = 2.62, z1 = 6.96, reach = std::asin(15.71 / r);
    const int pieces = 10;
    for (double centre : {pi / 2, -pi / 2}) {
        int prev_lo = -1, prev_hi = -1;
        for (int k = 0; k <= pieces; k++) {
            double a = centre - reach + 2 * reach * k / pieces;
            int lo = mesh_vertex(m, polar(r, a, z0)), hi = mesh_vertex(m, polar(r, a, z1));
            if (k > 0) mesh_quad_facing(m, prev_lo, lo, hi, prev_hi, flat_dir(a - reach / pieces));
            prev_lo = lo;
            prev_hi = hi;
        }
    }
    return m;
}

// Part 10: the outer wall, a thick ring raised above the floor with an
// opening in every other of its 32 bays.
ModelMesh build_wall() {
    ModelMesh m;
    const int bays = 32;
    const double r_out = 17.42, r_in = 17.02;
    const double level[4] = {1.17, 2.7, 5.5, 7.88};
    int outer[bays][4], inner[bays][4];
    for (int j = 0; j < bays; j++) {
        double a = 2 * pi * j / bays;
        for (int l = 0; l < 4; l++) {
            outer[j][l] = mesh_vertex(m, polar(r_out, a, level[l]));
            inner[j][l] = mesh_vertex(m, polar(r_in, a, level[l]));
        }
    }
    for (int j = 0; j < bays; j++) {
        int k = (j + 1) % bays;
        double mid = 2 * pi * (j + 0.5) / bays;
        Vec3d out = flat_dir(mid), in = vec_scale(out, -1);
        bool opening = j % 2 == 1;
        for (int l = 0; l < 3; l++) {
            if (opening && l == 1) continue;
            mesh_quad_facing(m, outer[j][l], outer[k][l], outer[k][l + 1], outer[j][l + 1], out);
            mesh_quad_facing(m, inner[j][l], inner[k][l], inner[k][l + 1], inner[j][l + 1], in);
        }
        mesh_quad_facing(m, outer[j][3], outer[k][3], inner[k][3], inner[j][3], {0, 0, 1});
        mesh_quad_facing(m, outer[j][0], outer[k][0], inner[k][0], inner[j][0], {0, 0, -1});
        if (!opening) continue;
        mesh_quad_facing(m, outer[j][1], outer[k][1], inner[k][1], inner[j][1], {0, 0, 1});   // sill
        mesh_quad_facing(m, outer[j][2], outer[k][2], inner[k][2], inner[j][2], {0, 0, -1});  // lintel
        double aj = 2 * pi * j / bays, ak = 2 * pi * k / bays;
        mesh_quad_facing(m, outer[j][1], inner[j][1], inner[j][2], outer[j][2], flat_dir(aj + pi / 2));
        mesh_quad_facing(m, outer[k][1], inner[k][1], inner[k][2], outer[k][2], flat_dir(ak - pi / 2));
    }
    return m;
}

// Part 11: two straight rows of fifteen small light blocks, hanging level
// with the foot of the slab's posts.
ModelMesh build_block_rows() {
    ModelMesh m;
    const Point2 rows[2][2] = {{{-9.8, 12.66}, {4.74, 9.4}}, {{-9.8, 9.0}, {4.74, 5.53}}};
    for (const auto &row : rows) {
        double heading = std::atan2(row[1].y - row[0].y, row[1].x - row[0].x);
        for (int k = 0; k < 15; k++) {
            double t = k / 14.0;
            Vec3d p = {row[0].x + (row[1].x - row[0].x) * t, row[0].y + (row[1].y - row[0].y) * t, 4.805};
            mesh_oriented_box(m, p, vec_scale(flat_dir(heading), 0.21), vec_scale(flat_dir(heading + pi / 2), 0.15),
                              {0, 0, 0.085});
        }
    }
    return m;
}

// Satellite spots: a fixed pseudo-random scatter over the hall's disc,
// stretched so that the set fills its box edge to edge.
std::vector<Vec3d> build_satellites() {
    uint32_t state = 20050327u;
    auto next = [&]() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    };
    std::vector<Vec3d> spots;
    while (spots.size() < 251) {
        double x = -16 + 32 * next(), y = -16 + 32 * next(), z = next();
        if (x * x + y * y > 16.0 * 16.0) continue;
        spots.push_back({x, y, z});
    }
    ModelMesh cloud;
    cloud.vertices = spots;
    mesh_fit_box(cloud, hall_satellite_box.lo, hall_satellite_box.hi);
    return cloud.vertices;
}

void fit_part(ModelMesh &m, int part) {
    const HallBox &box = hall_part_boxes[part - 1];
    Vec3d lo, hi;
    mesh_bounds(m, lo, hi);
    // The parts are designed to their boxes; the fit only absorbs small
    // differences. A large stretch means a design error.
    double stretch[3] = {(box.hi.x - box.lo.x) / (hi.x - lo.x), (box.hi.y - box.lo.y) / (hi.y - lo.y),
                         (box.hi.z - box.lo.z) / (hi.z - lo.z)};
    for (double s : stretch)
        if (s < 0.85 || s > 1.15) {
            std::fprintf(stderr, "generate_models: part %d needs a stretch of %.3f to fit its box\n", part, s);
            std::exit(1);
        }
    mesh_fit_box(m, box.lo, box.hi);
}

}  // namespace

Hall build_hall() {
    Hall hall;
    ModelMesh *p = hall.parts;
    p[0] = build_stage();
    p[1] = build_stairways();
    p[2] = build_slab();
    p[3] = build_roof();
    p[4] = build_gallery();
    p[5] = build_screen();
    p[6] = build_floor();
    p[7] = build_ribs(hall.glow);
    p[8] = build_band_arcs();
    p[9] = build_wall();
    p[10] = build_block_rows();
    // Parts built on exact radii (roof, ribs, band arcs, wall) already fill
    // their boxes; the screen panel fits itself before its own mapping.
    for (int part : {1, 2, 3, 5, 7, 11}) fit_part(p[part - 1], part);
    for (int i = 0; i < 11; i++)
        if (i != 5) mesh_cylinder_texcoords(p[i]);
    hall.satellites = build_satellites();
    return hall;
}
