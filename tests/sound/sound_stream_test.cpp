// The sound layer's streams on manual output: what comes out of the mix,
// sample by sample, against an independent decode of the same file.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sound/sound_device.h"
#include "sound/sound_stream.h"
#include "sound/sound_test_env.h"
#include "sound/stream_clock.h"
#include "sound/vorbis_fixture.h"

namespace {

// A rising sweep: every stretch of it differs from every other, so a seek
// that lands a few samples off shows.
std::vector<float> sweep(double seconds) {
    // The frame count is cut to a whole number, and each frame takes two floats, left then right:
    // 0.5 s gives 22050 frames and 44100 floats.
    const int rate = 44100;
    long frames = static_cast<long>(seconds * rate);
    std::vector<float> pcm(static_cast<size_t>(frames * 2));
    double phase = 0;
    for (long i = 0; i < frames; i++) {
        // The frequency climbs steadily from 200 Hz towards 3200 Hz. Adding each sample's step to
        // a running phase keeps the wave continuous while its frequency changes.
        phase += 2.0 * M_PI * (200.0 + 3000.0 * i / frames) / rate;
        pcm[2 * i] = 0.5f * static_cast<float>(sin(phase));
        // The right channel is half as loud and runs at 1.5 times the left one's frequency, so
        // swapped or merged channels fail the comparison too.
        pcm[2 * i + 1] = 0.25f * static_cast<float>(sin(phase * 1.5));
    }
    return pcm;
}

// The whole file decoded straight through by libvorbisfile, interleaved stereo.
std::vector<float> reference_decode(const std::vector<unsigned char> &file) {
    std::string path = sound_test_path("reference.ogg");
    EXPECT_TRUE(fixture_write(path, file));
    OggVorbis_File vf;
    std::vector<float> out;
    // A failed open gives an empty reference, which a comparison without wrapping then rejects at
    // its bounds check.
    if (ov_fopen(path.c_str(), &vf) != 0) return out;
    for (;;) {
        float **pcm;
        int link;
        // One call may return fewer than the 4096 frames asked for; 0 means the end and a negative
        // value an error, and both stop the loop. The buffers belong to libvorbisfile, so the
        // samples are copied out before the next call. Reading pcm[1] requires a file with at
        // least two channels.
        long n = ov_read_float(&vf, &pcm, 4096, &link);
        if (n <= 0) break;
        for (long i = 0; i < n; i++) {
            out.push_back(pcm[0][i]);
            out.push_back(pcm[1][i]);
        }
    }
    ov_clear(&vf);
    remove(path.c_str());
    return out;
}

int end_calls = 0;
// A null data argument marks the end report, so calls that carry data are not counted.
signed char count_end(SoundStream *, void *data, int, void *) {
    if (!data) end_calls++;
    return 1;
}

// With manual output the tests drive the mixing themselves through mix(), so positions can be
// checked as exact frame counts rather than against real time. The device must be open before a
// stream is, and the stream is closed before the device.
class ManualStream : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(varnSoundInit(SOUND_RATE, SOUND_OUTPUT_MANUAL), 1);
        end_calls = 0;
    }
    void TearDown() override {
        varnStreamClose(stream);
        varnSoundClose();
    }
    // The callback is set before playback starts, so even an end reached in the first mix is
    // counted. A refused file leaves the member null and is returned as null for the test to
    // assert on.
    SoundStream *open(const std::vector<unsigned char> &file, int mode) {
        stream = varnStreamOpen(file.data(), file.size(), mode);
        if (stream) {
            varnStreamSetEndCallback(stream, count_end, nullptr);
            EXPECT_EQ(varnStreamPlay(stream, 0), 0);
        }
        return stream;
    }
    std::vector<float> mix(int frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        varnSoundMix(out.data(), frames);
        return out;
    }
    SoundStream *stream = nullptr;
};

// Checks `out` (interleaved stereo) against the reference from `first` on,
// wrapping at the reference's end when `wrap` is set.
void expect_matches(const std::vector<float> &out, const std::vector<float> &ref, long first, bool wrap) {
    // An ASSERT in here leaves only this helper, at the first frame that differs; the calling test
    // carries on.
    long ref_frames = static_cast<long>(ref.size() / 2);
    long frames = static_cast<long>(out.size() / 2);
    for (long i = 0; i < frames; i++) {
        long f = first + i;
        // For a reference of 4410 frames, mix frame 4500 counted from first = 0 is compared with
        // file frame 90.
        if (wrap) f %= ref_frames;
        // Without wrapping, output longer than the rest of the reference fails here instead of
        // reading past its end.
        ASSERT_LT(f, ref_frames);
        ASSERT_NEAR(out[2 * i], ref[2 * f], 1e-6) << "frame " << i << " of the mix, file frame " << f;
        ASSERT_NEAR(out[2 * i + 1], ref[2 * f + 1], 1e-6) << "frame " << i << " of the mix, file frame " << f;
    }
}

}  // namespace

