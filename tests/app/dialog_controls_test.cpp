// Settings dialog without a screen: the control states it reads into the
// settings on Run, the states it opens with, and the way out when no dialog
// can be shown.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/dialog.h"
#include "app/options.h"
#include "app/settings.h"

namespace {

// Snapshots the nine settings globals in one struct, so that a test can set them, run the dialog's
// conversions and compare the outcome. A command line goes through varnParseOptions to
// varnGetDialogStartState, which fills a DialogControls; varnSettingsFromControls then writes the
// globals back from it. The tests share these globals and the desktop size, so each row sets its
// own starting point first. The last test runs the real dialog call in a child process with no
// display.
struct Settings {
    int fullscreen, screen_width, screen_height, rt_width, rt_height, vsync, loop_music, fsaa, reduce_flashing;
};

Settings current() {
    // Filled by position, and all members are int, so the compiler would not notice two swapped.
    // Keep the order of the struct here and in the table rows.
    return {fullscreen, screen_width, screen_height, rt_width, rt_height, vsync, loop_music, fsaa, reduce_flashing};
}

void assign(const Settings &s) {
    fullscreen = s.fullscreen;
    screen_width = s.screen_width;
    screen_height = s.screen_height;
    rt_width = s.rt_width;
    rt_height = s.rt_height;
    vsync = s.vsync;
    loop_music = s.loop_music;
    fsaa = s.fsaa;
    reduce_flashing = s.reduce_flashing;
}

void expect_settings(const Settings &want, const char *what) {
    // The checks do not stop at the first mismatch, so one run reports each differing field of a
    // row.
    Settings got = current();
    EXPECT_EQ(got.fullscreen, want.fullscreen) << what;
    EXPECT_EQ(got.screen_width, want.screen_width) << what;
    EXPECT_EQ(got.screen_height, want.screen_height) << what;
    EXPECT_EQ(got.rt_width, want.rt_width) << what;
    EXPECT_EQ(got.rt_height, want.rt_height) << what;
    EXPECT_EQ(got.vsync, want.vsync) << what;
    EXPECT_EQ(got.loop_music, want.loop_music) << what;
    EXPECT_EQ(got.fsaa, want.fsaa) << what;
    EXPECT_EQ(got.reduce_flashing, want.reduce_flashing) << what;
}

// Settings left from before the dialog, chosen to differ from every row below
// in every field that row sets.
const Settings before_all_on = {1, 800, 600, 512, 512, 1, 1, 1, 1};
// For rows that switch something on: starting from 0, an expected 1 has to come from the control.
const Settings before_all_off = {0, 800, 600, 512, 512, 0, 0, 0, 0};

TEST(DialogControls, RunReadsEachControlIntoItsSetting) {
    struct Case {
        const char *what;
        // fullscreen, loop, vsync, fsaa, {640, 800, 1024}, desktop, custom, custom size,
        // reduce flashing
        DialogControls controls;
        // The rt sizes are not the screen sizes. 1920x1080 expects 1536x864, four fifths of each
        // side. For 1366x768 four fifths would be 1092.8 by 614.4, and the expected 1096x616 are
        // the next multiples of 8.
        Settings before, after;
    } cases[] = {
        {"640x480", {0, 0, 0, 0, {1, 0, 0}, 0, 0, 0, 0, 0}, before_all_on, {0, 640, 480, 512, 256, 0, 0, 0, 0}},
        {"800x600: square target", {0, 0, 0, 0, {0, 1, 0}, 0, 0, 0, 0, 0}, {1, 1024, 768, 1024, 512, 1, 1, 1, 1},
         {0, 800, 600, 512, 512, 0, 0, 0, 0}},
        {"1024x768: target wider than tall", {0, 0, 0, 0, {0, 0, 1}, 0, 0, 0, 0, 0}, before_all_on,
         {0, 1024, 768, 1024, 512, 0, 0, 0, 0}},
        {"Fullscreen alone", {1, 0, 0, 0, {1, 0, 0}, 0, 0, 0, 0, 0}, before_all_off, {1, 640, 480, 512, 256, 0, 0, 0, 0}},
        {"Loop alone", {0, 1, 0, 0, {1, 0, 0}, 0, 0, 0, 0, 0}, before_all_off, {0, 640, 480, 512, 256, 0, 1, 0, 0}},
        {"VSync alone", {0, 0, 1, 0, {1, 0, 0}, 0, 0, 0, 0, 0}, before_all_off, {0, 640, 480, 512, 256, 1, 0, 0, 0}},
        {"FSAA alone", {0, 0, 0, 1, {1, 0, 0}, 0, 0, 0, 0, 0}, before_all_off, {0, 640, 480, 512, 256, 0, 0, 1, 0}},
        {"Reduce flashing alone", {0, 0, 0, 0, {1, 0, 0}, 0, 0, 0, 0, 1}, before_all_off,
         {0, 640, 480, 512, 256, 0, 0, 0, 1}},
        {"everything checked, 1024x768", {1, 1, 1, 1, {0, 0, 1}, 0, 0, 0, 0, 1}, before_all_off,
         {1, 1024, 768, 1024, 512, 1, 1, 1, 1}},
        {"no radio button keeps the sizes", {1, 0, 1, 0, {0, 0, 0}, 0, 0, 0, 0, 0}, before_all_off,
         {1, 800, 600, 512, 512, 1, 0, 0, 0}},
        {"Desktop (1920x1080)", {1, 0, 0, 0, {0, 0, 0}, 1, 0, 0, 0, 0}, before_all_off,
         {1, 1920, 1080, 1536, 864, 0, 0, 0, 0}},
        {"the command line's 1366x768", {0, 0, 0, 0, {0, 0, 0}, 0, 1, 1366, 768, 0}, before_all_off,
         {0, 1366, 768, 1096, 616, 0, 0, 0, 0}},
    };
    // The Desktop row carries no size of its own, so its 1920x1080 comes from these globals; they
    // must be set before the conversion.
    desktop_width = 1920, desktop_height = 1080;
    for (const Case &c : cases) {
        assign(c.before);
        varnSettingsFromControls(&c.controls);
        expect_settings(c.after, c.what);
    }
}

// The dialog's start state for a command line, and what Run makes of it when
// nothing is touched.
TEST(DialogControls, StartStateFollowsTheCommandLine) {
    struct Case {
        std::vector<const char *> args;
        DialogControls start;
        // 1280x1024 and 1280x720 both expect a 1024x576 target: its height there follows the width
        // at 16:9, not the screen's height.
        Settings after_run;
    } cases[] = {
        {{}, {1, 0, 1, 0, {1, 0, 0}, 0, 0, 0, 0, 0}, {1, 640, 480, 512, 256, 1, 0, 0, 0}},
        {{"--no-vsync"}, {1, 0, 0, 0, {1, 0, 0}, 0, 0, 0, 0, 0}, {1, 640, 480, 512, 256, 0, 0, 0, 0}},
        {{"--vsync"}, {1, 0, 1, 0, {1, 0, 0}, 0, 0, 0, 0, 0}, {1, 640, 480, 512, 256, 1, 0, 0, 0}},
        {{"--windowed", "--mode", "800x600"}, {0, 0, 1, 0, {0, 1, 0}, 0, 0, 0, 0, 0}, {0, 800, 600, 512, 512, 1, 0, 0, 0}},
        {{"--mode=1024x768", "--loop", "--fsaa", "--no-vsync", "--reduce-flashing"},
         {1, 1, 0, 1, {0, 0, 1}, 0, 0, 0, 0, 1},
         {1, 1024, 768, 1024, 512, 0, 1, 1, 1}},
        // The desktop's size (1280x1024 here) checks the Desktop button; a
        // size that is neither a mode nor the desktop gets a button of its own.
        {{"--mode", "1280x1024"}, {1, 0, 1, 0, {0, 0, 0}, 1, 0, 0, 0, 0}, {1, 1280, 1024, 1024, 576, 1, 0, 0, 0}},
        {{"--mode", "1280x720"}, {1, 0, 1, 0, {0, 0, 0}, 0, 1, 1280, 720, 0}, {1, 1280, 720, 1024, 576, 1, 0, 0, 0}},
    };
    // Must be set before the start state is worked out. With the 1920x1080 of the test above,
    // 1280x1024 would no longer be the desktop's size and would check the custom button.
    desktop_width = 1280, desktop_height = 1024;
    for (const Case &c : cases) {
        std::vector<const char *> argv = {"quarrymoth"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string what;
        for (const char *a : c.args) what += std::string(a) + " ";
        // The previous row's Run step wrote to the globals, so without this reset its choices
        // would leak into options this row does not mention.
        varnSetDefaultSettings();
        Options options;
        FILE *sink = tmpfile();
        ASSERT_EQ(varnParseOptions(static_cast<int>(argv.size()), const_cast<char **>(argv.data()), &options, sink,
                                   sink),
                  OPTIONS_RUN)
            << what;
        fclose(sink);

        DialogControls start;
        varnGetDialogStartState(&options, &start);
        EXPECT_EQ(start.fullscreen, c.start.fullscreen) << what;
        EXPECT_EQ(start.loop, c.start.loop) << what;
        EXPECT_EQ(start.vsync, c.start.vsync) << what;
        EXPECT_EQ(start.fsaa, c.start.fsaa) << what;
        EXPECT_EQ(start.reduce_flashing, c.start.reduce_flashing) << what;
        for (int i = 0; i < DISPLAY_MODE_COUNT; i++)
            EXPECT_EQ(start.mode_checked[i], c.start.mode_checked[i]) << what << display_modes[i].label;
        EXPECT_EQ(start.desktop_checked, c.start.desktop_checked) << what;
        EXPECT_EQ(start.custom_checked, c.start.custom_checked) << what;
        // Custom sizes are compared only when that button is checked; the zeros in the other rows
        // are fillers.
        if (c.start.custom_checked) {
            EXPECT_EQ(start.custom_width, c.start.custom_width) << what;
            EXPECT_EQ(start.custom_height, c.start.custom_height) << what;
        }

        // Uses the state just computed, not the expected one, so the row covers the whole way from
        // command line to settings.
        varnSettingsFromControls(&start);
        expect_settings(c.after_run, what.c_str());
    }
}

// No display to show the dialog on: the settings keep their values. In a
// process of its own, as the toolkit can be started only once.
void run_dialog_without_display() {
    // Cleared before the dialog call, so that SDL finds neither an X11 nor a Wayland display, nor
    // a driver chosen through the environment.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    SDL_unsetenv_unsafe("SDL_VIDEODRIVER");
    const Settings before = {0, 1024, 768, 1024, 512, 0, 1, 1, 1};
    assign(before);
    Options options = {0, -1};
    int result = varnRunSetupDialog(&options);
    Settings after = current();
    // Comparing bytes works because the struct holds nothing but ints and so has no padding; a
    // member of another type could change that.
    int kept = memcmp(&before, &after, sizeof before) == 0;
    fprintf(stderr, "result %d, settings %s\n", result, kept ? "kept" : "changed");
    // EXPECT_EXIT needs the process to end here, as returning would fail the test. Code 0 requires
    // both the right result and unchanged settings.
    _exit(result == DIALOG_UNAVAILABLE && kept ? 0 : 1);
}

TEST(DialogControlsDeathTest, NoDisplayLeavesTheSettingsAlone) {
    // This style starts the test program afresh for the child, so no toolkit state from earlier
    // tests is carried into it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is matched against the child's stderr and spells out DIALOG_UNAVAILABLE as -1,
    // so both the message and that value are fixed here.
    EXPECT_EXIT(run_dialog_without_display(), testing::ExitedWithCode(0), "result -1, settings kept");
}

}  // namespace
