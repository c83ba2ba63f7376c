// The settings file: its text, reading, writing, and its place in start-up.
#include "app/saved_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/options.h"
#include "app/player_controls.h"
#include "app/settings.h"
#include "core/fatal.h"
#include "devtools/output_dir.h"
#include "platform/capabilities.h"
#include "platform/display.h"
#include "platform/process.h"
#include "platform/settings_path.h"

// Keeps the player's settings between runs as a text file of "name = value" lines. At start-up the
// file is parsed into saved_settings, copied over the default settings globals, and the command
// line is then applied once more on top. Later changes go into saved_settings and set
// settings_changed, which the save at a quiet moment checks before formatting the text and
// swapping it in through a temporary file. Two flags shared by loading and saving decide whether a
// write happens: settings_changed, and settings_writable, which loading clears for a file that
// must stay as it is.
SavedSettings saved_settings = {SETTINGS_VERSION, 0, 0, -1, -1, -1, -1, -1, VOLUME_MAX, 0, ""};
char settings_path[4096] = "";
static_assert(static_cast<int>(SWAP_WARNED_MAX) == static_cast<int>(SWAP_WARNING_DRIVER_MAX), "the saved driver holds what the check writes");

// 0 after a newer version's file or a damaged one left in place: never written over.
static int settings_writable = 1;
// Set by each change and cleared by a load or a successful save, so a save that failed is tried
// again at the next call of varnSaveSettingsIfChanged.
static int settings_changed = 0;

void varnDefaultSavedSettings(SavedSettings *s) {
    memset(s, 0, sizeof *s);
    s->version = SETTINGS_VERSION;
    // -1 means "nothing saved": such a switch is not applied at start-up and not written to the
    // file. The memset leaves 0 for the size, which means the same there, and 0 for muted, which
    // is a real value.
    s->fullscreen = s->loop = s->vsync = s->fsaa = s->reduce_flashing = -1;
    s->volume = VOLUME_MAX;
}

// --- the text ----------------------------------------------------------------

// The switches, by their names in the file.
struct SwitchSetting {
    const char *name;
    // A pointer to the member lets one table serve both the parser and the formatter, so a switch
    // added to the table is read and written under the same name.
    int SavedSettings::*field;
};
static const SwitchSetting switch_settings[] = {
    {"fullscreen", &SavedSettings::fullscreen}, {"loop", &SavedSettings::loop},
    {"vsync", &SavedSettings::vsync},           {"fsaa", &SavedSettings::fsaa},
    {"reduce_flashing", &SavedSettings::reduce_flashing}, {"mute", &SavedSettings::muted},
};

// The column is the value: "yes" stands in column 1 and so reads as 1. The match is exact, so
// "Yes" is refused.
static const char *const switch_words[][2] = {{"0", "1"}, {"no", "yes"}, {"false", "true"}, {"off", "on"}};

// 0 or 1 for a switch's value; -1 for anything else.
static int parse_switch(const char *value) {
    for (const auto &words : switch_words)
        for (int v = 0; v < 2; v++)
            if (strcmp(value, words[v]) == 0) return v;
    return -1;
}

// A whole number of at most six digits; -1 otherwise.
static int parse_small_whole(const char *value) {
    size_t n = strlen(value);
    // The digits-only test refuses signs and spaces, which atoi would accept, and the limit of six
    // digits keeps the result well within an int.
    if (n == 0 || n > 6 || strspn(value, "0123456789") != n) return -1;
    return atoi(value);
}

static void trim(char *text) {
    size_t n = strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\r')) text[--n] = '\0';
    size_t lead = strspn(text, " \t");
    // The regions overlap, hence memmove, and the + 1 carries the terminator along. For "  a " the
    // tail cut leaves n = 3, lead is 2, and 2 bytes move: the letter and its terminator.
    memmove(text, text + lead, n - lead + 1);
}