TEST_F(ManualStream, PlaysTheFileFromItsStartAndCountsFrames) {
    std::vector<unsigned char> file = fixture_encode_ogg(sweep(0.5), 2);
    std::vector<float> ref = reference_decode(file);
    ASSERT_NE(open(file, SOUND_STREAM_ONCE), nullptr);
    EXPECT_EQ(stream->total_frames, 22050);
    EXPECT_EQ(static_cast<long>(ref.size() / 2), 22050);
    EXPECT_EQ(varnStreamGetFrame(stream), 0);
    expect_matches(mix(1000), ref, 0, false);
    EXPECT_EQ(varnStreamGetFrame(stream), 1000);
    expect_matches(mix(1000), ref, 1000, false);
    // Milliseconds are truncated: 2000 frames are 45.35 ms and read as 45.
    EXPECT_EQ(varnStreamGetTime(stream), 2000 * 1000 / 44100);
}

TEST_F(ManualStream, SeeksAreSampleAccurateAndReadBackAtOnce) {
    std::vector<unsigned char> file = fixture_encode_ogg(sweep(1.0), 2);
    std::vector<float> ref = reference_decode(file);
    ASSERT_NE(open(file, SOUND_STREAM_ONCE), nullptr);
    mix(512);
    // Rounding up makes the time read back as requested. 1 ms is 44.1 frames: frame 44 would
    // truncate to 0 ms, while frame 45 reads 1 ms. In the same way 333 ms is 14685.3 frames and
    // becomes 14686.
    struct Case {
        int ms;
        long frame;  // first frame of that millisecond, rounded up
    } cases[] = {{700, 30870}, {1, 45}, {333, 14686}, {0, 0}, {-250, 0}};
    for (const Case &c : cases) {
        varnStreamSetTime(stream, c.ms);
        // The new position must be readable before any audio from it has been mixed, and the mix
        // that follows must start at exactly that frame.
        EXPECT_EQ(varnStreamGetFrame(stream), c.frame) << c.ms << " ms, before the mix";
        EXPECT_EQ(varnStreamGetTime(stream), c.ms < 0 ? 0 : c.ms);
        expect_matches(mix(777), ref, c.frame, false);
        EXPECT_EQ(varnStreamGetFrame(stream), c.frame + 777);
    }
    // Backwards and forwards within one stretch of the file.
    varnStreamSetFrame(stream, 12345);
    expect_matches(mix(300), ref, 12345, false);
    // The mix before this one stopped at frame 12645, so this goes back 645 frames, into audio
    // that has partly been played already.
    varnStreamSetFrame(stream, 12000);
    expect_matches(mix(300), ref, 12000, false);
    EXPECT_EQ(end_calls, 0);
}

TEST_F(ManualStream, NonLoopingEndIsReportedExactlyOnce) {
    std::vector<unsigned char> file = fixture_encode_ogg(sweep(0.1), 2);
    std::vector<float> ref = reference_decode(file);
    ASSERT_NE(open(file, SOUND_STREAM_ONCE), nullptr);
    long total = stream->total_frames;
    // Asking for 600 frames more than the file holds puts the end inside a single mix: the music
    // must fill the first part and silence the rest.
    std::vector<float> out = mix(static_cast<int>(total) + 600);
    EXPECT_EQ(end_calls, 1);
    for (long i = total; i < total + 600; i++) ASSERT_EQ(out[2 * i], 0.0f) << "after the end, frame " << i;
    // The silent tail is cut off first, because the comparison does not wrap and would fail past
    // the reference's last frame.
    out.resize(static_cast<size_t>(total) * 2);
    expect_matches(out, ref, 0, false);
    mix(2048);
    mix(2048);
    EXPECT_EQ(end_calls, 1);
    // The position stays at the total and does not count the silence mixed after it.
    EXPECT_EQ(varnStreamGetFrame(stream), total);
    // Played again after a seek back, the end is not reported a second time.
    varnStreamSetFrame(stream, 0);
    mix(static_cast<int>(total) + 100);
    EXPECT_EQ(end_calls, 1);
}

TEST_F(ManualStream, SeekPastTheEndEndsTheStream) {
    std::vector<unsigned char> file = fixture_encode_ogg(sweep(0.2), 2);
    ASSERT_NE(open(file, SOUND_STREAM_ONCE), nullptr);
    // 5000 ms would be frame 220500, but the file has 8820, so the position is held at the total.
    // The end is expected to be reported by the time the next mix returns.
    varnStreamSetTime(stream, 5000);
    EXPECT_EQ(varnStreamGetFrame(stream), stream->total_frames);
    std::vector<float> out = mix(1024);
    EXPECT_EQ(end_calls, 1);
    for (float v : out) ASSERT_EQ(v, 0.0f);
}

