// Spectrum and bands: the pure computation on known signals, and the analysis
// of a stream's decoded audio at a position.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sound/music_player.h"
#include "sound/sound_device.h"
#include "sound/sound_stream.h"
#include "sound/sound_test_env.h"
#include "sound/band_analysis.h"
#include "sound/stream_window.h"
#include "sound/vorbis_fixture.h"

namespace {

int peak_bin(const float *bins) { return static_cast<int>(std::max_element(bins, bins + SPECTRUM_BINS) - bins); }

}  // namespace

TEST(Spectrum, FullScaleSineOf440HzPeaksInBin10NearOne) {
    // 440 Hz is 10.2 bins of 44100/1024 Hz.
    for (int channels : {1, 2}) {
        std::vector<float> tone = fixture_tone(440, 0.1, 1.0f, channels);
        float bins[SPECTRUM_BINS];
        varnSpectrumAt(tone.data(), static_cast<int64_t>(tone.size() / channels), channels, 3000, bins);
        EXPECT_EQ(peak_bin(bins), 10) << channels << " channels";
        EXPECT_GT(bins[10], 0.9f);
        EXPECT_LE(bins[10], 1.0f);
        // Far from the tone the Hann window leaves next to nothing.
        EXPECT_LT(bins[100], 1e-3f);
    }
}

TEST(Spectrum, SineOnABinGivesOneThere) {
    std::vector<float> tone = fixture_tone(44100.0 * 64 / SPECTRUM_WINDOW, 0.1, 1.0f, 1);
    float bins[SPECTRUM_BINS];
    varnSpectrumAt(tone.data(), static_cast<int64_t>(tone.size()), 1, 2048, bins);
    EXPECT_NEAR(bins[64], 1.0f, 1e-3f);
    // Half scale, half the value: magnitudes, not powers.
    for (float &v : tone) v *= 0.5f;
    varnSpectrumAt(tone.data(), static_cast<int64_t>(tone.size()), 1, 2048, bins);
    EXPECT_NEAR(bins[64], 0.5f, 1e-3f);
}

TEST(Spectrum, SilenceAndTheEdgesOfTheBuffer) {
    std::vector<float> tone = fixture_tone(1000, 0.1, 1.0f, 1);
    float bins[SPECTRUM_BINS];
    // Entirely before the start and entirely after the end: silence.
    for (int64_t position : {int64_t(0), int64_t(-5), int64_t(tone.size() + SPECTRUM_WINDOW)}) {
        varnSpectrumAt(tone.data(), static_cast<int64_t>(tone.size()), 1, position, bins);
        for (int k = 0; k < SPECTRUM_BINS; k++) ASSERT_EQ(bins[k], 0.0f) << "position " << position << " bin " << k;
    }
    // The window takes the samples before the position: partly in, partly silence.
    varnSpectrumAt(tone.data(), static_cast<int64_t>(tone.size()), 1, 600, bins);
    EXPECT_GT(*std::max_element(bins, bins + SPECTRUM_BINS), 0.1f);
}

TEST(Spectrum, EveryBinStaysWithinZeroToOne) {
    // A full-scale square wave plus an offset: harmonics everywhere, DC over 1.
    std::vector<float> square(8192);
    for (size_t i = 0; i < square.size(); i++) square[i] = ((i / 37) % 2 ? 1.0f : -1.0f) * 0.9f + 0.1f;
    square[4000] = 40.0f;  // and a click far beyond full scale
    float bins[SPECTRUM_BINS];
    varnSpectrumAt(square.data(), static_cast<int64_t>(square.size()), 1, 4500, bins);
    for (int k = 0; k < SPECTRUM_BINS; k++) {
        ASSERT_GE(bins[k], 0.0f) << k;
        ASSERT_LE(bins[k], 1.0f) << k;
    }
}

TEST(Spectrum, BandsAreThePlainSumsOfTheirBins) {
    float bins[SPECTRUM_BINS];
    float bands[4];
    std::fill(bins, bins + SPECTRUM_BINS, 0.01f);
    varnSpectrumBands(bins, bands);
    EXPECT_NEAR(bands[0], 0.16f, 1e-5f);
    EXPECT_NEAR(bands[1], 0.48f, 1e-5f);
    EXPECT_NEAR(bands[2], 0.64f, 1e-5f);
    EXPECT_NEAR(bands[3], 3.84f, 1e-4f);
    // Each band's edges: the first and last bin of every band land in it.
    struct Case {
        int bin, band;
    } cases[] = {{0, 0}, {15, 0}, {16, 1}, {63, 1}, {64, 2}, {127, 2}, {128, 3}, {511, 3}};
    for (const Case &c : cases) {
        std::fill(bins, bins + SPECTRUM_BINS, 0.0f);
        bins[c.bin] = 1.0f;
        varnSpectrumBands(bins, bands);
        for (int b = 0; b < 4; b++) EXPECT_EQ(bands[b], b == c.band ? 1.0f : 0.0f) << "bin " << c.bin;
    }
}