// One "name = value" line of a file of `version`. 1 when this version knows
// the name (a bad value is reported in `problem` and leaves the default).
static int parse_setting(const char *name, const char *value, int line, SavedSettings *s, char *problem,
                         size_t size) {
    // Only the first problem is told.
    char found[256] = "";
    int known = 1;
    if (strcmp(name, "mode") == 0) {
        int w = 0, h = 0;
        char x = 0, rest = 0;
        // Exactly three conversions means that nothing follows the height: "1920x1080" gives 3,
        // "1920x1080p" gives 4 and is refused. The strspn test is needed as well, because %d would
        // also take signs and leading spaces.
        if (sscanf(value, "%6d%c%6d%c", &w, &x, &h, &rest) == 3 && (x == 'x' || x == 'X') &&
            strspn(value, "0123456789xX") == strlen(value) && varnScreenSizeAllowed(w, h)) {
            s->width = w;
            s->height = h;
        } else {
            snprintf(found, sizeof found, "line %d: mode '%.40s' is not a size from %dx%d to %dx%d", line, value,
                     SCREEN_WIDTH_MIN, SCREEN_HEIGHT_MIN, SCREEN_WIDTH_MAX, SCREEN_HEIGHT_MAX);
        }
    } else if (strcmp(name, "volume") == 0) {
        int v = parse_small_whole(value);
        if (v >= 0 && v <= VOLUME_MAX) s->volume = v;
        else snprintf(found, sizeof found, "line %d: volume '%.40s' is not from 0 to %d", line, value, VOLUME_MAX);
    } else if (strcmp(name, "swap_control_warned") == 0) {
        snprintf(s->swap_warned, sizeof s->swap_warned, "%s", value);
    } else {
        known = 0;
        for (const SwitchSetting &k : switch_settings) {
            if (strcmp(name, k.name) != 0) continue;
            known = 1;
            int v = parse_switch(value);
            if (v >= 0) s->*k.field = v;
            else snprintf(found, sizeof found, "line %d: %.40s '%.40s' is not 0 or 1", line, name, value);
        }
    }
    if (found[0] && !problem[0]) snprintf(problem, size, "%s", found);
    return known;
}

SettingsRead varnParseSettings(const char *text, size_t length, SavedSettings *s, char *problem, size_t size) {
    varnDefaultSavedSettings(s);
    problem[0] = '\0';
    // One damaged line discards the whole file: values already read from earlier lines go back to
    // the defaults, so a caller never gets a half-read mixture.
    auto damaged = [&](const char *what, int line) {
        varnDefaultSavedSettings(s);
        if (line > 0) snprintf(problem, size, "line %d: %s", line, what);
        else snprintf(problem, size, "%s", what);
        return SETTINGS_DAMAGED;
    };
    if (length > SETTINGS_FILE_MAX) return damaged("longer than a settings file", 0);
    // A zero byte would end the string functions below early and hide the rest of its line.
    if (memchr(text, '\0', length)) return damaged("not a text file", 0);
    int version = 0, line = 0;
    size_t at = 0;
    while (at < length) {
        const char *end = static_cast<const char *>(memchr(text + at, '\n', length - at));
        // The last line may lack its newline. In "version = 1\nloop = 1" the first line has n = 11
        // and moves at to 12; the second has n = 8 and moves it to 20, the length, which ends the
        // loop.
        size_t n = end ? static_cast<size_t>(end - (text + at)) : length - at;
        line++;
        char buffer[1024];
        if (n >= sizeof buffer) return damaged("a line too long", line);
        memcpy(buffer, text + at, n);
        buffer[n] = '\0';
        // Advances before the blank and comment lines are skipped; a continue ahead of this step
        // would read the same line forever.
        at += n + (end ? 1 : 0);
        trim(buffer);
        if (!buffer[0] || buffer[0] == '#' || buffer[0] == ';') continue;
        // Only the first "=" splits the line, so a value may itself contain one.
        char *equals = strchr(buffer, '=');
        if (!equals) return damaged("not \"name = value\"", line);
        *equals = '\0';
        char *name = buffer, *value = equals + 1;
        trim(name);
        trim(value);
        if (!version) {
            // The version comes first: without it this is somebody else's file.
            int v = strcmp(name, "version") == 0 ? parse_small_whole(value) : -1;
            if (v < 1) return damaged("no \"version = N\" before the settings", line);
            version = v;
            s->version = v;
            continue;
        }
        // A newer version's settings are skipped where this one does not know them.
        if (!parse_setting(name, value, line, s, problem, size) && version <= SETTINGS_VERSION) {
            char what[128];
            snprintf(what, sizeof what, "unknown setting '%.40s'", name);
            return damaged(what, line);
        }
    }
    if (!version) return damaged("no \"version = N\" line", 0);
    return version > SETTINGS_VERSION ? SETTINGS_NEWER : SETTINGS_READ;
}

