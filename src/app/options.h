// Command-line options: they set the values the settings dialog starts from,
// and switch on the developer tools.
//
//   --help (-h), --version, --reset-settings, --windowed / --fullscreen, --mode WxH|desktop, --vsync /
//   --no-vsync, --loop, --fsaa, --reduce-flashing, --no-dialog, --start P, --mute,
//   --audio-delay MS,
//   --capture [DIR], --video FILE, --quality LEVEL, --fps N, --jobs N, --from P, --to Q, --stats,
//   --messages, --timers
//
// Every option taking a value also takes it as --option=value. Numbers are
// plain decimals (no sign, exponent, hexadecimal or spaces) and are checked
// against the show here, before anything loads: --start runs up to the end of
// the script, --from and --to within the soundtrack. --mode takes any size
// from 320x240 to 7680x4320 (decimal digits, "x" between them), or
// "desktop": the desktop's size, measured at start-up. --capture and --video
// skip the dialog and take a size (not desktop); --video also runs
// windowless at the chosen mode with VSync off, and needs an even width and
// height. Paths are made absolute here, before the program enters its own
// directory. An unknown option or a bad value gives one line saying what is
// wrong and a line pointing at --help, on the error stream, and the exit code
// 2 (the whole usage would push the line off a small terminal).
#pragma once

#include <cstdio>

enum OptionsResult {
    OPTIONS_RUN,        // start the show
    OPTIONS_EXIT_OK,    // --help or --version printed; exit 0
    OPTIONS_EXIT_USAGE  // bad command line; exit 2
};

struct Options {
    int no_dialog;
    // -1 when neither --vsync nor --no-vsync was given: the dialog then starts
    // with VSync checked, while a run without the dialog keeps VSync off.
    int vsync_option;
    // -1 unless --windowed or --fullscreen was given.
    int fullscreen_option = -1;
    int desktop_mode = 0;         // --mode desktop: the desktop's size, measured at start-up
    int stats = 0, messages = 0;  // the statistics and message overlays
    int timers = 0;               // --timers: the profiling timers print their lines
    int mute = 0;                 // --mute: the show plays on a silent device
    int audio_delay_ms = 0;       // --audio-delay: sound heard this much later than the server knows
    float start = 0.0f;           // --start: pattern the interactive show starts at
    int capture = 0;              // --capture: numbered BMP files into capture_dir
    char capture_dir[4096] = "";  // absolute; the start directory by default
    char video_file[4096] = "";   // --video: absolute path, empty without --video
    int fps = 0;                  // --fps, 0 when not given
    int jobs = 0;                 // --jobs: processes drawing a video, 0 when not given
    float from = -1.0f, to = -1.0f;  // --from / --to in patterns, -1 when not given
    int reset_settings = 0;          // --reset-settings: remove the saved settings and exit
    int quality = 0;                 // --quality: VIDEO_QUALITY_* of --video (share by default)
};

// Applies the options to the settings globals (call after the defaults).
OptionsResult varnParseOptions(int argc, char **argv, Options *options, FILE *out, FILE *err);
void varnPrintUsage(FILE *stream);
// The line after a usage error: "Try 'quarrymoth --help' ...".
void varnPrintTryHelp(FILE *stream);
