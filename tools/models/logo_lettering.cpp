#include "logo_lettering.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

namespace {

const double pi = 3.14159265358979323846;

// Glyphs on a 5 x 7 cell grid, top row first. No two filled cells may touch
// at a corner only (the outline would pinch there).
struct Glyph {
    char name;
    const char *rows[7];
};

const Glyph glyphs[] = {
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'A', {"#####", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'R', {"#####", "#...#", "#...#", "#####", "#.##.", "#..##", "#...#"}},
    {'N', {"#...#", "##..#", "###.#", "#.###", "#..##", "#...#", "#...#"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'S', {"#####", "#....", "#....", "#####", "....#", "....#", "#####"}},
    {'0', {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"}},
    {'5', {"#####", "#....", "#####", "....#", "....#", "#...#", "#####"}},
};

// Layout in cell units, y up: two lines of four letters (one empty column
// between letters, one empty row between lines), then a second column that
// holds the star over the two digits.
const double letter_pitch = 6;
const double column_two = 4 * letter_pitch - 1 + 2.5;
const double layout_width = column_two + 2 * letter_pitch - 1;
const double layout_height = 15;

// Final frame of the logo.
const double half_width = 0.5, half_height = 0.16, half_depth = 0.03;

// Outline detail: arcs of this many pieces per quarter turn at every corner.
// It sets the logo's vertex count (two per outline point).
const int arc_pieces = 23;

[[noreturn]] void logo_failed(const char *what, char glyph) {
    std::fprintf(stderr, "generate_models: glyph %c: %s\n", glyph, what);
    std::exit(1);
}

const Glyph &find_glyph(char name) {
    for (const Glyph &g : glyphs)
        if (g.name == name) return g;
    logo_failed("no such glyph", name);
}

struct Shape {
    Loop2 outer;
    std::vector<Loop2> holes;
};

bool point_in_loop(Point2 p, const Loop2 &loop) {
    bool inside = false;
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const Point2 &a = loop[i], &b = loop[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}

// Outlines of a glyph's filled cells in cell units (lower left of the glyph
// at the origin), with only the corners kept. Each loop keeps the filled
// cells on its left.
std::vector<Shape> trace_glyph(const Glyph &g) {
    auto filled = [&](int x, int y) { return x >= 0 && x < 5 && y >= 0 && y < 7 && g.rows[6 - y][x] == '#'; };
    // Boundary edges keyed by their start corner.
    std::map<std::pair<int, int>, std::pair<int, int>> next;
    auto edge = [&](int x0, int y0, int x1, int y1) {
        if (!next.emplace(std::make_pair(x0, y0), std::make_pair(x1, y1)).second)
            logo_failed("cells touch at a corner only", g.name);
    };
    for (int y = 0; y < 7; y++)
        for (int x = 0; x < 5; x++) {
            if (!filled(x, y)) continue;
            if (!filled(x, y - 1)) edge(x, y, x + 1, y);
            if (!filled(x + 1, y)) edge(x + 1, y, x + 1, y + 1);
            if (!filled(x, y + 1)) edge(x + 1, y + 1, x, y + 1);
            if (!filled(x - 1, y)) edge(x, y + 1, x, y);
        }
    std::vector<Loop2> outers, holes;
    while (!next.empty()) {
        std::vector<std::pair<int, int>> walk;
        auto at = next.begin()->first;
        while (next.count(at)) {
            walk.push_back(at);
            auto to = next[at];
            next.erase(at);
            at = to;
        }
        Loop2 loop;
        size_t n = walk.size();
        for (size_t i = 0; i < n; i++) {
            auto p = walk[(i + n - 1) % n], c = walk[i], q = walk[(i + 1) % n];
            long turn = (long)(c.first - p.first) * (q.second - c.second) - (long)(c.second - p.second) * (q.first - c.first);
            if (turn != 0) loop.push_back({(double)c.first, (double)c.second});
        }
        (loop_area2(loop) > 0 ? outers : holes).push_back(loop);
    }
    std::vector<Shape> shapes;
    for (const Loop2 &o : outers) shapes.push_back({o, {}});
    for (const Loop2 &h : holes) {
        bool placed = false;
        for (Shape &s : shapes)
            if (!placed && point_in_loop({h[0].x + 0.5, h[0].y + 0.5}, s.outer)) {
                s.holes.push_back(h);
                placed = true;
            }
        if (!placed) logo_failed("hole outside every outline", g.name);
    }
    return shapes;
}

// Five-pointed star, one point up, centred at c with tip radius r.
Loop2 star_outline(Point2 c, double r) {
    const double inner = 0.46;  // a little fuller than the classic 0.382 star
    Loop2 star;
    for (int k = 0; k < 10; k++) {
        double a = pi / 2 + k * pi / 5;
        double rk = (k % 2) ? r * inner : r;
        star.push_back({c.x + rk * std::cos(a), c.y + rk * std::sin(a)});
    }
    return star;
}

}  // namespace

ModelMesh build_logo() {
    const double kx = 2 * half_width / layout_width, ky = 2 * half_height / layout_height;
    auto to_frame = [&](Point2 p) { return Point2{(p.x - layout_width / 2) * kx, (p.y - layout_height / 2) * ky}; };

    struct Placed {
        char glyph;
        double x, y;
    };
    std::vector<Placed> text;
    const char *lines[2] = {"TARN", "FEST"};
    for (int line = 0; line < 2; line++)
        for (int i = 0; i < 4; i++) text.push_back({lines[line][i], i * letter_pitch, line == 0 ? 8.0 : 0.0});
    text.push_back({'0', column_two, 0});
    text.push_back({'5', column_two + letter_pitch, 0});

    const double cell = std::fmin(kx, ky);
    std::vector<Shape> shapes;
    for (const Placed &p : text) {
        for (Shape s : trace_glyph(find_glyph(p.glyph))) {
            auto place = [&](Loop2 &loop) {
                for (Point2 &q : loop) q = to_frame({q.x + p.x, q.y + p.y});
                loop = round_corners(loop, 0.45 * cell, 0.3 * cell, arc_pieces);
            };
            place(s.outer);
            for (Loop2 &h : s.holes) place(h);
            shapes.push_back(s);
        }
    }
    // The star stands over the digits from the upper line's top down into
    // the gap between the lines (7.6 of its 8 cells).
    const double star_r = 7.6 / (1 + std::cos(pi / 5)) * ky;
    Point2 star_centre = to_frame({column_two + letter_pitch - 0.5, 15});
    star_centre.y -= star_r;
    shapes.push_back({round_corners(star_outline(star_centre, star_r), 0.3 * cell, 0.3 * cell, arc_pieces), {}});

    ModelMesh logo;
    for (const Shape &s : shapes) mesh_extrude(logo, s.outer, s.holes, -half_depth, half_depth);
    mesh_fit_box(logo, {-half_width, -half_height, -half_depth}, {half_width, half_height, half_depth});
    return logo;
}
