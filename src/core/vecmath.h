// Small numeric toolbox: pi, clamping, three-component vectors, powers of two.
//
// Vector routines write into a caller's Vec3 and return it, so calls nest.
// Nothing here allocates.
#pragma once

// The engine's one pi, to the 15 significant digits its geometry was made with
// (the pause sleep of the show clock deliberately uses another number). Named
// with the engine's prefix so that it never collides with a file's own `PI`.
constexpr double VARN_PI = 3.14159265358979;
// The same as a float, for the scenes' single-precision angles.
constexpr float VARN_PI_F = static_cast<float>(VARN_PI);

struct Vec3 {
    float x, y, z;
};

float varnClamp01(float x);
int varnClampByte(int v);
Vec3 *varnVec3Set(Vec3 *out, float x, float y, float z);
float varnVec3Dot(const Vec3 *a, const Vec3 *b);
Vec3 *varnVec3Normalize(Vec3 *v);
// out = normalize((a - c) x (b - c)): counter-clockwise triangles face the viewer.
Vec3 *varnTriangleNormal(const Vec3 *a, const Vec3 *b, const Vec3 *c, Vec3 *out);
// Smallest power of two >= n for 2 <= n <= 65536, else 0 (so 1 gives 0).
int varnNextPow2(int n);