class StreamAnalysis : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(varnSoundInit(SOUND_RATE, SOUND_OUTPUT_MANUAL), 1); }
    void TearDown() override {
        music_stream = nullptr;
        varnStreamClose(stream);
        varnSoundClose();
        varnAnalyseReset();
    }
    void open(const std::vector<unsigned char> &file) {
        image = file;
        stream = varnStreamOpen(image.data(), image.size(), SOUND_STREAM_ONCE);
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(varnStreamPlay(stream, 0), 0);
    }
    void spectrum_at(int64_t position, float *bins) {
        float window[SPECTRUM_WINDOW];
        varnStreamWindow(stream, position, SPECTRUM_WINDOW, window);
        varnSpectrumAt(window, SPECTRUM_WINDOW, 1, SPECTRUM_WINDOW, bins);
    }
    std::vector<unsigned char> image;
    SoundStream *stream = nullptr;
};

TEST_F(StreamAnalysis, EncodedToneStillPeaksInBin10) {
    open(fixture_encode_ogg(fixture_tone(440, 1.0, 1.0f), 2));
    float bins[SPECTRUM_BINS];
    spectrum_at(30000, bins);
    EXPECT_EQ(peak_bin(bins), 10);
    EXPECT_GT(bins[10], 0.85f);
    EXPECT_LE(bins[10], 1.0f);
}

// The same position gives the same spectrum, however the analysis got there:
// stepping forward frame by frame, sitting still, or jumping from far away.
TEST_F(StreamAnalysis, SamePositionSameSpectrumWhateverCameBefore) {
    std::vector<float> pcm = fixture_tone(300, 3.0, 0.4f);
    std::vector<float> noise = fixture_tone(5123, 3.0, 0.2f);
    for (size_t i = 0; i < pcm.size(); i++) pcm[i] += noise[i] * static_cast<float>(i % 7) / 7.0f;
    open(fixture_encode_ogg(pcm, 2));
    const int64_t target = 70000;
    float stepped[SPECTRUM_BINS], still[SPECTRUM_BINS], jumped[SPECTRUM_BINS], back[SPECTRUM_BINS];
    for (int64_t p = 40000; p < target; p += 735) spectrum_at(p, stepped);  // 60 frames a second
    spectrum_at(target, stepped);
    spectrum_at(target, still);
    spectrum_at(120000, jumped);  // far ahead: seeks
    spectrum_at(target, jumped);  // far back: seeks again
    spectrum_at(target + 3000, back);
    spectrum_at(target, back);  // a little back: served from the recent samples
    for (int k = 0; k < SPECTRUM_BINS; k++) {
        ASSERT_EQ(stepped[k], still[k]) << k;
        ASSERT_EQ(stepped[k], jumped[k]) << k;
        ASSERT_EQ(stepped[k], back[k]) << k;
    }
}

TEST_F(StreamAnalysis, SilenceGivesZeroBands) {
    open(fixture_encode_ogg(fixture_silence(1.0), 2));
    music_stream = stream;
    varnStreamSetTime(stream, 500);
    music_bands[0] = music_bands[3] = 1.0f;
    varnAnalyse();
    for (int b = 0; b < 4; b++) EXPECT_EQ(music_bands[b], 0.0f) << b;
}

// varnAnalyse looks at the millisecond the clock reports, so after a seek it
// analyses exactly the requested place.
TEST_F(StreamAnalysis, AnalyseFollowsTheClockPosition) {
    std::vector<float> pcm = fixture_tone(440, 2.0, 1.0f);
    std::vector<float> high = fixture_tone(9000, 2.0, 1.0f);
    for (size_t i = pcm.size() / 2; i < pcm.size(); i++) pcm[i] = high[i];  // 440 Hz, then 9 kHz
    open(fixture_encode_ogg(pcm, 2));
    music_stream = stream;
    varnStreamSetTime(stream, 500);
    varnAnalyse();
    EXPECT_GT(music_bands[0], 0.8f);
    EXPECT_LT(music_bands[3], 0.1f);
    float bins[SPECTRUM_BINS], bands[4];
    spectrum_at(varnStreamMsToFrame(stream, 500), bins);
    varnSpectrumBands(bins, bands);
    for (int b = 0; b < 4; b++) EXPECT_EQ(music_bands[b], bands[b]) << b;
    varnStreamSetTime(stream, 1500);
    varnAnalyse();
    EXPECT_LT(music_bands[0], 0.1f);
    EXPECT_GT(music_bands[3], 0.8f);
}

TEST(Analyse, WithoutMusicTheBandsAreZero) {
    music_bands[2] = 5.0f;
    varnAnalyse();
    for (int b = 0; b < 4; b++) EXPECT_EQ(music_bands[b], 0.0f);
}
