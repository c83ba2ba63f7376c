// Clamping, vectors and powers of two.
#include "core/vecmath.h"

#include <cmath>

// Small numeric helpers for clamping, vectors and texture-like sizes, each working only on its
// arguments.
float varnClamp01(float x) {
    if (!(x >= 0.0f)) return 0.0f;  // also catches NaN
    if (x > 1.0f) return 1.0f;
    return x;
}

int varnClampByte(int v) {
    if (v < 0) return 0;
    if (v > 255) return 255;
    return v;
}

Vec3 *varnVec3Set(Vec3 *out, float x, float y, float z) {
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}

float varnVec3Dot(const Vec3 *a, const Vec3 *b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

Vec3 *varnVec3Normalize(Vec3 *v) {
    // The length must not be zero, since s is its reciprocal.
    float s = 1.0f / sqrtf(varnVec3Dot(v, v));
    v->x *= s;
    v->y *= s;
    v->z *= s;
    return v;
}

Vec3 *varnTriangleNormal(const Vec3 *a, const Vec3 *b, const Vec3 *c, Vec3 *out) {
    // Both edges are copied into locals before out is written, so out may be one of the corners.
    Vec3 u = {a->x - c->x, a->y - c->y, a->z - c->z};
    Vec3 w = {b->x - c->x, b->y - c->y, b->z - c->z};
    varnVec3Set(out, u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x);
    return varnVec3Normalize(out);
}

int varnNextPow2(int n) {
    // All sixteen steps run; at most one matches.
    int result = 0;
    for (int i = 0; i < 16; i++) {
        // For n = 5 only i = 2 matches (4 < 5 and 8 >= 5), giving 8; an exact power such as 8
        // returns itself.
        if ((1 << i) < n && (1 << (i + 1)) >= n) result = 1 << (i + 1);
    }
    return result;
}
