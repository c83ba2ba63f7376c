// Flat polygon work for the model generator: rounding the corners of an
// outline and filling an outline (with holes) with triangles.
//
// A loop is a closed list of points without the repeated first point. Loops
// keep the filled region on their left: outer outlines run counter-clockwise,
// holes clockwise. Every triangle that fill_polygon returns is
// counter-clockwise and has a strictly positive area; a polygon it cannot fill
// ends the generator with a message (the inputs are fixed, so that is a bug in
// the generator, never a run-time condition).
#pragma once

#include <vector>

struct Point2 {
    double x, y;
};
using Loop2 = std::vector<Point2>;

// Twice the signed area: positive for a counter-clockwise loop.
double loop_area2(const Loop2 &loop);

// Each corner becomes a circular arc tangent to both edges. Corners that turn
// towards the filled region (convex) get convex_radius, the others
// concave_radius; a radius is shrunk where the edges are too short for it.
// An arc through a quarter turn has segments_per_quarter pieces; sharper or
// flatter turns get proportionally more or fewer (at least one).
Loop2 round_corners(const Loop2 &loop, double convex_radius, double concave_radius, int segments_per_quarter);

// Triangulates the region inside `outer` and outside every hole (holes lie
// strictly inside outer and apart from each other). Indices refer to the
// points of outer followed by those of holes[0], holes[1], ...
std::vector<int> fill_polygon(const Loop2 &outer, const std::vector<Loop2> &holes);
