// Clamping, powers of two and the triangle normal.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/vecmath.h"

namespace {

// Checks small numeric helpers, mostly by running tables of inputs and expected outputs. The
// clamps and varnNextPow2 return plain values, while the vector functions write through a pointer
// and return that same pointer, so that calls can be nested. The tables pin the edges:
// not-a-number, limits and inputs out of range.
TEST(Clamp, UnitInterval) {
    struct Case { float in, out; } cases[] = {
        {-0.5f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {7.0f, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},  // not a number clamps to 0
    };
    for (const Case &c : cases) EXPECT_EQ(varnClamp01(c.in), c.out) << c.in;
}

TEST(Clamp, Byte) {
    struct Case { int in, out; } cases[] = {{-3, 0}, {0, 0}, {128, 128}, {255, 255}, {256, 255}};
    for (const Case &c : cases) EXPECT_EQ(varnClampByte(c.in), c.out) << c.in;
}

TEST(NextPow2, Table) {
    // Inputs from 2 to 65536 give the smallest power of two not below them. Anything else gives 0,
    // including 1, although 1 is itself a power of two.
    struct Case { int in, out; const char *why; } cases[] = {
        {2, 2, "a power of two stays"},
        {3, 4, "rounds up"},
        {512, 512, "a power of two stays"},
        {513, 1024, "just above rounds up"},
        {640, 1024, "a display width"},
        {480, 512, "a display height"},
        {65536, 65536, "largest supported"},
        {1, 0, "one is below the loop's range"},
        {0, 0, "zero"},
        {-5, 0, "negative"},
        {65537, 0, "above the range"},
        {70000, 0, "above the range"},
    };
    for (const Case &c : cases) EXPECT_EQ(varnNextPow2(c.in), c.out) << c.in << ": " << c.why;
}

TEST(Vec3, SetDotNormalizeReturnTheirArgument) {
    Vec3 v;
    EXPECT_EQ(varnVec3Set(&v, 3, 0, 4), &v);
    // 3*3 + 0*0 + 4*4 = 25, so the length is 5 and normalizing gives 3/5 and 4/5.
    EXPECT_FLOAT_EQ(varnVec3Dot(&v, &v), 25.0f);
    EXPECT_EQ(varnVec3Normalize(&v), &v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
}

TEST(TriangleNormal, CounterClockwiseFacesTheViewer) {
    // The normals follow (b - a) x (c - a), scaled to length 1. In the third row (0,0,5) x (0,5,0)
    // = (-25,0,0), which becomes (-1,0,0).
    struct Case { Vec3 a, b, c, normal; const char *why; } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, "ccw in xy seen from +z"},
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, "clockwise faces away"},
        {{0, 0, 0}, {0, 0, 5}, {0, 5, 0}, {-1, 0, 0}, "scale does not matter"},
        {{2, 2, 2}, {3, 2, 2}, {2, 2, 1}, {0, 1, 0}, "translated triangle"},
    };
    for (const Case &c : cases) {
        Vec3 out;
        EXPECT_EQ(varnTriangleNormal(&c.a, &c.b, &c.c, &out), &out);
        EXPECT_NEAR(out.x, c.normal.x, 1e-6) << c.why;
        EXPECT_NEAR(out.y, c.normal.y, 1e-6) << c.why;
        EXPECT_NEAR(out.z, c.normal.z, 1e-6) << c.why;
    }
}

}  // namespace
