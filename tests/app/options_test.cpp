// Command-line options: what they set, and what they refuse.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/settings.h"
#include "parse_options.h"

namespace {

// Feeds short command lines to parse and checks both places where a result can land. Values such
// as fullscreen, screen_width and vsync are globals, while no_dialog, mute and vsync_option come
// back in Parsed. parse restores the default settings before it reads the arguments, so no case
// inherits values from the one before. The globals describe the latest parse alone, so they must
// be checked before parse runs again.
TEST(Options, NoArgumentsKeepThePreDialogValues) {
    Parsed p = parse({});
    EXPECT_EQ(p.result, OPTIONS_RUN);
    EXPECT_EQ(fullscreen, 1);
    EXPECT_EQ(screen_width, 640);
    EXPECT_EQ(rt_width, 512);
    EXPECT_EQ(rt_height, 256);
    EXPECT_EQ(vsync, 0);
    // With no vsync switch the option stays at -1 although the vsync setting is 0, so the two are
    // not interchangeable.
    EXPECT_EQ(p.options.vsync_option, -1);
    EXPECT_EQ(p.options.no_dialog, 0);
}

TEST(Options, EachOptionSetsItsValue) {
    // The rt sizes in the table are the largest power of two not above the screen size: 800x600
    // gives 512x512, and 1024x768 gives 1024x512. Where two switches contradict each other, the
    // later one wins.
    struct Case { std::vector<const char *> args; int fullscreen, width, height, rt_w, rt_h, vsync, loop, fsaa, no_dialog; } cases[] = {
        {{"--windowed"}, 0, 640, 480, 512, 256, 0, 0, 0, 0},
        {{"--windowed", "--fullscreen"}, 1, 640, 480, 512, 256, 0, 0, 0, 0},
        {{"--mode", "800x600"}, 1, 800, 600, 512, 512, 0, 0, 0, 0},
        {{"--mode=1024x768"}, 1, 1024, 768, 1024, 512, 0, 0, 0, 0},
        {{"--vsync"}, 1, 640, 480, 512, 256, 1, 0, 0, 0},
        {{"--vsync", "--no-vsync"}, 1, 640, 480, 512, 256, 0, 0, 0, 0},
        {{"--loop", "--fsaa", "--no-dialog"}, 1, 640, 480, 512, 256, 0, 1, 1, 1},
    };
    for (const Case &c : cases) {
        Parsed p = parse(c.args);
        std::string what = c.args[0];
        EXPECT_EQ(p.result, OPTIONS_RUN) << what;
        EXPECT_EQ(fullscreen, c.fullscreen) << what;
        EXPECT_EQ(screen_width, c.width) << what;
        EXPECT_EQ(screen_height, c.height) << what;
        EXPECT_EQ(rt_width, c.rt_w) << what;
        EXPECT_EQ(rt_height, c.rt_h) << what;
        EXPECT_EQ(vsync, c.vsync) << what;
        EXPECT_EQ(loop_music, c.loop) << what;
        EXPECT_EQ(fsaa, c.fsaa) << what;
        EXPECT_EQ(p.options.no_dialog, c.no_dialog) << what;
    }
}

TEST(Options, HelpAndVersionExitCleanly) {
    Parsed help = parse({"--help"});
    EXPECT_EQ(help.result, OPTIONS_EXIT_OK);
    EXPECT_NE(help.out.find("--no-dialog"), std::string::npos);
    Parsed version = parse({"--version"});
    EXPECT_EQ(version.result, OPTIONS_EXIT_OK);
    // rfind from position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(version.out.rfind("quarrymoth ", 0), 0u);
}

TEST(Options, BadInputGivesOneLineThenUsage) {
    // An empty value after the equals sign counts as a value and fails as a display mode; a bare
    // --mode at the end fails earlier, for having none.
    struct Case { std::vector<const char *> args; const char *says; } cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--mode", "1280x1024"}, "bad display mode '1280x1024'"},
        {{"--mode"}, "--mode needs a value"},
        {{"--mode="}, "bad display mode ''"},
        {{"windowed"}, "unknown option 'windowed'"},
    };
    for (const Case &c : cases) {
        Parsed p = parse(c.args);
        expect_usage_error(p, c.says);
        EXPECT_TRUE(p.out.empty());
    }
}

// --mute is a switch of its own, off unless given, and listed in the help.
TEST(Options, MuteIsOffUnlessGiven) {
    EXPECT_EQ(parse({}).options.mute, 0);
    Parsed p = parse({"--mute", "--no-dialog"});
    EXPECT_EQ(p.result, OPTIONS_RUN);
    EXPECT_EQ(p.options.mute, 1);
    EXPECT_EQ(p.options.no_dialog, 1);
    EXPECT_NE(parse({"--help"}).out.find("--mute"), std::string::npos);
}

}  // namespace