int varnFormatSettings(const SavedSettings *s, char *out, size_t size) {
    size_t used = 0;
    int fits = 1;
    auto put = [&](const char *format, auto... values) {
        if (!fits) return;
        int n = snprintf(out + used, size - used, format, values...);
        // snprintf returns the length without the terminator, so n equal to the room left already
        // means a cut text. After that nothing more is added and the function returns 0.
        if (n < 0 || static_cast<size_t>(n) >= size - used) fits = 0;
        else used += static_cast<size_t>(n);
    };
    put("%s",
        "# Quarrymoth settings, written when the show starts and when it ends.\n"
        "# The settings dialog starts from them; an option on the command line\n"
        "# stands over them for its run. Remove this file, or run\n"
        "# quarrymoth --reset-settings, to start from the defaults.\n");
    // Writes this program's version, not s->version, since the lines below follow this version's
    // format.
    put("version = %d\n", SETTINGS_VERSION);
    if (s->width > 0) put("mode = %dx%d\n", s->width, s->height);
    for (const SwitchSetting &k : switch_settings)
        if (s->*k.field >= 0) put("%s = %d\n", k.name, s->*k.field);
    put("# the show's own volume in per cent (M mutes, + and - change it)\n");
    put("volume = %d\n", s->volume);
    if (s->swap_warned[0]) {
        put("# the machine and driver the swap-control warning box was shown for\n");
        put("swap_control_warned = %s\n", s->swap_warned);
    }
    return fits;
}

// --- the file ----------------------------------------------------------------

void varnLoadSettingsFile(const char *path) {
    varnDefaultSavedSettings(&saved_settings);
    settings_writable = 1;
    settings_changed = 0;
    FILE *file = varnOpenFile(path, "rb");
    if (!file) {
        // Copied at once, because later library calls may change errno. A missing file is the
        // normal first run: the defaults stand and saving remains allowed.
        int error = errno;
        if (error == ENOENT) return;
        settings_writable = 0;  // there, but not ours to read: not written over
        varnNotef("cannot read the settings in %s: %s; starting from the defaults", path, strerror(error));
        return;
    }
    // One byte more than the limit, so that an overlong file yields a length above
    // SETTINGS_FILE_MAX and is refused by the parser, not silently cut.
    static char text[SETTINGS_FILE_MAX + 1];
    size_t length = fread(text, 1, sizeof text, file);
    int read_error = ferror(file);
    fclose(file);
    char problem[300];
    SettingsRead result =
        read_error ? SETTINGS_DAMAGED : varnParseSettings(text, length, &saved_settings, problem, sizeof problem);
    // The parser was not run in this case, so problem must be filled here before the messages
    // below use it.
    if (read_error) {
        snprintf(problem, sizeof problem, "a read error");
        varnDefaultSavedSettings(&saved_settings);
    }
    if (result == SETTINGS_NEWER) {
        settings_writable = 0;
        varnNotef("the settings in %s are from a newer version (settings version %d): using what this version "
                  "knows, and not saving over them",
                  path, saved_settings.version);
    } else if (result == SETTINGS_DAMAGED) {
        char aside[sizeof settings_path + 8];
        snprintf(aside, sizeof aside, "%s.bad", path);
        // Once the damaged file has moved aside, settings_writable stays 1 and the next save can
        // create a fresh file under the old name.
        if (varnReplaceFile(path, aside) == 0) {
            varnNotef("the settings in %s are damaged (%s): starting from the defaults; the file is now %s", path,
                      problem, aside);
        } else {
            settings_writable = 0;
            varnNotef("the settings in %s are damaged (%s): starting from the defaults, and not saving over them",
                      path, problem);
        }
    } else if (problem[0]) {
        varnNotef("the settings in %s: %s; using its default", path, problem);
    }
}

