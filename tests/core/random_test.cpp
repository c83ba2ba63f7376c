// The shared random generator: its sequence, its three outputs and their
// shared state.
#include <gtest/gtest.h>

#include "core/random.h"

namespace {

// Checks a generator whose whole state is random_seed: a call replaces it with state * 69069 + 1
// modulo 2^32, then derives the output from the new state. The tests write random_seed directly
// before drawing, since earlier calls would otherwise shift the sequence.
TEST(Random, FirstValuesFromSeedZero) {
    random_seed = 0;
    EXPECT_EQ(varnRandom(), 0);  // state 1
    EXPECT_EQ(random_seed, 1u);
    EXPECT_EQ(varnRandom(), 0);  // state 69070, 69070 >> 17 = 0
    EXPECT_EQ(random_seed, 69070u);
    // state 69070 * 69069 + 1 = 4770595831 mod 2^32 = 475628535
    EXPECT_EQ(varnRandom(), 475628535 >> 17);
}

TEST(Random, OutputsAreTopBitsOfTheSameState) {
    const uint32_t seeds[] = {0u, 1776291u, 0xDEADBEEFu, 0xFFFFFFFFu};
    for (uint32_t seed : seeds) {
        // Unsigned 32-bit arithmetic wraps, which supplies the modulo 2^32.
        uint32_t next = seed * 69069u + 1u;
        random_seed = seed;
        EXPECT_EQ(varnRandom(), static_cast<int>(next >> 17)) << seed;
        random_seed = seed;
        EXPECT_EQ(varnRandomByte(), static_cast<int>(next >> 24)) << seed;
        random_seed = seed;
        EXPECT_FLOAT_EQ(varnRandomFloat(), static_cast<float>(next / 4294967296.0)) << seed;
    }
}

// Mixing the three outputs must advance the state exactly as ten varnRandom calls do, so swapping
// one for another leaves later values alone.
TEST(Random, StateAfterNCallsIndependentOfOutputUsed) {
    random_seed = 42;
    for (int i = 0; i < 10; i++) varnRandom();
    uint32_t after_random = random_seed;
    random_seed = 42;
    for (int i = 0; i < 10; i++) {
        if (i % 3 == 0) varnRandomByte();
        else if (i % 3 == 1) varnRandomFloat();
        else varnRandom();
    }
    EXPECT_EQ(random_seed, after_random);
}

TEST(Random, RangesHold) {
    random_seed = 7;
    for (int i = 0; i < 10000; i++) {
        int r = varnRandom();
        ASSERT_GE(r, 0);
        // Shifting 32 bits right by 17 leaves 15, hence 32767.
        ASSERT_LE(r, 32767);
        int b = varnRandomByte();
        ASSERT_GE(b, 0);
        ASSERT_LE(b, 255);
        float f = varnRandomFloat();
        ASSERT_GE(f, 0.0f);
        // The bound includes 1: a state of 4294967295 divided by 2^32 is nearer to 1.0f than to
        // the float below it.
        ASSERT_LE(f, 1.0f);
    }
}

TEST(Random, ReseedingRepeatsTheSequence) {
    random_seed = 1776291;
    int a[5];
    for (int &v : a) v = varnRandomByte();
    random_seed = 1776291;
    for (int v : a) EXPECT_EQ(varnRandomByte(), v);
}

}  // namespace
