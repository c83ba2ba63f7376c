// Command-line options: they set the values the settings dialog starts from.
//
//   --help, --version, --windowed / --fullscreen, --mode WxH, --vsync /
//   --no-vsync, --loop, --fsaa, --no-dialog
//
// An unknown option or a bad value gives one line saying what is wrong, then
// the usage, on the error stream, and the exit code 2.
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
};

// Applies the options to the settings globals (call after the defaults).
OptionsResult varnParseOptions(int argc, char **argv, Options *options, FILE *out, FILE *err);
void varnPrintUsage(FILE *stream);
