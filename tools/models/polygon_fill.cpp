#include "polygon_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const double pi = 3.14159265358979323846;

[[noreturn]] void fill_failed(const char *what) {
    std::fprintf(stderr, "generate_models: %s\n", what);
    std::exit(1);
}

// Twice the signed area of triangle o, a, b.
double cross3(Point2 o, Point2 a, Point2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool same_point(Point2 a, Point2 b) {
    return a.x == b.x && a.y == b.y;
}

// p inside or on the border of the counter-clockwise triangle a, b, c.
bool in_triangle(Point2 p, Point2 a, Point2 b, Point2 c) {
    return cross3(a, b, p) >= 0 && cross3(b, c, p) >= 0 && cross3(c, a, p) >= 0;
}

double corner_angle(Point2 at, Point2 a, Point2 b) {
    double ux = a.x - at.x, uy = a.y - at.y, vx = b.x - at.x, vy = b.y - at.y;
    return std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy);
}

// Smallest interior angle: the clipper prefers the ear whose triangle is
// least sliver-like, which keeps flat-shaded caps free of needle triangles.
double ear_quality(Point2 a, Point2 b, Point2 c) {
    return std::min({corner_angle(a, b, c), corner_angle(b, c, a), corner_angle(c, a, b)});
}

// Joins one hole to the ring through a bridge from the hole's rightmost
// point to a ring vertex it can see (the ray-cast construction: the nearest
// ring edge to the right, then the reflex vertex inside the sight triangle
// that is closest in angle, if any).
void bridge_hole(std::vector<int> &ring, const std::vector<Point2> &pts, const std::vector<int> &hole) {
    size_t mh = 0;
    for (size_t i = 1; i < hole.size(); i++)
        if (pts[hole[i]].x > pts[hole[mh]].x) mh = i;
    const Point2 m = pts[hole[mh]];
    const size_t n = ring.size();

    double best_x = HUGE_VAL;
    size_t best_edge = n;
    for (size_t k = 0; k < n; k++) {
        Point2 a = pts[ring[k]], b = pts[ring[(k + 1) % n]];
        if ((a.y > m.y) == (b.y > m.y)) continue;
        double x = a.x + (m.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x < m.x || x >= best_x) continue;
        best_x = x;
        best_edge = k;
    }
    if (best_edge == n) fill_failed("hole outside its outline");
    size_t kp = best_edge;
    if (pts[ring[(best_edge + 1) % n]].x > pts[ring[best_edge]].x) kp = (best_edge + 1) % n;

    const Point2 hit = {best_x, m.y};
    Point2 p = pts[ring[kp]];
    // Orient the sight triangle counter-clockwise for the inside test.
    Point2 t0 = m, t1 = hit, t2 = p;
    if (cross3(t0, t1, t2) < 0) std::swap(t1, t2);
    double best_angle = HUGE_VAL, best_dist = HUGE_VAL;
    for (size_t k = 0; k < n; k++) {
        if (k == kp) continue;
        Point2 r = pts[ring[k]];
        Point2 prev = pts[ring[(k + n - 1) % n]], next = pts[ring[(k + 1) % n]];
        if (cross3(prev, r, next) > 0) continue;  // only reflex vertices can block the view
        if (!in_triangle(r, t0, t1, t2) || same_point(r, p)) continue;
        double angle = std::atan2(std::fabs(r.y - m.y), r.x - m.x);
        double dist = std::hypot(r.x - m.x, r.y - m.y);
        if (angle < best_angle || (angle == best_angle && dist < best_dist)) {
            best_angle = angle;
            best_dist = dist;
            kp = k;
        }
    }

    std::vector<int> joined(ring.begin(), ring.begin() + kp + 1);
    for (size_t i = 0; i <= hole.size(); i++) joined.push_back(hole[(mh + i) % hole.size()]);
    joined.push_back(ring[kp]);
    joined.insert(joined.end(), ring.begin() + kp + 1, ring.end());
    ring.swap(joined);
}

}  // namespace

double loop_area2(const Loop2 &loop) {
    double sum = 0;
    for (size_t i = 0; i < loop.size(); i++) {
        const Point2 &a = loop[i], &b = loop[(i + 1) % loop.size()];
        sum += a.x * b.y - a.y * b.x;
    }
    return sum;
}

