// Point-cloud light precalculation against the plain n x m test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/arena.h"
#include "core/random.h"
#include "core/vecmath.h"
#include "geom/occlusion.h"

namespace {

std::vector<float> records(const std::vector<float> &xyz, const float light[3]) {
    size_t n = xyz.size() / 3;
    std::vector<float> out(n * 4);
    for (size_t i = 0; i < n; i++) {
        float dx = light[0] - xyz[i * 3], dy = light[1] - xyz[i * 3 + 1], dz = light[2] - xyz[i * 3 + 2];
        Vec3 v = {dx, dy, dz};
        varnVec3Normalize(&v);
        out[i * 4 + 0] = v.x;
        out[i * 4 + 1] = v.y;
        out[i * 4 + 2] = v.z;
        out[i * 4 + 3] = sqrtf(dx * dx + dy * dy + dz * dz);
    }
    return out;
}

// How many spheres pass the cone test for each point (the brute-force count),
// and how many of those a partition plane could separate from the point: the
// pairs whose sphere centre lies more than r from the ray towards the point
// (the cone test reaches past the sphere's own silhouette).
struct PairCounts {
    std::vector<int> occluders, separable;
};

PairCounts count_pairs(const std::vector<float> &pts, const std::vector<float> &sph, float r) {
    size_t n = pts.size() / 4, m = sph.size() / 4;
    PairCounts c{std::vector<int>(n), std::vector<int>(n)};
    for (size_t i = 0; i < n; i++)
        for (size_t j = 0; j < m; j++) {
            const float *p = &pts[i * 4], *s = &sph[j * 4];
            if (!ps_occludes(p, s, r)) continue;
            c.occluders[i]++;
            float cx = p[1] * s[2] - p[2] * s[1], cy = p[2] * s[0] - p[0] * s[2], cz = p[0] * s[1] - p[1] * s[0];
            float off_ray = s[3] * sqrtf(cx * cx + cy * cy + cz * cz);
            if (off_ray > r * 0.9999f) c.separable[i]++;
        }
    return c;
}

// The number of times f = 0.5 was applied to a value.
int halvings(float v) { return v == 1.0f ? 0 : -std::ilogb(v); }

std::vector<float> random_cloud(int n, float spread) {
    std::vector<float> xyz(n * 3);
    for (float &x : xyz) x = (varnRandomFloat() - 0.5f) * spread;
    return xyz;
}

struct CloudCase {
    const char *name;
    int points;
    float spread, radius;
    float light[3];
};

TEST(Occlusion, PartitionMissesOnlyPairsBeyondTheSphereSilhouette) {
    const CloudCase cases[] = {
        {"leaf-sized cloud", 9, 2.0f, 0.3f, {0, 0, 10}},
        {"sparse cloud", 300, 10.0f, 0.1f, {0, 20, 0}},
        {"dense cloud", 2000, 4.0f, 0.05f, {3, 5, 8}},
        {"light inside the cloud", 1000, 4.0f, 0.08f, {0.1f, 0.2f, 0.3f}},
    };
    const float f = 0.5f;
    int dense_differences = 0;
    for (const CloudCase &c : cases) {
        random_seed = 77;
        std::vector<float> xyz = random_cloud(c.points, c.spread);
        std::vector<float> recs = records(xyz, c.light);
        PairCounts pairs = count_pairs(recs, recs, c.radius);

        void *mark = tempmalloc(0);
        float *values = ps_occlusion(xyz.data(), c.points, xyz.data(), c.points, c.light, c.radius, f);
        EXPECT_EQ(tempmalloc(0), mark) << c.name << ": arena released";

        int differing = 0, occluded = 0;
        for (int i = 0; i < c.points; i++) {
            int got = halvings(values[i]);
            ASSERT_EQ(values[i], ldexpf(1.0f, -got)) << c.name << ": point " << i << " is not a power of f";
            int missed = pairs.occluders[i] - got;
            EXPECT_GE(missed, 0) << c.name << ": point " << i << " darker than the full test";
            EXPECT_LE(missed, pairs.separable[i]) << c.name << ": point " << i << " lost a pair inside the sphere";
            if (missed) differing++;
            if (pairs.occluders[i]) occluded++;
        }
        EXPECT_GT(occluded, 0) << c.name << ": the cloud must shadow something";
        if (c.points <= 9) {
            EXPECT_EQ(differing, 0) << c.name << ": a leaf is the full test";
        }
        if (c.points == 2000) dense_differences = differing;
        free(values);
    }
    // A sphere goes to both sides of a plane only within r of it; the cone is
    // wider, so a dense cloud loses some pairs near the planes.
    EXPECT_GT(dense_differences, 0);
}

struct LineCase {
    const char *name;
    int points;
};

TEST(Occlusion, PointsInARowBehindEachOtherAreDarkenedOncePerPointInFront) {
    // Points straight below the light at z = -1, -2, ...: point k has k points
    // between it and the light. Rows longer than a leaf sum to directions on
    // the z axis, which leave the odd levels no plane to split by.
    const LineCase cases[] = {{"one point", 1}, {"leaf", 5}, {"longer than a leaf", 24}};
    const float light[3] = {0, 0, 0};
    for (const LineCase &c : cases) {
        std::vector<float> xyz;
        for (int k = 0; k < c.points; k++) xyz.insert(xyz.end(), {0.0f, 0.0f, -1.0f - k});
        float *values = ps_occlusion(xyz.data(), c.points, xyz.data(), c.points, light, 0.1f, 0.5f);
        for (int k = 0; k < c.points; k++) EXPECT_EQ(values[k], ldexpf(1.0f, -k)) << c.name << ", point " << k;
        free(values);
    }
}

TEST(Occlusion, OnePointAndNoSpheresIsFullyLit) {
    const float point[3] = {1, 2, 3}, light[3] = {0, 10, 0};
    float *values = ps_occlusion(point, 1, nullptr, 0, light, 0.5f, 0.5f);
    EXPECT_EQ(values[0], 1.0f);
    free(values);
}

TEST(Occlusion, FactorsAboveOneAreClampedToOne) {
    const float xyz[6] = {0, 0, -1, 0, 0, -2}, light[3] = {0, 0, 0};
    float *values = ps_occlusion(xyz, 2, xyz, 2, light, 0.1f, 3.0f);
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[1], 1.0f);
    free(values);
}

TEST(Occlusion, ConeTestTable) {
    // Sphere of radius 1 at distance 10 straight ahead (direction +z).
    const float sphere[4] = {0, 0, 1, 10};
    struct {
        const char *name;
        float angle, distance;
        int occluded;
    } cases[] = {
        {"straight behind", 0.0f, 20.0f, 1},
        {"inside the silhouette", 0.09f, 20.0f, 1},
        // The cone reaches to cos = 100/101, about 0.1404 rad, wider than
        // the silhouette's asin(1/10), about 0.1002 rad.
        {"between silhouette and cone", 0.12f, 20.0f, 1},
        {"outside the cone", 0.15f, 20.0f, 0},
        {"in front of the sphere", 0.0f, 10.5f, 0},
        {"just past the sphere", 0.0f, 11.01f, 1},
    };
    for (const auto &c : cases) {
        const float point[4] = {sinf(c.angle), 0, cosf(c.angle), c.distance};
        EXPECT_EQ(ps_occludes(point, sphere, 1.0f), c.occluded) << c.name;
    }
}

}  // namespace
