// The developer and video options: values, paths, combinations, the help.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/settings.h"
#include "devtools/video_quality.h"
#include "parse_options.h"

namespace {

// Hands command lines to the parser and checks what comes back by three routes: the result and
// options in Parsed, the text printed (out for help, err for errors), and the settings globals
// such as fullscreen, vsync and screen_width. Parsed is held by value, but the globals show the
// latest parse, so they have to be read before the next one. cwd() supplies the base for expected
// absolute paths, and tables of arguments with expected answers drive the longer tests.
std::string cwd() {
    char buf[4096];
    // getcwd returns null when it fails or the path does not fit; the empty string is used then,
    // so the unset buffer is not read.
    return getcwd(buf, sizeof buf) ? buf : "";
}

TEST(DeveloperOptions, OffByDefault) {
    Parsed p = parse({});
    EXPECT_EQ(p.options.stats, 0);
    EXPECT_EQ(p.options.messages, 0);
    EXPECT_EQ(p.options.capture, 0);
    EXPECT_STREQ(p.options.video_file, "");
    EXPECT_EQ(p.options.start, 0.0f);
    // -1 marks a bound that was not given. 0 could not do so for --from, as it is a pattern that
    // option accepts.
    EXPECT_EQ(p.options.from, -1.0f);
    EXPECT_EQ(p.options.to, -1.0f);
    EXPECT_EQ(p.options.fps, 0);
}

TEST(DeveloperOptions, VideoIsWindowlessWithoutDialogOrVsyncAndItsPathAbsolute) {
    // --vsync comes first in both rows, so the vsync of 0 expected below shows that --video
    // overrides an explicit request and not just a default.
    for (std::vector<const char *> args : {std::vector<const char *>{"--vsync", "--video", "show.mp4"},
                                           std::vector<const char *>{"--vsync", "--video=show.mp4"}}) {
        Parsed p = parse(args);
        ASSERT_EQ(p.result, OPTIONS_RUN) << p.err;
        EXPECT_EQ(std::string(p.options.video_file), cwd() + "/show.mp4");
        EXPECT_EQ(p.options.no_dialog, 1);
        EXPECT_EQ(fullscreen, 0);
        EXPECT_EQ(vsync, 0);
    }
    // An absolute path is kept as typed, and the extension is accepted in capitals too.
    Parsed p = parse({"--video", "/tmp/x/Show.WEBM", "--mode", "800x600", "--fps", "30", "--from=2", "--to", "4.5",
                      "--jobs", "3"});
    ASSERT_EQ(p.result, OPTIONS_RUN) << p.err;
    EXPECT_STREQ(p.options.video_file, "/tmp/x/Show.WEBM");
    EXPECT_EQ(screen_width, 800);
    EXPECT_EQ(p.options.fps, 30);
    EXPECT_EQ(p.options.jobs, 3);
    // 0 can stand for no choice because --jobs 0 is itself refused, so a user's value cannot be
    // mistaken for it.
    EXPECT_EQ(parse({"--video", "a.mp4"}).options.jobs, 0) << "not given: the processors decide";
    EXPECT_EQ(parse({"--video", "a.mp4", "--jobs=8"}).options.jobs, 8);
    EXPECT_EQ(parse({"--video", "a.mp4"}).options.quality, VIDEO_QUALITY_SHARE) << "share unless told";
    EXPECT_EQ(parse({"--reset-settings"}).options.reset_settings, 1);
    EXPECT_EQ(parse({}).options.reset_settings, 0);
    EXPECT_EQ(parse({"--video", "a.mp4", "--quality", "archive"}).options.quality, VIDEO_QUALITY_ARCHIVE);
    // Here --quality precedes the --video it depends on, so the combination can be judged only
    // once the whole line has been read.
    EXPECT_EQ(parse({"--quality=small", "--video", "a.webm"}).options.quality, VIDEO_QUALITY_SMALL);
    // p still holds the long command line above, untouched by the parses in between. 2 and 4.5 are
    // exact in binary, which is why plain equality works on these floats.
    EXPECT_EQ(p.options.from, 2.0f);
    EXPECT_EQ(p.options.to, 4.5f);
}

TEST(DeveloperOptions, CaptureDirectoryIsOptionalAndAbsolute) {
    // A bare --capture means the current directory. As the value is optional, the next argument
    // decides: frames is taken as the directory, while --stats is left to be parsed as an option
    // and sets stats to 1.
    struct Case { std::vector<const char *> args; std::string dir; int stats; } cases[] = {
        {{"--capture"}, cwd(), 0},
        {{"--capture", "--stats"}, cwd(), 1},  // an option after it is not its directory
        {{"--capture", "frames"}, cwd() + "/frames", 0},
        {{"--capture=frames/a"}, cwd() + "/frames/a", 0},
        {{"--capture", "/tmp/frames"}, "/tmp/frames", 0},
    };
    for (const Case &c : cases) {
        Parsed p = parse(c.args);
        ASSERT_EQ(p.result, OPTIONS_RUN) << c.args[0] << p.err;
        EXPECT_EQ(p.options.capture, 1);
        EXPECT_EQ(std::string(p.options.capture_dir), c.dir);
        EXPECT_EQ(p.options.stats, c.stats);
        EXPECT_EQ(p.options.no_dialog, 1);
        EXPECT_EQ(fullscreen, 0) << "a capture is windowed unless asked";
    }
    // The answer is in the global, so the returned Parsed is dropped. The windowed default of
    // --capture yields to an explicit --fullscreen, whereas --video overrides --vsync.
    parse({"--capture", "--fullscreen"});
    EXPECT_EQ(fullscreen, 1);
}

TEST(DeveloperOptions, SwitchesAndStart) {
    Parsed p = parse({"--stats", "--messages", "--start", "12.5"});
    ASSERT_EQ(p.result, OPTIONS_RUN);
    EXPECT_EQ(p.options.stats, 1);
    EXPECT_EQ(p.options.messages, 1);
    EXPECT_EQ(p.options.start, 12.5f);
    EXPECT_EQ(p.options.no_dialog, 0) << "the interactive show keeps its dialog";
    EXPECT_EQ(parse({"--start=3"}).options.start, 3.0f);
}

TEST(DeveloperOptions, BadValuesAndCombinationsAreUsageErrors) {
    // says may be just a piece of the message: the 1920x1081 row stops before the reason that the
    // 1921x1080 row spells out. Some rows pair a value too low with one too high, 23 and 121 for
    // --fps, 0 and 9 for --jobs. a.mp4/show is refused because the extension must end the whole
    // path, not merely occur in it, and --from 4 --to 4 because equal bounds leave nothing between
    // them.
    struct Case { std::vector<const char *> args; const char *says; } cases[] = {
        {{"--video"}, "--video needs a file name"},
        {{"--video="}, "--video needs a file name"},
        {{"--video", "show.avi"}, "must end in .mp4 or .webm"},
        {{"--video", "show"}, "must end in .mp4 or .webm"},
        {{"--video", "a.mp4/show"}, "must end in .mp4 or .webm"},
        {{"--video", "a.mp4", "--fps", "23"}, "bad frame rate '23'"},
        {{"--video", "a.mp4", "--fps=121"}, "bad frame rate '121'"},
        {{"--video", "a.mp4", "--fps", "60fps"}, "bad frame rate '60fps'"},
        {{"--video", "a.mp4", "--fps"}, "bad frame rate ''"},
        {{"--video", "a.mp4", "--jobs", "0"}, "bad number of processes '0'"},
        {{"--video", "a.mp4", "--jobs=9"}, "bad number of processes '9'"},
        {{"--video", "a.mp4", "--jobs", "two"}, "bad number of processes 'two'"},
        {{"--jobs", "2"}, "--jobs applies to --video only"},
        {{"--quality", "small"}, "--quality applies to --video only"},
        {{"--capture", "--quality", "share"}, "--quality applies to --video only"},
        {{"--video", "a.mp4", "--quality", "best"}, "bad quality 'best': use archive, share or small"},
        {{"--video", "a.mp4", "--quality"}, "bad quality '': use archive, share or small"},
        {{"--capture", "--jobs", "2"}, "--jobs applies to --video only"},
        {{"--start", "-1"}, "bad pattern '-1' for --start: use a number from 0 up to 39.5, not included"},
        {{"--start"}, "bad pattern '' for --start"},
        {{"--video", "a.mp4", "--to", "0"}, "bad pattern '0' for --to: use a number above 0, up to 40"},
        {{"--video", "a.mp4", "--from", "45"}, "bad pattern '45' for --from: use a number from 0 up to 40"},
        {{"--video", "a.mp4", "--from", "4", "--to", "4"}, "--to must come after --from"},
        {{"--from", "1"}, "--from and --to bound --video and --capture only"},
        {{"--fps", "30"}, "--fps applies to --video and --capture only"},
        {{"--video", "a.mp4", "--capture"}, "--video and --capture: choose one"},
        {{"--video", "a.mp4", "--start", "2"}, "use --from with --video and --capture"},
        {{"--capture="}, "--capture= needs a directory"},
        {{"--videos", "a.mp4"}, "unknown option '--videos'"},
        // An offline render takes a size; H.264 and VP9 take even ones.
        {{"--video", "a.mp4", "--mode", "desktop"}, "--mode desktop: an offline render has no desktop to measure"},
        {{"--capture", "--mode=desktop"}, "--mode desktop: an offline render has no desktop to measure"},
        {{"--mode", "1921x1080", "--video", "x.mp4"},
         "cannot make a video at 1921x1080: H.264 and VP9 need an even width and height"},
        {{"--video", "x.webm", "--mode", "1920x1081"}, "cannot make a video at 1920x1081"},
    };
    for (const Case &c : cases) {
        Parsed p = parse(c.args);
        expect_usage_error(p, c.says);
    }
}

// Any size for --capture (its files are padded), even ones for --video.
TEST(DeveloperOptions, OfflineRendersTakeTheirSizes) {
    for (std::vector<const char *> args : {std::vector<const char *>{"--capture", "--mode", "1366x768"},
                                           std::vector<const char *>{"--capture", "--mode", "1365x767"},
                                           std::vector<const char *>{"--video", "a.mp4", "--mode", "1920x1080"}}) {
        Parsed p = parse(args);
        EXPECT_EQ(p.result, OPTIONS_RUN) << args[0] << " " << args.back() << ": " << p.err;
    }
    // The globals keep the size of the last row, 1920x1080. The capture sizes, among them the odd
    // 1365x767, are checked by acceptance alone.
    EXPECT_EQ(screen_width, 1920);
    EXPECT_EQ(screen_height, 1080);
}

TEST(DeveloperOptions, HelpNamesEveryOptionAndTheVsyncRule) {
    for (const char *h : {"-h", "--help"}) {
        Parsed p = parse({h});
        EXPECT_EQ(p.result, OPTIONS_EXIT_OK);
        for (const char *option : {"-h", "--help", "--version", "--windowed", "--fullscreen", "--mode", "--vsync",
                                   "--no-vsync", "--loop", "--fsaa", "--reduce-flashing", "--no-dialog", "--start", "--video", "--fps",
                                   "--jobs", "--from", "--to", "--capture", "--stats", "--messages", "--timers",
                                   "--quality", "--reset-settings", "--option=VALUE"})
            EXPECT_NE(p.out.find(option), std::string::npos) << option;
        // The line break and the indent are part of the text searched for, so rewrapping the help
        // or moving its column fails here even when the words stay the same.
        EXPECT_NE(p.out.find("VSync\n                              is on in the dialog and off with --no-dialog"),
                  std::string::npos) << p.out;
        EXPECT_NE(p.out.find("ends by itself"), std::string::npos);
        EXPECT_NE(p.out.find("may trigger seizures in people with\nphotosensitive epilepsy"), std::string::npos) << p.out;
    }
}

// The keys, as the README's key table has them: each with what it does.
TEST(DeveloperOptions, HelpListsTheKeys) {
    std::string out = parse({"--help"}).out;
    // The spacing between key and description is matched too. Entries ending in a newline pin the
    // end of their line; the others leave the rest of it free.
    for (const char *line : {"  Escape, closing the window  quit\n", "  Pause, Space                pause / resume (",
                             "  Page Up, Left arrow         back one pattern", "  Page Down, Right arrow      forward one pattern\n",
                             "  Home                        back to the start\n",
                             "  Alt+Enter, F11              toggle full screen\n",
                             "  M, the mute key             mute / unmute", "  +, -, keypad + and -,       the show's volume"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
}

TEST(DeveloperOptions, TimersAreOffUnlessAskedFor) {
    EXPECT_EQ(parse({}).options.timers, 0);
    EXPECT_EQ(parse({"--timers"}).options.timers, 1);
    // Unlike --start, --timers can be combined with --video.
    Parsed p = parse({"--video", "a.mp4", "--timers"});
    EXPECT_EQ(p.result, OPTIONS_RUN) << p.err;
    EXPECT_EQ(p.options.timers, 1);
}

}  // namespace
