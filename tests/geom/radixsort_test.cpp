// Radix sort of depth records: float order, stability, the record limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/random.h"
#include "core/fatal.h"
#include "geom/radixsort.h"

namespace {

// Checks an in-place sort of the first records of the global sort_keys array. Most tests write key
// and input position into the array, sort a given count, and read the positions back to see the
// order, including that of ties. The rest check the mapping from floats to sortable integers and
// the limit on the count. Records past the count keep their earlier contents, so a test must look
// just at those it wrote.
void load(const std::vector<float> &keys) {
    for (size_t i = 0; i < keys.size(); i++) sort_keys[i] = {keys[i], static_cast<int>(i)};
}

struct SortCase {
    const char *name;
    std::vector<float> keys;
    std::vector<int> expected_order;  // input positions in sorted order
};

TEST(Radixsort, OrdersLikeFloatsAndKeepsTiesInInputOrder) {
    const SortCase cases[] = {
        {"positive", {3.0f, 1.0f, 2.0f}, {1, 2, 0}},
        {"negatives before positives", {0.5f, -1.0f, 2.0f, -3.0f}, {3, 1, 0, 2}},
        {"-0.5 before -0.25", {-0.25f, -0.5f}, {1, 0}},
        {"ties keep input order", {1.0f, 0.5f, 1.0f, 0.5f, 1.0f}, {1, 3, 0, 2, 4}},
        {"negative ties", {-2.0f, -2.0f, -7.0f, -2.0f}, {2, 0, 1, 3}},
        {"zero, negative zero and tiny values", {0.0f, 1e-30f, -0.0f, -1e-30f}, {3, 2, 0, 1}},
        {"keys differing only in the low byte",
         {1.0f, std::nextafter(1.0f, 2.0f), std::nextafter(1.0f, 0.0f)}, {2, 0, 1}},
        {"one record", {42.0f}, {0}},
    };
    for (const SortCase &c : cases) {
        load(c.keys);
        varnRadixsort(static_cast<int>(c.keys.size()));
        for (size_t k = 0; k < c.expected_order.size(); k++) {
            // Ties and the two zeros compare equal as floats, so the index is what proves
            // stability and that -0.0f lands before 0.0f.
            EXPECT_EQ(sort_keys[k].index, c.expected_order[k]) << c.name << ", position " << k;
            EXPECT_EQ(sort_keys[k].key, c.keys[c.expected_order[k]]) << c.name << ", position " << k;
        }
    }
}

TEST(Radixsort, MatchesStableSortOnLargeRandomInput) {
    // Few distinct keys (many ties) mixed with a wide spread of magnitudes.
    random_seed = 1234;
    const int count = 30000;
    std::vector<SortRecord> input(count);
    for (int i = 0; i < count; i++) {
        float key = (i % 3 == 0) ? static_cast<float>(varnRandom() % 50) - 25.0f
                                 : (varnRandomFloat() - 0.5f) * powf(10.0f, static_cast<float>(varnRandom() % 12) - 6);
        input[i] = {key, i};
        sort_keys[i] = input[i];
    }
    std::vector<SortRecord> expected = input;
    // This comparison treats -0.0f and 0.0f as a tie while the radix sort separates them, so the
    // generated input must not contain a negative zero; neither formula above yields one.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const SortRecord &a, const SortRecord &b) { return a.key < b.key; });
    varnRadixsort(count);
    // Mismatches are counted so that a broken sort reports one failure instead of thousands.
    int mismatches = 0;
    for (int i = 0; i < count; i++)
        if (sort_keys[i].index != expected[i].index || sort_keys[i].key != expected[i].key) mismatches++;
    EXPECT_EQ(mismatches, 0);
}

TEST(Radixsort, SortsOnlyTheFirstCountRecords) {
    load({5.0f, 4.0f, 3.0f, 2.0f, 1.0f});
    // The first three become 3, 4, 5, which is indices 2, 1, 0; the smaller keys 2 and 1 behind
    // them must stay put.
    varnRadixsort(3);
    EXPECT_EQ(sort_keys[0].index, 2);
    EXPECT_EQ(sort_keys[2].index, 0);
    EXPECT_EQ(sort_keys[3].index, 3);
    EXPECT_EQ(sort_keys[4].index, 4);
}

TEST(Radixsort, SortValueOrdersLikeTheFloats) {
    // Neighbours must be strictly increasing, so -0.0f maps below 0.0f although the floats are
    // equal. The values of 1e-40f are subnormal and must not collapse to zero.
    const float ordered[] = {-INFINITY, -1e20f, -2.0f, -0.5f, -0.25f, -1e-40f, -0.0f,
                             0.0f,      1e-40f, 0.25f, 0.5f,  2.0f,   1e20f,   INFINITY};
    for (size_t i = 1; i < sizeof ordered / sizeof ordered[0]; i++)
        EXPECT_LT(varnSortValue(ordered[i - 1]), varnSortValue(ordered[i])) << ordered[i - 1] << " vs " << ordered[i];
}

TEST(RadixsortDeathTest, MoreThanTheRecordArrayHoldsIsFatal) {
    EXPECT_EXIT(varnRadixsort(PS_MAX_PARTICLES + 1), ::testing::ExitedWithCode(VARN_EXIT_FATAL), "dumbass");
}

TEST(Radixsort, TheFullRecordArraySorts) {
    // Exactly the limit is accepted, where one more is fatal. The keys descend, so the whole array
    // has to be reversed.
    for (int i = 0; i < PS_MAX_PARTICLES; i++) sort_keys[i] = {static_cast<float>(PS_MAX_PARTICLES - i), i};
    varnRadixsort(PS_MAX_PARTICLES);
    EXPECT_EQ(sort_keys[0].index, PS_MAX_PARTICLES - 1);
    EXPECT_EQ(sort_keys[PS_MAX_PARTICLES - 1].index, 0);
}

}  // namespace