TEST_F(ManualStream, LoopingRestartsAtZeroWithoutReportingTheEnd) {
    std::vector<unsigned char> file = fixture_encode_ogg(sweep(0.1), 2);
    std::vector<float> ref = reference_decode(file);
    ASSERT_NE(open(file, SOUND_STREAM_LOOP), nullptr);
    long total = stream->total_frames;
    // Three and a half times through in uneven mixes; the seam is seamless.
    std::vector<float> all;
    long mixed = 0;
    // The file has 4410 frames, so this runs for 16 mixes. Since 1000 does not divide 4410, the
    // seam falls inside a mix: the fifth covers frames 4000 to 4999 and leaves the position at
    // 590.
    while (mixed < total * 7 / 2) {
        std::vector<float> out = mix(1000);
        all.insert(all.end(), out.begin(), out.end());
        mixed += 1000;
        EXPECT_EQ(varnStreamGetFrame(stream), mixed % total);
    }
    expect_matches(all, ref, 0, true);
    EXPECT_EQ(end_calls, 0);
    // Past the end, looping: from 0 again.
    varnStreamSetFrame(stream, total + 10);
    // A seek past the end does not carry the excess over: total + 10 reads back as 0, not 10.
    EXPECT_EQ(varnStreamGetFrame(stream), 0);
    expect_matches(mix(200), ref, 0, false);
    EXPECT_EQ(end_calls, 0);
}

TEST_F(ManualStream, PausedStreamHoldsItsPositionAndIsSilent) {
    std::vector<unsigned char> file = fixture_encode_ogg(sweep(0.5), 2);
    std::vector<float> ref = reference_decode(file);
    ASSERT_NE(open(file, SOUND_STREAM_ONCE), nullptr);
    mix(1000);
    varnStreamSetPaused(stream, 1);
    // These 500 frames of silence do not count towards the position, so after the pause the music
    // resumes at frame 1000 with nothing skipped.
    for (float v : mix(500)) ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(varnStreamGetFrame(stream), 1000);
    varnStreamSetPaused(stream, 0);
    expect_matches(mix(500), ref, 1000, false);
    EXPECT_EQ(varnStreamGetFrame(stream), 1500);
}

TEST_F(ManualStream, MonoFilesPlayOnBothChannels) {
    std::vector<unsigned char> file = fixture_encode_ogg(fixture_tone(440, 0.2, 0.5f, 1), 1);
    ASSERT_NE(open(file, SOUND_STREAM_ONCE), nullptr);
    std::vector<float> out = mix(4000);
    float peak = 0;
    for (int i = 0; i < 4000; i++) {
        // Exact equality is meant: both channels carry the same decoded sample. The peak below has
        // a tolerance because Vorbis is lossy.
        ASSERT_EQ(out[2 * i], out[2 * i + 1]);
        peak = std::max(peak, out[2 * i]);
    }
    EXPECT_NEAR(peak, 0.5f, 0.05f);
}

// Files that cannot be played are refused at open, with the error code the
// player turns into its message.
TEST_F(ManualStream, RefusesFilesItCannotPlay) {
    std::vector<unsigned char> good = fixture_encode_ogg(sweep(0.5), 2);
    std::vector<unsigned char> text(good.size(), 'x');
    std::vector<unsigned char> half(good.begin(), good.begin() + good.size() / 2);
    // 20 bytes are less than the fixed 27-byte header of an Ogg page, so not even the first page
    // can be read.
    std::vector<unsigned char> header_only(good.begin(), good.begin() + 20);
    std::vector<unsigned char> trailing = good;
    trailing.push_back('!');
    std::vector<unsigned char> other_rate = fixture_encode_ogg(fixture_silence(0.2, 2, 48000), 2, 48000);
    std::vector<unsigned char> surround = fixture_encode_ogg(std::vector<float>(4410 * 3, 0.0f), 3);
    struct Case {
        const char *what;
        const std::vector<unsigned char> *file;
        // The size is given apart from the vector so that the empty case can pass a valid pointer
        // with a length of 0.
        size_t size;
        int error;
    } cases[] = {
        {"empty", &good, 0, SOUND_ERR_FILE_BAD},
        {"not Ogg at all", &text, text.size(), SOUND_ERR_FILE_FORMAT},
        {"cut in half", &half, half.size(), SOUND_ERR_FILE_BAD},
        {"cut inside the first page", &header_only, header_only.size(), SOUND_ERR_FILE_BAD},
        {"bytes after the last page", &trailing, trailing.size(), SOUND_ERR_FILE_BAD},
        {"48000 Hz", &other_rate, other_rate.size(), SOUND_ERR_FILE_FORMAT},
        {"three channels", &surround, surround.size(), SOUND_ERR_FILE_FORMAT},
    };
    for (const Case &c : cases) {
        // Clearing the error first ensures that the code checked below comes from this open and
        // not from the case before.
        varnSoundSetError(SOUND_OK);
        EXPECT_EQ(varnStreamOpen(c.file->data(), c.size, SOUND_STREAM_ONCE), nullptr) << c.what;
        EXPECT_EQ(varnSoundGetError(), c.error) << c.what;
    }
    // After all the refusals the intact file must still open, which also shows that the damaged
    // variants fail because of what was changed in them.
    EXPECT_NE(open(good, SOUND_STREAM_ONCE), nullptr);
}

