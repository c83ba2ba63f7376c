// The grown point cloud: its shape rules, its reproducibility, and the grid
// search against the plain linear search.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/arena.h"
#include "core/random.h"
#include "show/assets.h"
#include "show/assets_cloud.h"

namespace {

typedef std::vector<std::array<float, 3>> Cloud;

// The cloud as the loader grows it: generator reseeded and 2048 bytes skipped.
Cloud grow(CloudSearch search, int capacity = CLOUD_CAPACITY, int *steps = nullptr) {
    random_seed = CLOUD_SEED;
    for (int i = 0; i < CLOUD_SEED_SKIP; i++) varnRandomByte();
    Cloud cloud(capacity);
    static int step_count;
    step_count = 0;
    const int count = cloud_grow(reinterpret_cast<float(*)[3]>(cloud[0].data()), capacity, search,
                                 [] { step_count++; });
    EXPECT_EQ(count, capacity);
    if (steps) *steps = step_count;
    return cloud;
}

float length(const std::array<float, 3> &p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

const Cloud &grid_cloud() {
    static const Cloud cloud = grow(CLOUD_SEARCH_GRID);
    return cloud;
}

TEST(AssetsCloud, GridGrowthEqualsLinearGrowthPointForPoint) {
    const Cloud linear = grow(CLOUD_SEARCH_LINEAR);
    ASSERT_EQ(memcmp(linear.data(), grid_cloud().data(), sizeof(float[3]) * CLOUD_CAPACITY), 0);
}

TEST(AssetsCloud, SameCloudOnEveryRunAndLoadingStepsEvery2048Points) {
    int steps = 0;
    const Cloud again = grow(CLOUD_SEARCH_GRID, CLOUD_CAPACITY, &steps);
    EXPECT_EQ(memcmp(again.data(), grid_cloud().data(), sizeof(float[3]) * CLOUD_CAPACITY), 0);
    EXPECT_EQ(steps, CLOUD_CAPACITY / 2048);
    // Another seed, another cloud.
    random_seed = CLOUD_SEED + 1;
    Cloud other(CLOUD_CAPACITY);
    cloud_grow(reinterpret_cast<float(*)[3]>(other[0].data()), CLOUD_CAPACITY, CLOUD_SEARCH_GRID, nullptr);
    EXPECT_NE(memcmp(other.data(), grid_cloud().data(), sizeof(float[3]) * CLOUD_CAPACITY), 0);
}

// Origin first; the first walker's first step is the first point after it.
// Every later walker starts 12 units out, appended right after the seven
// points that joined its predecessor (at its last position) to the point it
// hit, evenly spaced on the line between them: that group is found by its
// equal spacing, which no wandering trail has.
TEST(AssetsCloud, WalkersStartTwelveOutAndStickWithSevenJoiningPoints) {
    const Cloud &c = grid_cloud();
    EXPECT_EQ(c[0], (std::array<float, 3>{0, 0, 0}));
    EXPECT_NEAR(length(c[1]), 12.0f - CLOUD_STEP, 1e-4);
    int walkers = 0;
    for (int j = 9; j < CLOUD_CAPACITY; j++) {
        // c[j-7 .. j-1] = W k/8 + hit (1 - k/8), k = 1..7, with W = c[j-8].
        std::array<float, 3> d, hit;
        for (int a = 0; a < 3; a++) d[a] = c[j - 6][a] - c[j - 7][a];
        bool joining = true;
        for (int k = 2; k <= 7 && joining; k++)
            for (int a = 0; a < 3; a++)
                joining = joining && std::fabs(c[j - 8 + k][a] - c[j - 9 + k][a] - d[a]) < 2e-5f;
        for (int a = 0; a < 3; a++) joining = joining && std::fabs(c[j - 8][a] - (c[j - 1][a] + d[a])) < 2e-5f;
        if (!joining) continue;
        walkers++;
        EXPECT_NEAR(length(c[j]), 12.0f, 1e-4) << "walker starting at " << j;
        for (int a = 0; a < 3; a++) hit[a] = c[j - 7][a] - d[a];
        EXPECT_LE(length({c[j - 8][0] - hit[0], c[j - 8][1] - hit[1], c[j - 8][2] - hit[2]}),
                  CLOUD_HIT_RADIUS + 1e-4f);
        bool found = false;
        for (int i = 0; i < j - 8 && !found; i++)
            found = std::fabs(c[i][0] - hit[0]) < 1e-4f && std::fabs(c[i][1] - hit[1]) < 1e-4f &&
                    std::fabs(c[i][2] - hit[2]) < 1e-4f;
        EXPECT_TRUE(found) << "the point hit before index " << j << " is not in the cloud";
    }
    // Enough walkers stuck to make a cloud and not a single trail.
    EXPECT_GT(walkers, 50);
}

// Appends stop at the capacity, also in the middle of the seven joining points.
TEST(AssetsCloud, GrowthStopsExactlyAtTheCapacity) {
    for (int capacity : {1, 2, 200, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007}) {
        const Cloud small = grow(CLOUD_SEARCH_GRID, capacity);
        EXPECT_EQ(memcmp(small.data(), grid_cloud().data(), sizeof(float[3]) * capacity), 0) << capacity;
    }
}

// Random points, also beyond the grid's cube, and queries near them, on the
// hit radius and far away: the grid finds the same first point as the plain
// test, after every batch of points added.
TEST(AssetsCloud, GridSearchFindsTheFirstHitLikeTheLinearSearch) {
    random_seed = 99;
    const int n = 3000;
    std::vector<std::array<float, 3>> points(n);
    for (auto &p : points)
        for (float &v : p) v = (varnRandomFloat() - 0.5f) * 60.0f;  // cube of 60, grid of 33.6
    // Clusters, so that several points compete for the first hit.
    for (int i = 1000; i < 2000; i++)
        for (int a = 0; a < 3; a++) points[i][a] = points[i % 40][a] + (varnRandomFloat() - 0.5f);
    const float(*pts)[3] = reinterpret_cast<const float(*)[3]>(points[0].data());

    void *mark = tempmalloc(0);
    CloudGrid grid;
    cloud_grid_init(&grid, n);
    int hits = 0;
    for (int limit : {1, 10, 500, 1500, 3000}) {
        cloud_grid_fill(&grid, pts, limit);
        for (int q = 0; q < 4000; q++) {
            const auto &base = points[varnRandom() % n];
            float w[3];
            const float r = q % 2 ? CLOUD_HIT_RADIUS : CLOUD_HIT_RADIUS * 2 * varnRandomFloat();
            float dir[3] = {varnRandomFloat() - 0.5f, varnRandomFloat() - 0.5f, varnRandomFloat() - 0.5f};
            const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
            for (int a = 0; a < 3; a++) w[a] = base[a] + dir[a] / len * r;
            const int expected = cloud_find_linear(pts, limit, w);
            ASSERT_EQ(cloud_find_grid(&grid, pts, w), expected) << "limit " << limit << " query " << q;
            hits += expected >= 0;
        }
    }
    tmpfree(mark);
    EXPECT_GT(hits, 1000);
}

}  // namespace