int varnSaveSettingsFile(const char *path) {
    // Reports 0, as a success does, though nothing is written: leaving the file alone is the
    // intended result.
    if (!settings_writable) return 0;
    char text[SETTINGS_FILE_MAX];
    if (!varnFormatSettings(&saved_settings, text, sizeof text)) return 0;
    // The folder first: the parents of a fresh home's ~/.config too.
    char folder[sizeof settings_path];
    snprintf(folder, sizeof folder, "%s", path);
    char *slash = strrchr(folder, '/');
    char *backslash = strrchr(folder, '\\');
    // Takes whichever separator comes last, so a path mixing both kinds is still cut just before
    // its file name.
    if (backslash && (!slash || backslash > slash)) slash = backslash;
    int error = 0;
    if (slash) {
        *slash = '\0';
        error = varnMakeDirectories(folder);
    }
    char temp[sizeof settings_path + 8];
    snprintf(temp, sizeof temp, "%s.new", path);
    if (!error) {
        FILE *file = varnOpenFile(temp, "wb");
        if (!file) {
            error = errno;
        } else {
            size_t n = strlen(text);
            int ok = fwrite(text, 1, n, file) == n;
            if (!ok) error = errno ? errno : EIO;
            // On the disk before it takes the name: a crash leaves the old file or this one.
            if (ok) error = varnSyncFile(file);
            ok = !error;
            // Closing can still fail while flushing, so it is checked too, but an earlier error is
            // kept. The replacement comes only after the close.
            if (fclose(file) != 0 && ok) error = errno ? errno : EIO;
            if (!error) error = varnReplaceFile(temp, path);
            if (error) varnRemoveFile(temp);
        }
    }
    if (error) varnNotef("cannot save the settings in %s: %s", path, strerror(error));
    else settings_changed = 0;
    return error;
}

// --- start-up ----------------------------------------------------------------

void varnUseSavedSettings(int argc, char **argv, Options *options) {
    // A render takes nothing from the saved file, and settings_path is not filled in for it.
    if (options->video_file[0] || options->capture) return;
    if (!varnSettingsFile(settings_path, sizeof settings_path)) {
        settings_path[0] = '\0';
        return;
    }
    varnLoadSettingsFile(settings_path);
    const SavedSettings &s = saved_settings;
    // Builds the globals in layers: defaults, then saved values where there are any, then the
    // command line, which must come last to win over the file.
    varnSetDefaultSettings();
    if (s.width > 0) varnSetScreenSize(s.width, s.height);
    if (s.fullscreen >= 0) fullscreen = s.fullscreen;
    if (s.loop >= 0) loop_music = s.loop;
    if (s.vsync >= 0) vsync = s.vsync;
    if (s.fsaa >= 0) fsaa = s.fsaa;
    if (s.reduce_flashing >= 0) reduce_flashing = s.reduce_flashing;
    snprintf(swap_warning_driver, sizeof swap_warning_driver, "%s", s.swap_warned);
    varnPlayerControlsStart();  // the saved volume from the first sound on
    // The same command line that was read once already reads the same way.
    varnParseOptions(argc, argv, options, stdout, stderr);
    // Without a VSync option the saved choice fills vsync_option, so a run without the dialog
    // follows it as well. A given option is 0 or more and stays.
    if (options->vsync_option < 0 && s.vsync >= 0) options->vsync_option = s.vsync;
}

void varnRememberDialogChoices() {
    // Volume and mute are not copied, since the keys change them directly in saved_settings.
    SavedSettings &s = saved_settings;
    s.width = screen_width;
    s.height = screen_height;
    s.fullscreen = fullscreen;
    s.loop = loop_music;
    s.vsync = vsync;
    s.fsaa = fsaa;
    s.reduce_flashing = reduce_flashing;
    settings_changed = 1;
}

void varnSettingsChanged() { settings_changed = 1; }

void varnSaveSettingsIfChanged() {
    // The warning's driver text lives in a global outside saved_settings, so it is copied in
    // before the changed flag is tested; otherwise a new warning alone would not cause a save.
    if (swap_warning_changed) {
        snprintf(saved_settings.swap_warned, sizeof saved_settings.swap_warned, "%s", swap_warning_driver);
        swap_warning_changed = 0;
        settings_changed = 1;
    }
    if (settings_changed && settings_path[0]) varnSaveSettingsFile(settings_path);
}

int varnResetSettings() {
    // A local path keeps the reset independent of start-up: settings_path and the loaded settings
    // stay untouched.
    char path[sizeof settings_path];
    if (!varnSettingsFile(path, sizeof path)) {
        fprintf(stderr, VARN_MESSAGE_PREFIX "no settings folder: no home directory is known\n");
        return 2;
    }
    int removed = varnRemoveFile(path);
    if (removed == 0) {
        printf("removed the settings %s\n", path);
        return 0;
    }
    // No file to remove counts as success, because the next run starts from the defaults either
    // way.
    if (removed == ENOENT) {
        printf("no settings saved (%s)\n", path);
        return 0;
    }
    fprintf(stderr, VARN_MESSAGE_PREFIX "cannot remove the settings %s: %s\n", path, strerror(removed));
    return 2;
}