// This uses no fixture because it has to start with the device closed.
TEST(SoundDevice, StreamsNeedAnOpenDeviceAndOnlyOneOpensAtATime) {
    std::vector<unsigned char> file = fixture_encode_ogg(fixture_silence(0.1), 2);
    EXPECT_EQ(varnStreamOpen(file.data(), file.size(), SOUND_STREAM_ONCE), nullptr);
    EXPECT_EQ(varnSoundGetError(), SOUND_ERR_NOT_INITIALISED);
    ASSERT_EQ(varnSoundInit(SOUND_RATE, SOUND_OUTPUT_MANUAL), 1);
    EXPECT_EQ(varnSoundInit(SOUND_RATE, SOUND_OUTPUT_MANUAL), 0);
    EXPECT_EQ(varnSoundGetError(), SOUND_ERR_INITIALISED);
    SoundStream *a = varnStreamOpen(file.data(), file.size(), SOUND_STREAM_ONCE);
    SoundStream *b = varnStreamOpen(file.data(), file.size(), SOUND_STREAM_ONCE);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(varnStreamPlay(a, 0), 0);
    // Two streams may be open together, but only one may play: b is refused while a holds the
    // place and accepted once a is closed.
    EXPECT_EQ(varnStreamPlay(b, 0), -1);
    EXPECT_EQ(varnSoundGetError(), SOUND_ERR_PLAY);
    varnStreamClose(a);
    EXPECT_EQ(varnStreamPlay(b, 0), 0);
    varnStreamClose(b);
    varnSoundClose();
    varnSoundClose();  // twice is harmless
}

// Where the device cannot be opened, the output falls back to SDL's silent
// dummy device with one line on stderr; asked for on purpose, it is silent
// without a word. Either way the device mixes in real time.
TEST(SoundDevice, FallsBackToTheSilentDeviceWhereNoneOpens) {
    struct Case {
        const char *driver;
        int asked, got;
        bool warns;
    } cases[] = {
        {"no-such-driver", SOUND_OUTPUT_DEVICE, SOUND_OUTPUT_SILENT, true},
        {"no-such-driver", SOUND_OUTPUT_SILENT, SOUND_OUTPUT_SILENT, false},
        {"dummy", SOUND_OUTPUT_DEVICE, SOUND_OUTPUT_DEVICE, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.driver << ", asked for output " << c.asked);
        // The variable applies to the whole process and has to be set before the device is opened,
        // which is when the driver is chosen.
        SDL_setenv_unsafe("SDL_AUDIODRIVER", c.driver, 1);
        testing::internal::CaptureStderr();
        int opened = varnSoundInit(SOUND_RATE, c.asked);
        std::string err = testing::internal::GetCapturedStderr();
        // The dummy driver is put back before the first assertion, so a failure here cannot leave
        // the bad name behind for later tests.
        SDL_setenv_unsafe("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(opened, 1);
        EXPECT_EQ(sound_device.output, c.got);
        if (c.warns) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_EQ(err.rfind("quarrymoth: no sound device (", 0), 0u) << err;
            EXPECT_NE(err.find("playing silently in real time\n"), std::string::npos) << err;
            // The first newline must also be the last character, which rules out a second line.
            EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        } else {
            EXPECT_EQ(err, "");
        }
        auto mixed = [] {
            // The device mixes on its own while the test polls, so the counter is read under the
            // device's lock.
            std::lock_guard<std::mutex> hold(sound_device.lock);
            return sound_device.frames_mixed;
        };
        // Waits at most about two seconds for a tenth of a second of audio, polling so that a
        // quick device does not cost the full wait.
        for (int i = 0; i < 400 && mixed() < SOUND_RATE / 10; i++) SDL_Delay(5);
        EXPECT_GE(mixed(), SOUND_RATE / 10);
        varnSoundClose();
    }
}
