// The output gain: untouched at 1, a ramp over one buffer to a new gain (no
// step in the middle of a buffer), and the first buffer at the gain set before it.
#include "sound/sound_gain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<float> mixed(int frames, float value) { return std::vector<float>(2 * frames, value); }

TEST(SoundGain, RampsOverOneBufferAndHolds) {
    // The first buffer takes the gain set before it, whole.
    varnSetSoundGain(0.25f);
    std::vector<float> b = mixed(64, 0.8f);
    varnApplySoundGain(b.data(), 64);
    for (float v : b) EXPECT_FLOAT_EQ(v, 0.2f);
    // A new gain: a ramp from the old one, ending on the new one, each frame
    // no further from the last than the ramp's step.
    varnSetSoundGain(1.0f);
    b = mixed(64, 0.8f);
    varnApplySoundGain(b.data(), 64);
    EXPECT_NEAR(b[0], 0.8f * (0.25f + 0.75f / 64), 1e-6);
    EXPECT_FLOAT_EQ(b[126], 0.8f);
    EXPECT_FLOAT_EQ(b[127], 0.8f);
    for (int i = 1; i < 64; i++) {
        EXPECT_GT(b[2 * i], b[2 * i - 2]) << i;
        EXPECT_NEAR(b[2 * i] - b[2 * i - 2], 0.8f * 0.75f / 64, 1e-6) << i;
        EXPECT_EQ(b[2 * i], b[2 * i + 1]) << "both channels alike";
    }
    // At 1 the samples pass untouched, bit for bit.
    b = mixed(64, 0.123456789f);
    varnApplySoundGain(b.data(), 64);
    for (float v : b) EXPECT_EQ(v, 0.123456789f);
    // Silence, down the ramp.
    varnSetSoundGain(0.0f);
    b = mixed(32, 1.0f);
    varnApplySoundGain(b.data(), 32);
    EXPECT_FLOAT_EQ(b[62], 0.0f);
    EXPECT_GT(b[0], 0.9f);
    b = mixed(32, 1.0f);
    varnApplySoundGain(b.data(), 32);
    for (float v : b) EXPECT_EQ(v, 0.0f);
    // Out of range, held.
    varnSetSoundGain(7.0f);
    EXPECT_EQ(varnGetSoundGain(), 1.0f);
    varnSetSoundGain(-1.0f);
    EXPECT_EQ(varnGetSoundGain(), 0.0f);
    varnSetSoundGain(1.0f);
    b = mixed(8, 1.0f);
    varnApplySoundGain(b.data(), 8);
}

}  // namespace
