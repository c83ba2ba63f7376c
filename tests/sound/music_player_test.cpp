// The soundtrack player: error texts, and the fatal endings for soundtracks
// that are missing or cannot be played (the fatal exit code, a message that
// says why).
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fatal.h"
#include "app/shell.h"
#include "sound/music_player.h"
#include "sound/sound_test_env.h"
#include "sound/vorbis_fixture.h"

TEST(MusicErrorString, TheTable) {
    struct Case {
        int code;
        const char *text;
    } cases[] = {
        {0, "No errors"},
        {3, "Error initializing output device."},
        {9, "File not found"},
        {10, "Unknown file format"},
        {11, "Error loading file"},
        {12, "Not enough memory "},
        {13, "The version number of this file format is not supported"},
        {18, "Required Mediaplayer codec is not installed"},
        {19, "Unknown error"},
        {-1, "Unknown error"},
        {1000, "Unknown error"},
    };
    for (const Case &c : cases) EXPECT_STREQ(varnMusicErrorString(c.code), c.text) << c.code;
}

TEST(MusicCallback, OnlyTheEndRequestsQuit) {
    music_end_callback = show_music_end;  // as the start-up sets it
    quit_requested = 0;
    int data = 0;
    EXPECT_EQ(varnMusicCallback(nullptr, &data, 4, nullptr), 1);
    EXPECT_EQ(quit_requested.load(), 0);
    EXPECT_EQ(varnMusicCallback(nullptr, nullptr, 0, nullptr), 1);
    EXPECT_EQ(quit_requested.load(), 1);
    quit_requested = 0;
}

// Without a handler (a player used on its own) the end is only acknowledged.
TEST(MusicCallback, TheEndWithoutAHandlerChangesNothing) {
    music_end_callback = nullptr;
    quit_requested = 0;
    EXPECT_EQ(varnMusicCallback(nullptr, nullptr, 0, nullptr), 1);
    EXPECT_EQ(quit_requested.load(), 0);
    music_end_callback = show_music_end;
}

// Each case writes its soundtrack and opens it in a child process, which must
// end with the fatal exit code and the message on the error stream.
class BadSoundtrack : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void TearDown() override { remove(path.c_str()); }
    void write(const std::vector<unsigned char> &bytes) {
        path = sound_test_path("bad.ogg");
        ASSERT_TRUE(fixture_write(path, bytes));
    }
    std::string path;
};

TEST_F(BadSoundtrack, MissingFile) {
    path = sound_test_path("no_such_soundtrack.ogg");
    remove(path.c_str());
    EXPECT_EXIT(varnMusicOpen(path.c_str(), 138.0f, 0), ::testing::ExitedWithCode(VARN_EXIT_FATAL),
                "^/[^ ]*no_such_soundtrack.ogg not found\n");  // the fixed text, as it stands
}

TEST_F(BadSoundtrack, EmptyFile) {
    write({});
    EXPECT_EXIT(varnMusicOpen(path.c_str(), 138.0f, 0), ::testing::ExitedWithCode(VARN_EXIT_FATAL),
                "^quarrymoth: [^ ]*bad.ogg: Error loading file\n");
}

TEST_F(BadSoundtrack, NotVorbis) {
    std::string text = "RIFF....WAVEfmt this is no Ogg Vorbis file\n";
    write(std::vector<unsigned char>(text.begin(), text.end()));
    EXPECT_EXIT(varnMusicOpen(path.c_str(), 138.0f, 0), ::testing::ExitedWithCode(VARN_EXIT_FATAL),
                "bad.ogg: Unknown file format");
}

TEST_F(BadSoundtrack, Truncated) {
    std::vector<unsigned char> good = fixture_encode_ogg(fixture_tone(440, 1.0, 0.5f), 2);
    write(std::vector<unsigned char>(good.begin(), good.begin() + good.size() * 2 / 3));
    EXPECT_EXIT(varnMusicOpen(path.c_str(), 138.0f, 0), ::testing::ExitedWithCode(VARN_EXIT_FATAL),
                "bad.ogg: Error loading file");
}

TEST_F(BadSoundtrack, OggButNotVorbis) {
    // An Ogg page carrying something else: complete, flagged as the last.
    std::vector<unsigned char> page = {'O', 'g', 'g', 'S', 0, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                                       0,   0,   0,   0,   0, 0,    1, 5, 'h', 'e', 'l', 'l', 'o'};
    write(page);
    EXPECT_EXIT(varnMusicOpen(path.c_str(), 138.0f, 0), ::testing::ExitedWithCode(VARN_EXIT_FATAL), "bad.ogg: ");
}

// Any fatal error while the music plays (a GL error at the end of a frame,
// say) ends the process with the audio thread still running: cleanly.
TEST_F(BadSoundtrack, FatalWhilePlayingEndsCleanly) {
    write(fixture_encode_ogg(fixture_tone(440, 2.0, 0.5f), 2, 44100, 0.1f));
    EXPECT_EXIT(
        {
            varnMusicOpen(path.c_str(), 138.0f, 0);
            SDL_Delay(200);
            varnFatal("GL_INVALID_OPERATION");
        },
        ::testing::ExitedWithCode(VARN_EXIT_FATAL), "GL_INVALID_OPERATION");
}