Loop2 round_corners(const Loop2 &loop, double convex_radius, double concave_radius, int segments_per_quarter) {
    const size_t n = loop.size();
    Loop2 out;
    for (size_t i = 0; i < n; i++) {
        Point2 prev = loop[(i + n - 1) % n], at = loop[i], next = loop[(i + 1) % n];
        double lin = std::hypot(at.x - prev.x, at.y - prev.y), lout = std::hypot(next.x - at.x, next.y - at.y);
        double dix = (at.x - prev.x) / lin, diy = (at.y - prev.y) / lin;
        double dox = (next.x - at.x) / lout, doy = (next.y - at.y) / lout;
        double turn = std::atan2(dix * doy - diy * dox, dix * dox + diy * doy);
        if (std::fabs(turn) < 1e-9) {
            out.push_back(at);
            continue;
        }
        double radius = turn > 0 ? convex_radius : concave_radius;
        double half_tan = std::tan(std::fabs(turn) / 2);
        // Leave a little straight edge between neighbouring arcs so that no
        // two outline points coincide.
        radius = std::min(radius, 0.45 * std::min(lin, lout) / half_tan);
        double reach = radius * half_tan;
        Point2 start = {at.x - dix * reach, at.y - diy * reach};
        double side = turn > 0 ? 1.0 : -1.0;  // centre lies left of the edge for a left turn
        Point2 centre = {start.x - diy * radius * side, start.y + dix * radius * side};
        double a0 = std::atan2(start.y - centre.y, start.x - centre.x);
        int pieces = std::max(1, (int)std::lround(segments_per_quarter * std::fabs(turn) / (pi / 2)));
        for (int k = 0; k <= pieces; k++) {
            double a = a0 + turn * k / pieces;
            out.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
        }
    }
    return out;
}

std::vector<int> fill_polygon(const Loop2 &outer, const std::vector<Loop2> &holes) {
    std::vector<Point2> pts(outer.begin(), outer.end());
    std::vector<int> ring;
    for (size_t i = 0; i < outer.size(); i++) ring.push_back((int)i);
    if (loop_area2(outer) <= 0) fill_failed("outline is not counter-clockwise");

    std::vector<std::vector<int>> hole_rings;
    for (const Loop2 &hole : holes) {
        if (loop_area2(hole) >= 0) fill_failed("hole is not clockwise");
        std::vector<int> h;
        for (const Point2 &p : hole) {
            h.push_back((int)pts.size());
            pts.push_back(p);
        }
        hole_rings.push_back(h);
    }
    // Rightmost holes first, so each bridge sees the ring with the holes to
    // its right already joined in.
    auto max_x = [&](const std::vector<int> &h) {
        double x = -HUGE_VAL;
        for (int i : h) x = std::max(x, pts[i].x);
        return x;
    };
    std::sort(hole_rings.begin(), hole_rings.end(),
              [&](const std::vector<int> &a, const std::vector<int> &b) { return max_x(a) > max_x(b); });
    for (const std::vector<int> &h : hole_rings) bridge_hole(ring, pts, h);

    std::vector<int> tris;
    while (ring.size() > 3) {
        const size_t n = ring.size();
        size_t best = n;
        double best_quality = -1;
        for (size_t i = 0; i < n; i++) {
            Point2 a = pts[ring[(i + n - 1) % n]], b = pts[ring[i]], c = pts[ring[(i + 1) % n]];
            if (cross3(a, b, c) <= 0) continue;
            double quality = ear_quality(a, b, c);
            if (quality <= best_quality) continue;
            bool blocked = false;
            for (size_t k = 0; k < n && !blocked; k++) {
                if (k == i || k == (i + n - 1) % n || k == (i + 1) % n) continue;
                Point2 p = pts[ring[k]];
                if (same_point(p, a) || same_point(p, b) || same_point(p, c)) continue;
                blocked = in_triangle(p, a, b, c);
            }
            if (blocked) continue;
            best = i;
            best_quality = quality;
        }
        if (best == n) fill_failed("no ear left while filling a polygon");
        tris.push_back(ring[(best + n - 1) % n]);
        tris.push_back(ring[best]);
        tris.push_back(ring[(best + 1) % n]);
        ring.erase(ring.begin() + best);
    }
    if (cross3(pts[ring[0]], pts[ring[1]], pts[ring[2]]) <= 0) fill_failed("last triangle is degenerate");
    tris.insert(tris.end(), ring.begin(), ring.end());
    return tris;
}
