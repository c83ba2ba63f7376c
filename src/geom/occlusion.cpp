// Point-cloud light precalculation by recursive angular partition.
#include "geom/occlusion.h"

#include <cmath>
#include <cstdlib>

#include "core/arena.h"
#include "core/timer.h"
#include "core/vecmath.h"

enum {
    OCCLUSION_DEPTH = 20,
    // Parts with this many points or fewer are tested pair by pair.
    OCCLUSION_LEAF = 9,
};

static void direction_records(const float *xyz, int count, const float light[3], float *out) {
    for (int i = 0; i < count; i++) {
        float dx = light[0] - xyz[i * 3 + 0];
        float dy = light[1] - xyz[i * 3 + 1];
        float dz = light[2] - xyz[i * 3 + 2];
        float d = sqrtf(dx * dx + dy * dy + dz * dz);
        Vec3 v = {dx, dy, dz};
        varnVec3Normalize(&v);
        out[i * 4 + 0] = v.x;
        out[i * 4 + 1] = v.y;
        out[i * 4 + 2] = v.z;
        out[i * 4 + 3] = d;
    }
}

float *ps_occlusion(const float *points, int point_count, const float *spheres, int sphere_count,
                    const float light[3], float radius, float factor) {
    void *mark = tempmalloc(0);
    float *point_dirs = static_cast<float *>(tempmalloc(sizeof(float) * 4 * point_count));
    float *sphere_dirs = static_cast<float *>(tempmalloc(sizeof(float) * 4 * sphere_count));
    direction_records(points, point_count, light, point_dirs);
    direction_records(spheres, sphere_count, light, sphere_dirs);

    float *values = static_cast<float *>(malloc(sizeof(float) * (point_count > 0 ? point_count : 1)));
    for (int i = 0; i < point_count; i++) values[i] = 1.0f;

    TimerNode *timer = varnTimerStart("ps_xrecurse");
    ps_xrecurse(point_dirs, point_count, sphere_dirs, sphere_count, values, radius, OCCLUSION_DEPTH,
                factor);
    varnTimerStop(timer);

    for (int i = 0; i < point_count; i++) values[i] = varnClamp01(values[i]);
    tmpfree(mark);
    return values;
}

static void copy_record(float *to, const float *from) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
    to[3] = from[3];
}

void ps_xrecurse(const float *points, int point_count, const float *spheres, int sphere_count,
                 float *values, float radius, int depth, float factor) {
    if (depth == 0 || point_count <= OCCLUSION_LEAF) {
        for (int j = 0; j < sphere_count; j++)
            for (int i = 0; i < point_count; i++)
                if (ps_occludes(points + i * 4, spheres + j * 4, radius)) values[i] *= factor;
        return;
    }

    void *mark = tempmalloc(0);

    // A plane through the light, turned about the z axis on odd levels and
    // about the x axis on even ones, through the mean of the point directions.
    float sx = 0, sy = 0, sz = 0;
    for (int i = 0; i < point_count; i++) {
        sx += points[i * 4 + 0];
        sy += points[i * 4 + 1];
        sz += points[i * 4 + 2];
    }
    Vec3 normal;
    if (depth & 1)
        varnVec3Set(&normal, sy, -sx, 0);
    else
        varnVec3Set(&normal, 0, sz, -sy);
    // Directions that sum to the plane's axis leave no plane to split by: a
    // zero normal puts every point on the positive side together with every
    // sphere (normalising it would give NaNs and lose all spheres).
    if (normal.x != 0 || normal.y != 0 || normal.z != 0) varnVec3Normalize(&normal);

    float *pos_spheres = static_cast<float *>(tempmalloc(sizeof(float) * 4 * sphere_count));
    float *neg_spheres = static_cast<float *>(tempmalloc(sizeof(float) * 4 * sphere_count));
    int pos_sphere_count = 0, neg_sphere_count = 0;
    for (int j = 0; j < sphere_count; j++) {
        const float *s = spheres + j * 4;
        float dist = s[3] * (s[0] * normal.x + s[1] * normal.y + s[2] * normal.z);
        if (dist >= -radius) copy_record(pos_spheres + 4 * pos_sphere_count++, s);
        if (dist <= radius) copy_record(neg_spheres + 4 * neg_sphere_count++, s);
    }

    float *pos_points = static_cast<float *>(tempmalloc(sizeof(float) * 4 * point_count));
    float *neg_points = static_cast<float *>(tempmalloc(sizeof(float) * 4 * point_count));
    float *pos_values = static_cast<float *>(tempmalloc(sizeof(float) * point_count));
    float *neg_values = static_cast<float *>(tempmalloc(sizeof(float) * point_count));
    int pos_count = 0, neg_count = 0;
    for (int i = 0; i < point_count; i++) {
        const float *p = points + i * 4;
        if (p[0] * normal.x + p[1] * normal.y + p[2] * normal.z >= 0) {
            pos_values[pos_count] = values[i];
            copy_record(pos_points + 4 * pos_count++, p);
        } else {
            neg_values[neg_count] = values[i];
            copy_record(neg_points + 4 * neg_count++, p);
        }
    }

    ps_xrecurse(pos_points, pos_count, pos_spheres, pos_sphere_count, pos_values, radius, depth - 1,
                factor);
    ps_xrecurse(neg_points, neg_count, neg_spheres, neg_sphere_count, neg_values, radius, depth - 1,
                factor);

    // Back to the former positions, walking the points in the same order.
    pos_count = neg_count = 0;
    for (int i = 0; i < point_count; i++) {
        const float *p = points + i * 4;
        if (p[0] * normal.x + p[1] * normal.y + p[2] * normal.z >= 0)
            values[i] = pos_values[pos_count++];
        else
            values[i] = neg_values[neg_count++];
    }
    tmpfree(mark);
}
