// The settings file: its text both ways, and the file itself in a scratch
// folder: a round trip, a damaged file moved aside, an unwritable folder, a
// value out of range, a newer version's file; and how the saved choices sit
// under the command line.
#include "app/saved_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/settings.h"
#include "platform/display.h"

namespace {

// Tests the settings first as text and then as a file. The SettingsText tests pass strings through
// varnFormatSettings() and varnParseSettings() without touching the disk. The SettingsFolder tests
// point XDG_CONFIG_HOME at a new folder under /tmp and load, save and reset a real file there,
// through the global saved_settings. What a load finds decides what a later save may do, so each
// folder test begins by loading a file that is not there. Near the end, a saved file and a command
// line are put together to see which value wins.
SettingsRead parse_text(const std::string &text, SavedSettings *s, std::string *problem = nullptr) {
    char p[300];
    SettingsRead r = varnParseSettings(text.data(), text.size(), s, p, sizeof p);
    // Copied whatever the result, because a value out of range is described here while the read
    // still returns SETTINGS_READ. With nothing to report the text has to be empty.
    if (problem) *problem = p;
    return r;
}

std::string read_file(const std::string &path) {
    FILE *f = fopen(path.c_str(), "rb");
    // A text that no settings file holds, so a missing file shows up as a plain mismatch in the
    // comparison.
    if (!f) return "<missing>";
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    fclose(f);
    return text;
}

void write_file(const std::string &path, const std::string &text) {
    FILE *f = fopen(path.c_str(), "wb");
    // ASSERT_NE needs a function that returns void. It leaves only this helper: the calling test
    // is marked failed but runs on.
    ASSERT_NE(f, nullptr) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// True for a folder as well as for a file.
bool exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

// A scratch folder as the settings folder's parent, with what the program
// says on stderr caught.
struct SettingsFolder : ::testing::Test {
    // root stands for the user's configuration folder, dir is the program's folder in it and file
    // the settings in that. SetUp() makes only root, so a test that writes the file itself has to
    // make dir first.
    std::string root, dir, file;
    void SetUp() override {
        // mkdtemp() writes the chosen name over the X's, so this has to be an array of its own and
        // not a pointer to a literal.
        char name[] = "/tmp/settings-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
        dir = root + "/quarrymoth";
        file = dir + "/settings.ini";
        // varnUseSavedSettings() and varnResetSettings() are given no path and find the file
        // through this variable, so it must lead to the same place as file, which load() and
        // save() pass.
        setenv("XDG_CONFIG_HOME", root.c_str(), 1);
        // A fresh start, as a run reads its missing file: whatever an earlier
        // test in this process read (a newer version's) no longer holds.
        varnLoadSettingsFile(file.c_str());
    }
    void TearDown() override {
        // One test takes away the right to write in dir, and rm could not then delete the file
        // inside it. Where dir was never made the call fails, which does not matter here.
        chmod(dir.c_str(), 0755);
        std::string command = "rm -rf '" + root + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
    // Loads the file and returns what went to stderr.
    std::string load() {
        ::testing::internal::CaptureStderr();
        varnLoadSettingsFile(file.c_str());
        return ::testing::internal::GetCapturedStderr();
    }
    // Returns what went to stderr and hands the save's own result back through error, 0 for
    // success.
    std::string save(int *error) {
        ::testing::internal::CaptureStderr();
        *error = varnSaveSettingsFile(file.c_str());
        return ::testing::internal::GetCapturedStderr();
    }
};

// Counts line ends, so a message of one line has to finish with a newline to count as 1.
int lines(const std::string &text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

}  // namespace

TEST(SettingsText, RoundTripKeepsEverySetting) {
    // The choices are set away from their defaults, since a setting lost on the way would come
    // back as its default and go unnoticed if it had been left there.
    SavedSettings s;
    varnDefaultSavedSettings(&s);
    s.width = 1366;
    s.height = 768;
    s.fullscreen = 0;
    s.loop = 1;
    s.vsync = 0;
    s.fsaa = 1;
    s.reduce_flashing = 1;
    s.volume = 70;
    s.muted = 1;
    snprintf(s.swap_warned, sizeof s.swap_warned, "host / Mesa llvmpipe / 4.5 (Compatibility Profile) Mesa 22.3.6");
    char text[SETTINGS_FILE_MAX];
    ASSERT_TRUE(varnFormatSettings(&s, text, sizeof text));
    EXPECT_EQ(text[0], '#') << "the file opens with its comments";
    SavedSettings back;
    std::string problem;
    ASSERT_EQ(parse_text(text, &back, &problem), SETTINGS_READ) << text;
    EXPECT_EQ(problem, "");
    // Compares the whole struct, so a field added later is covered without a line here, provided
    // it is set above. It also takes in padding and the bytes after the end of swap_warned, so
    // both structs must have been filled from the same starting bytes.
    EXPECT_EQ(memcmp(&s, &back, sizeof s), 0) << text;
}

TEST(SettingsText, NothingSavedReadsAsNothingSaved) {
    SavedSettings s, back;
    varnDefaultSavedSettings(&s);
    char text[SETTINGS_FILE_MAX];
    ASSERT_TRUE(varnFormatSettings(&s, text, sizeof text));
    // Searches the whole text, comments included, so the comments written at the top of the file
    // may not contain this word either.
    EXPECT_EQ(strstr(text, "mode"), nullptr) << "no mode when none was chosen";
    ASSERT_EQ(parse_text(text, &back), SETTINGS_READ);
    // A width of 0 means no size was saved, and -1 in a switch means no choice was made, which is
    // not the same as 0 for off. The volume has no such mark and is simply full.
    EXPECT_EQ(back.width, 0);
    EXPECT_EQ(back.fullscreen, -1);
    EXPECT_EQ(back.reduce_flashing, -1);
    EXPECT_EQ(back.volume, VOLUME_MAX);
}

TEST(SettingsText, WrittenByHandReadsLikeTheProgramsOwn) {
    SavedSettings s;
    std::string problem;
    // Covers what an editor or a person may do differently: carriage returns, both comment signs,
    // an indented comment, spaces or none around the equals sign, words for 1 and 0, a capital X.
    // Comments may stand before the version line, but no setting may.
    const char *text =
        "; by hand\r\n"
        "  # indented comment\n"
        "version=1\r\n"
        "\n"
        "reduce_flashing   =   yes\n"
        "fullscreen = off\n"
        "mode = 800X600";  // no newline at the end
    ASSERT_EQ(parse_text(text, &s, &problem), SETTINGS_READ) << problem;
    EXPECT_EQ(s.reduce_flashing, 1);
    EXPECT_EQ(s.fullscreen, 0);
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
}

// Each damaged or foreign text: the defaults, and the line that says what is wrong.
TEST(SettingsText, DamagedOrForeignTextGivesTheDefaults) {
    // text is a std::string because one row holds zero bytes. Its length of 22 is 12 for the
    // version line, 8 for 'loop = 1' and 2 zero bytes; as a C string it would end at 20 and read
    // as a good file.
    struct Case {
        std::string text;
        const char *says;
    } cases[] = {
        {"reduce_flashing = 1\nversion = 1\n", "line 1: no \"version = N\""},
        {"[General]\nversion = 1\n", "line 1: not \"name = value\""},
        {"version = 1\nreduce_flashing = 1\nvolume 70\n", "line 3: not \"name = value\""},
        {"version = 1\nreduce_flashing = 1\ncolour = red\n", "line 3: unknown setting 'colour'"},
        {"version = one\n", "line 1: no \"version = N\""},
        {"# only comments\n", "no \"version = N\" line"},
        {"", "no \"version = N\" line"},
        {std::string("version = 1\nloop = 1\0\0\0", 22), "not a text file"},
        {"version = 1\nmode = " + std::string(2000, '9') + "\n", "line 2: a line too long"},
        {"version = 1\n" + std::string(SETTINGS_FILE_MAX, '#'), "longer than a settings file"},
    };
    for (const Case &c : cases) {
        SavedSettings s;
        std::string problem;
        EXPECT_EQ(parse_text(c.text, &s, &problem), SETTINGS_DAMAGED) << c.says;
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
        // Some rows set reduce_flashing = 1 before the damaged line, so -1 here shows that good
        // lines already read are dropped again.
        EXPECT_EQ(s.reduce_flashing, -1) << "nothing of a damaged file is used: " << c.says;
        EXPECT_EQ(s.loop, -1) << c.says;
    }
}

// A value out of range: that setting's default, the others read.
TEST(SettingsText, ValueOutOfRangeTakesItsDefault) {
    struct Case {
        const char *line;
        const char *says;
    } cases[] = {
        {"volume = 250", "volume '250' is not from 0 to 100"},
        {"volume = -5", "volume '-5' is not from 0 to 100"},
        {"mode = 100x100", "mode '100x100' is not a size"},
        {"mode = 99999x99999", "mode '99999x99999' is not a size"},
        {"mode = 800x600x2", "mode '800x600x2'"},
        {"mode = desktop", "mode 'desktop'"},
        {"fsaa = 2", "fsaa '2' is not 0 or 1"},
        {"mute = maybe", "mute 'maybe' is not 0 or 1"},
    };
    for (const Case &c : cases) {
        SavedSettings s;
        std::string problem;
        std::string text = std::string("version = 1\nloop = 1\n") + c.line + "\nreduce_flashing = 1\n";
        // Unlike an unknown name, which makes the file damaged, a bad value still counts as read.
        EXPECT_EQ(parse_text(text, &s, &problem), SETTINGS_READ) << c.line;
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
        EXPECT_EQ(problem.rfind("line 3: ", 0), 0u) << problem;
        EXPECT_EQ(s.loop, 1) << c.line;
        EXPECT_EQ(s.reduce_flashing, 1) << c.line;
        EXPECT_EQ(s.volume, VOLUME_MAX) << c.line;
        EXPECT_EQ(s.width, 0) << c.line;
        EXPECT_EQ(s.fsaa, -1) << c.line;
        EXPECT_EQ(s.muted, 0) << c.line;
    }
}

TEST(SettingsText, NewerVersionKeepsWhatThisOneKnows) {
    SavedSettings s;
    std::string problem;
    const char *text =
        "version = 3\n"
        "reduce_flashing = 1\n"
        "colour_blind_palette = deuteranopia\n"
        "volume = 40\n";
    // colour_blind_palette is unknown here. In a version 1 file such a name means damage; under a
    // higher version number it is passed over and the line after it is still read.
    ASSERT_EQ(parse_text(text, &s, &problem), SETTINGS_NEWER) << problem;
    EXPECT_EQ(s.version, 3);
    EXPECT_EQ(s.reduce_flashing, 1);
    EXPECT_EQ(s.volume, 40);
}

TEST_F(SettingsFolder, RoundTripThroughTheFileInAFreshHome) {
    varnDefaultSavedSettings(&saved_settings);
    saved_settings.reduce_flashing = 1;
    saved_settings.width = 1024;
    saved_settings.height = 768;
    saved_settings.volume = 30;
    int error = -1;
    // dir does not exist yet, so the save has to make the folder as well as the file.
    EXPECT_EQ(save(&error), "");
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(exists(file + ".new")) << "the temporary file is gone";
    // Wipes the values in memory, so that those checked below can only have come from the file.
    varnDefaultSavedSettings(&saved_settings);
    EXPECT_EQ(load(), "");
    EXPECT_EQ(saved_settings.reduce_flashing, 1);
    EXPECT_EQ(saved_settings.width, 1024);
    EXPECT_EQ(saved_settings.volume, 30);
}

TEST_F(SettingsFolder, MissingFileIsQuietDefaults) {
    // A value left over from before, to show that loading a missing file sets the defaults and
    // does not just leave things as they were.
    saved_settings.reduce_flashing = 1;
    EXPECT_EQ(load(), "");
    EXPECT_EQ(saved_settings.reduce_flashing, -1);
}

TEST_F(SettingsFolder, DamagedFileIsMovedAsideWithOneLine) {
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    write_file(file, "<html>not ours</html>\n");
    std::string err = load();
    EXPECT_EQ(lines(err), 1) << err;
    EXPECT_NE(err.find("damaged"), std::string::npos) << err;
    EXPECT_NE(err.find(file + ".bad"), std::string::npos) << "says where the file went: " << err;
    EXPECT_EQ(read_file(file + ".bad"), "<html>not ours</html>\n") << "kept whole";
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(saved_settings.reduce_flashing, -1);
    // The next save writes a fresh file beside the one kept.
    saved_settings.loop = 1;
    // Starts at -1 because 0 means success; the check below can pass only if the save reported it.
    int error = -1;
    // A damaged file does not block saving as a newer version's does: it has been moved away, so
    // there is nothing to write over.
    save(&error);
    EXPECT_EQ(error, 0);
    EXPECT_NE(read_file(file).find("loop = 1"), std::string::npos);
    EXPECT_EQ(read_file(file + ".bad"), "<html>not ours</html>\n");
}

TEST_F(SettingsFolder, ValueOutOfRangeInTheFileSaysSoOnce) {
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    write_file(file, "version = 1\nvolume = 900\nloop = 1\n");
    std::string err = load();
    EXPECT_EQ(lines(err), 1) << err;
    EXPECT_NE(err.find("volume '900'"), std::string::npos) << err;
    EXPECT_EQ(saved_settings.volume, VOLUME_MAX);
    EXPECT_EQ(saved_settings.loop, 1);
    EXPECT_TRUE(exists(file)) << "a bad value is no reason to move the file";
}

TEST_F(SettingsFolder, NewerVersionsFileIsReadButNeverWrittenOver) {
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    const char *newer = "version = 2\nreduce_flashing = 1\nsubtitles = on\n";
    write_file(file, newer);
    std::string err = load();
    EXPECT_EQ(lines(err), 1) << err;
    EXPECT_NE(err.find("newer version"), std::string::npos) << err;
    EXPECT_EQ(saved_settings.reduce_flashing, 1);
    saved_settings.volume = 10;
    int error = -1;
    EXPECT_EQ(save(&error), "") << "said once, at reading";
    // Compares the whole text, so the subtitles line, which this version does not know, has to
    // survive too.
    EXPECT_EQ(read_file(file), newer);
}

TEST_F(SettingsFolder, UnwritableFolderGivesOneLineAndLeavesTheFile) {
    if (geteuid() == 0) {
        // Root writes anywhere: a file standing where the folder belongs
        // cannot be written under by anybody.
        write_file(dir, "a file, not a folder\n");
    } else {
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        write_file(file, "version = 1\nloop = 1\n");
        // 0555 allows reading and entering the folder but not creating anything in it, so the
        // temporary file cannot be made.
        ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    }
    varnDefaultSavedSettings(&saved_settings);
    saved_settings.volume = 20;
    // Starts at the success value here, so that the check for a failure passes only if the save
    // sets something else.
    int error = 0;
    std::string err = save(&error);
    EXPECT_NE(error, 0);
    EXPECT_EQ(lines(err), 1) << err;
    EXPECT_NE(err.find("cannot save the settings in " + file), std::string::npos) << err;
    // Only the branch without root wrote a settings file. Under root, dir is itself a plain file
    // and there is nothing to read.
    if (geteuid() != 0) {
        EXPECT_EQ(read_file(file), "version = 1\nloop = 1\n");
    }
}

TEST_F(SettingsFolder, ReplacedFileIsNeverAPart) {
    // What the reader sees is the old file or the new one: the new text is
    // complete in the temporary file before it takes the name.
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    write_file(file, "version = 1\nloop = 1\n");
    // A folder cannot be opened for writing, not even by root, so the save fails at its first
    // step, before it has touched the settings file.
    ASSERT_EQ(mkdir((file + ".new").c_str(), 0755), 0);  // the temporary name cannot be made
    varnDefaultSavedSettings(&saved_settings);
    int error = 0;
    save(&error);
    EXPECT_NE(error, 0);
    EXPECT_EQ(read_file(file), "version = 1\nloop = 1\n") << "the old file stays whole";
}

// The saved choices sit under the command line: an option given stands for
// its run, the others come from the file; offline renders read nothing.
TEST_F(SettingsFolder, CommandLineStandsOverTheSavedChoices) {
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    write_file(file, "version = 1\nmode = 1024x768\nfullscreen = 0\nvsync = 0\nreduce_flashing = 1\nloop = 1\n");
    // The expected values are those after both sources are joined. In the second row the size,
    // fullscreen and vsync come from the command line, while reduce flashing and loop still come
    // from the file. A vsync_option not given takes the file's 0 in place of -1.
    struct Case {
        std::vector<const char *> args;
        int width, fullscreen, vsync_option, reduce, loop;
    } cases[] = {
        {{}, 1024, 0, 0, 1, 1},
        {{"--mode", "800x600", "--fullscreen", "--vsync"}, 800, 1, 1, 1, 1},
        {{"--no-dialog"}, 1024, 0, 0, 1, 1},
        {{"--video", "/tmp/x.mp4"}, 640, 0, 0, 0, 0},  // the defaults: nothing saved is read
    };
    for (const Case &c : cases) {
        std::vector<const char *> args = c.args;
        args.insert(args.begin(), "quarrymoth");
        // The order matters: defaults, then the command line, then the saved choices, which fill
        // in only what was not given. parse() does not fit here because it keeps its argument list
        // to itself, and varnUseSavedSettings() needs the same list again.
        varnSetDefaultSettings();
        Options options;
        FILE *sink = tmpfile();
        ASSERT_EQ(varnParseOptions(static_cast<int>(args.size()), const_cast<char **>(args.data()), &options, sink,
                                   sink),
                  OPTIONS_RUN);
        ::testing::internal::CaptureStderr();
        varnUseSavedSettings(static_cast<int>(args.size()), const_cast<char **>(args.data()), &options);
        // A good file is read without a word, and so is the offline render that skips it.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        fclose(sink);
        // args[0] is the program name added above, so the row's first option is args[1], if there
        // is one.
        std::string what = args.size() > 1 ? args[1] : "no options";
        EXPECT_EQ(screen_width, c.width) << what;
        EXPECT_EQ(fullscreen, c.fullscreen) << what;
        EXPECT_EQ(options.vsync_option, c.vsync_option) << what;
        EXPECT_EQ(reduce_flashing, c.reduce) << what;
        EXPECT_EQ(loop_music, c.loop) << what;
    }
    // TearDown() clears the folder but not these globals, so the last row's values would otherwise
    // carry over into later tests.
    varnSetDefaultSettings();
}

TEST_F(SettingsFolder, ResetRemovesTheFile) {
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    write_file(file, "version = 1\nloop = 1\n");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(varnResetSettings(), 0);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("removed the settings " + file), std::string::npos);
    EXPECT_FALSE(exists(file));
    ::testing::internal::CaptureStdout();
    // The file is already gone from the first call, so a second reset has to succeed as well and
    // say so in other words.
    EXPECT_EQ(varnResetSettings(), 0) << "nothing to remove is no failure";
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("no settings saved"), std::string::npos);
}
