// Command-line options: what they set, and what they refuse.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/settings.h"
#include "gfx/render_target.h"
#include "parse_options.h"

namespace {

// Feeds command lines through parse() and checks the result code, the fields of Options and the
// global settings that parsing writes, such as screen_width, rt_width and vsync. parse() puts the
// defaults back before it parses, so a table's rows do not lean on each other. The globals hold
// one parse's values only until the next call, so a test reads them before parsing again. Refused
// lines go through expect_usage_error(), and the render target sizes are checked both through
// --mode and straight from varnRenderTargetSize().
TEST(Options, NoArgumentsKeepThePreDialogValues) {
    Parsed p = parse({});
    EXPECT_EQ(p.result, OPTIONS_RUN);
    EXPECT_EQ(fullscreen, 1);
    EXPECT_EQ(screen_width, 640);
    EXPECT_EQ(rt_width, 512);
    EXPECT_EQ(rt_height, 256);
    EXPECT_EQ(vsync, 0);
    // -1 marks that the command line made no choice. The vsync global cannot show that, as it is 0
    // by default and after --no-vsync alike.
    EXPECT_EQ(p.options.vsync_option, -1);
    EXPECT_EQ(p.options.no_dialog, 0);
}

TEST(Options, EachOptionSetsItsValue) {
    // Each row lists all the values, not just the one its option changes, so an option that
    // disturbs another setting fails too. Of two opposite switches the later wins: --windowed then
    // --fullscreen leaves 1.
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
        // Needs at least one argument in the row; a row with none would read past the end of the
        // vector.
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

// Reduce flashing is off before the dialog and on with its option, also for
// the offline renders.
TEST(Options, ReduceFlashingIsOffUnlessAskedFor) {
    struct Case { std::vector<const char *> args; int reduce; } cases[] = {
        {{}, 0},
        {{"--reduce-flashing"}, 1},
        {{"--video", "a.mp4", "--reduce-flashing"}, 1},
        {{"--capture", "--reduce-flashing"}, 1},
    };
    for (const Case &c : cases) {
        Parsed p = parse(c.args);
        EXPECT_EQ(p.result, OPTIONS_RUN) << p.err;
        // The first row has no arguments, so back() may not be called on it. The parentheses are
        // needed because << binds tighter than ?:.
        EXPECT_EQ(reduce_flashing, c.reduce) << (c.args.empty() ? "no options" : c.args.back());
    }
}

TEST(Options, HelpAndVersionExitCleanly) {
    Parsed help = parse({"--help"});
    EXPECT_EQ(help.result, OPTIONS_EXIT_OK);
    EXPECT_NE(help.out.find("--no-dialog"), std::string::npos);
    Parsed version = parse({"--version"});
    EXPECT_EQ(version.result, OPTIONS_EXIT_OK);
    // rfind() with position 0 can match only at the start, so this asks whether the text begins
    // with the name.
    EXPECT_EQ(version.out.rfind("quarrymoth ", 0), 0u);
}

TEST(Options, BadInputGivesOneLineThenUsage) {
    // A missing value and an empty one are told apart: --mode at the end of the line needs a
    // value, while --mode= has one, quoted as ''.
    struct Case { std::vector<const char *> args; const char *says; } cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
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

// --mode takes any size from 320x240 to 7680x4320, in decimal digits; the
// render target follows the rule (the table's regions for the three modes).
TEST(Options, ModeTakesAnySizeInRange) {
    // Past the three table modes, the expected targets fit four fifths of a 16:9 picture, rounded
    // up to a multiple of 8. For 1366x768 that is 1092.8 and 614.4, giving 1096x616. 320x240 holds
    // a 320x180 picture, so its target is 256x144 and not 256x192.
    struct Case { const char *value; int width, height, rt_w, rt_h; } cases[] = {
        {"640x480", 640, 480, 512, 256},
        {"800x600", 800, 600, 512, 512},
        {"1024x768", 1024, 768, 1024, 512},
        {"1920x1080", 1920, 1080, 1536, 864},
        {"1366X768", 1366, 768, 1096, 616},
        {"320x240", 320, 240, 256, 144},
        {"7680x4320", 7680, 4320, 6144, 3456},
        {"0001280x0720", 1280, 720, 1024, 576},
    };
    for (const Case &c : cases) {
        Parsed p = parse({"--mode", c.value});
        EXPECT_EQ(p.result, OPTIONS_RUN) << c.value << ": " << p.err;
        EXPECT_EQ(screen_width, c.width) << c.value;
        EXPECT_EQ(screen_height, c.height) << c.value;
        EXPECT_EQ(rt_width, c.rt_w) << c.value;
        EXPECT_EQ(rt_height, c.rt_h) << c.value;
        EXPECT_EQ(p.options.desktop_mode, 0) << c.value;
    }
}

// The table of the three modes and the render-target rule agree, with and
// without non-power-of-two textures.
TEST(Options, TheModeTableFollowsTheRenderTargetRule) {
    for (const DisplayMode &m : display_modes) {
        // The table holds one target size per mode, so the rule has to give the same answer for
        // both values.
        for (int npot : {0, 1}) {
            RenderTargetSize r = varnRenderTargetSize(m.screen_width, m.screen_height, npot);
            EXPECT_EQ(r.width, m.rt_width) << m.label << " npot " << npot;
            EXPECT_EQ(r.height, m.rt_height) << m.label << " npot " << npot;
        }
    }
}

// A size out of range or of another shape: one line naming the value, the
// usage, exit code 2; the sizes are left alone.
TEST(Options, BadSizesAreRefusedByName) {
    // Two digit runs around one x are a size, refused as out of range even with twenty digits,
    // which must not wrap round to a small number. Other shapes are a bad mode: 0x780x438 must not
    // pass as hexadecimal 0x780, 1920, by 438.
    struct Case { const char *value, *says; } cases[] = {
        {"0x0", "display mode '0x0' out of range: use 320x240 to 7680x4320"},
        {"100000x10", "display mode '100000x10' out of range"},
        {"99999999999999999999x1080", "display mode '99999999999999999999x1080' out of range"},
        {"319x240", "display mode '319x240' out of range"},
        {"320x239", "display mode '320x239' out of range"},
        {"7681x4320", "display mode '7681x4320' out of range"},
        {"7680x4321", "display mode '7680x4321' out of range"},
        {"abc", "bad display mode 'abc': use WIDTHxHEIGHT (such as 1920x1080) or desktop"},
        {"1920x", "bad display mode '1920x'"},
        {"x1080", "bad display mode 'x1080'"},
        {"1920x1080x", "bad display mode '1920x1080x'"},
        {"1920 x 1080", "bad display mode '1920 x 1080'"},
        {"+1920x1080", "bad display mode '+1920x1080'"},
        {"1920x-1080", "bad display mode '1920x-1080'"},
        {"0x780x438", "bad display mode '0x780x438'"},
        {"1920.0x1080", "bad display mode '1920.0x1080'"},
        {"Desktop", "bad display mode 'Desktop'"},
    };
    for (const Case &c : cases) {
        Parsed p = parse({"--mode", c.value});
        expect_usage_error(p, c.says);
        // parse() has just set 640x480, so finding them here shows that a refused value was not
        // stored even in part, such as the 1920 of '1920x'.
        EXPECT_EQ(screen_width, 640) << c.value;
        EXPECT_EQ(screen_height, 480) << c.value;
    }
}

// --mode desktop leaves the size to start-up, which measures the desktop; a
// later --mode with a size takes over, and the other way round.
TEST(Options, ModeDesktopIsMeasuredAtStartUp) {
    Parsed p = parse({"--mode", "desktop"});
    EXPECT_EQ(p.result, OPTIONS_RUN);
    EXPECT_EQ(p.options.desktop_mode, 1);
    EXPECT_EQ(parse({"--mode=desktop", "--mode", "800x600"}).options.desktop_mode, 0);
    // Reads what the parse just above left in the global; another parse in between would put back
    // 640.
    EXPECT_EQ(screen_width, 800);
    EXPECT_EQ(parse({"--mode", "800x600", "--mode", "desktop"}).options.desktop_mode, 1);
}

// --mute is a switch of its own, off unless given, and listed in the help.
TEST(Options, MuteIsOffUnlessGiven) {
    EXPECT_EQ(parse({}).options.mute, 0);
    // The option after --mute must still count, which shows that --mute takes no value.
    Parsed p = parse({"--mute", "--no-dialog"});
    EXPECT_EQ(p.result, OPTIONS_RUN);
    EXPECT_EQ(p.options.mute, 1);
    EXPECT_EQ(p.options.no_dialog, 1);
    EXPECT_NE(parse({"--help"}).out.find("--mute"), std::string::npos);
}

}  // namespace
