// Light precalculation of point clouds: how much of a light each point sees.
//
// Every other point is taken as a small sphere of radius r; a point is
// multiplied by `factor` once for every sphere that lies between it and the
// light (inside the cone test below and nearer to the light). Instead of the
// n x m test, `ps_xrecurse` partitions the directions around the light with
// planes through it, 20 levels deep, and tests only within a part. A sphere is
// sent to both sides of a plane only when its centre lies within r of it; the
// cone test is a little wider than the sphere, so a pair near a plane can be
// missed: the result is never darker than the full test and differs from it
// only for such pairs.
//
// Direction records are four floats: the unit vector from the object towards
// the light and the object's distance from the light.
//
// All scratch memory comes from the temporary arena and is released before
// the routines return; the result of `ps_occlusion` is a heap array owned by
// the caller. `ps_occlusion` prints one profiling line on stderr,
// "ps_xrecurse in <s>s", for the partition. Main thread only, run once at
// load time.
#pragma once

// Light factors in [0, 1] for `point_count` points (float[3] each) shadowed
// by `sphere_count` spheres (float[3] centres) of `radius`. New float array.
float *ps_occlusion(const float *points, int point_count, const float *spheres, int sphere_count,
                    const float light[3], float radius, float factor);

// The recursive partition: multiplies values[i] by `factor` per occluding
// sphere. `points` and `spheres` are direction records (four floats each).
void ps_xrecurse(const float *points, int point_count, const float *spheres, int sphere_count,
                 float *values, float radius, int depth, float factor);

// The plain test of one sphere record against one point record: 1 when the
// point is inside the sphere's cone as seen from the light and farther away.
inline int ps_occludes(const float *point, const float *sphere, float radius) {
    float c = point[0] * sphere[0] + point[1] * sphere[1] + point[2] * sphere[2];
    float dj = sphere[3];
    return dj * dj < (dj * dj + radius * radius) * c && dj + radius < point[3];
}
