// Settings kept between runs: the dialog's choices (mode, full screen, Loop,
// VSync, FSAA, Reduce flashing), the show's volume and mute, and the machine
// and driver the swap-control box was last shown for.
//
// Owns `saved_settings`, the record as the file has it (or will have it once
// written), and the file: settings.ini in the settings folder
// (platform/settings_path.h), lines of "name = value" under comments:
//
//   # Quarrymoth settings, written when the show starts. ...
//   version = 1
//   mode = 1024x768
//   fullscreen = 1
//   ...
//
// A run reads the file before the command line is applied, so an option
// stands over a saved choice for that run; what the dialog's Run starts with
// is saved, and nothing else of the command line. Offline renders (--video,
// --capture) neither read nor write it: their command line says everything.
//
// Reading never fails the program, and never drops a file without saying so:
//   - a damaged or foreign file (not text, a line without "=", a setting this
//     version does not know, no version line, too long) gives one line on
//     stderr and the defaults, and the file is moved aside to settings.ini.bad
//     (when it cannot be moved, it is left alone and never written over);
//   - a value out of range gives one line and that setting's default;
//   - a newer version's file (a higher version number) gives one line: the
//     settings this version knows are used, the others ignored, and the file
//     is never written over.
// Writing goes to settings.ini.new, which then replaces the file in one step
// (a full disk or a crash leaves the old file whole); a folder that cannot be
// made or written gives one line on stderr, and the show runs on.
#pragma once

#include <cstddef>

struct Options;

enum { SETTINGS_VERSION = 1, SETTINGS_FILE_MAX = 65536 };
enum { VOLUME_MAX = 100, VOLUME_STEP = 10 };
enum { SWAP_WARNED_MAX = 256 };

struct SavedSettings {
    int version;
    int width, height;  // the display mode; 0 x 0 when none is saved
    // 0 or 1; -1 when none is saved.
    int fullscreen, loop, vsync, fsaa, reduce_flashing;
    int volume;  // the show's own volume in per cent, 0 to VOLUME_MAX
    int muted;
    // The machine and driver the swap-control box was shown for ("" never).
    char swap_warned[SWAP_WARNED_MAX];
};

enum SettingsRead {
    SETTINGS_READ,     // read (a value out of range took its default: see the problem text)
    SETTINGS_NEWER,    // a newer version's file: what this version knows was read
    SETTINGS_DAMAGED,  // not a settings file this version can read: the defaults
};

extern SavedSettings saved_settings;
// The settings file's path, "" when there is no settings folder (no home).
extern char settings_path[4096];

// Nothing saved: volume 100, not muted, every choice unset.
void varnDefaultSavedSettings(SavedSettings *settings);
// Reads a file's text into *settings (from the defaults). The first problem
// met, if any, is described in `problem` ("" when none): for a damaged file
// what is wrong and on which line, for a value its name, the value and the
// range.
SettingsRead varnParseSettings(const char *text, size_t length, SavedSettings *settings, char *problem,
                               size_t problem_size);
// The file's text: the comments, the version, every setting that is set.
// 0 when it does not fit.
int varnFormatSettings(const SavedSettings *settings, char *out, size_t size);

// Reads the file at `path` into saved_settings, with the one line on stderr
// and the moving aside described above; a missing file leaves the defaults
// quietly.
void varnLoadSettingsFile(const char *path);
// Writes saved_settings to `path`: 0, or the errno of the failure after one
// line on stderr. Nothing (and 0) after a newer version's file, or a damaged
// one that could not be moved aside.
int varnSaveSettingsFile(const char *path);

// Start-up, after the command line has been read: for an interactive run,
// reads the file, applies the saved choices to the settings globals and
// reads the command line again over them (an option given stands for this
// run). The saved VSync is the dialog's start state as --vsync or
// --no-vsync would be.
void varnUseSavedSettings(int argc, char **argv, Options *options);
// The dialog's Run: its choices (the settings globals now) become the saved ones.
void varnRememberDialogChoices();
// Marks the record changed (volume keys, the swap-control box).
void varnSettingsChanged();
// Writes the file when the record has changed since it was read or written.
void varnSaveSettingsIfChanged();
// --reset-settings: removes the file, saying so on stdout (0), or why it
// could not (2, on stderr).
int varnResetSettings();
