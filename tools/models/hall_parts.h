// The chrome hall: eleven solid parts in one frame (z up, the hall centred
// on the z axis, about 36 units across) and two vertex-only sets.
//
// Part i (1..11) fills the bounding box hall_part_boxes[i - 1] exactly and
// carries texture coordinates wrapped around the z axis (the screen panel,
// part 6, instead maps one whole picture onto each of its broad faces).
// Every part except the band arcs of part 9 is closed. `glow` holds 48
// positions that are vertices of part 8: 16 rib feet at radius 14.62 and
// height -1.01, 16 points at radius 17.5 and height 1.48, and 16 rib tops at
// radius 17.89 and height 7.87, in that order, each group going around
// counter-clockwise from the +x axis. `satellites` holds 251 positions that
// fill the satellite box.
#pragma once

#include "model_mesh.h"

struct HallBox {
    Vec3d lo, hi;
};

extern const HallBox hall_part_boxes[11];
extern const HallBox hall_satellite_box;

struct Hall {
    ModelMesh parts[11];
    std::vector<Vec3d> glow;
    std::vector<Vec3d> satellites;
};

Hall build_hall();
