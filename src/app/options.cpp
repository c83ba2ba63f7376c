// Command-line options.
#include "app/options.h"

#include <cstdlib>
#include <cstring>

#include "app/settings.h"
#include "core/fatal.h"
#include "devtools/video_export.h"
#include "devtools/video_quality.h"
#include "gfx/flash_limiter.h"
#include "platform/process.h"
#include "show/frame_plan.h"
#include "sound/show_clock.h"

// --audio-delay's range in milliseconds, either way.
#define AUDIO_DELAY_MAX_MS 2000

void varnPrintUsage(FILE *stream) {
    // Whole seconds, any fraction dropped; the text prints them as minutes and two-digit seconds,
    // so 425 would read 7:05.
    const int length_s = varnPatternsToMs(SHOW_SOUNDTRACK_END, SHOW_TEMPO) / 1000;
    // The arguments after the text must follow the order and types of its conversions: %g takes
    // the script's end, %d the soundtrack's end and the delay limits. A literal per cent sign is
    // written %%. The --jobs lines are passed through %s, so an empty string removes them where
    // video_jobs_max is not above 1.
    fprintf(stream,
            "Usage: quarrymoth [options]\n"
            "The show runs %d:%02d (%g patterns of script, a %d-pattern soundtrack) and\n"
            "ends by itself; Escape quits earlier.\n"
            "Warning: the show's flashing lights may trigger seizures in people with\n"
            "photosensitive epilepsy; --reduce-flashing (or \"Reduce flashing\" in the dialog)\n"
            "plays it with every flash in a safe form, below the photosensitivity limits.\n"
            "Options taking a value accept --option VALUE and --option=VALUE.\n"
            "  -h, --help                  show this help and exit\n"
            "  --version                   show the version and exit\n"
            "  --reset-settings            forget the saved settings (the dialog's choices, the\n"
            "                              volume) and exit; they are saved when the show starts\n"
            "  --windowed, --fullscreen    start windowed or full screen (default: full screen)\n"
            "  --mode WxH|desktop          render size: 640x480 (default), 800x600, 1024x768 or any\n"
            "                              from 320x240 to 7680x4320; desktop: the screen's own\n"
            "  --vsync, --no-vsync         wait for vertical sync or not; without either, VSync\n"
            "                              is on in the dialog and off with --no-dialog\n"
            "  --loop                      play the show again when it ends\n"
            "  --fsaa                      4x multisampling\n"
            "  --reduce-flashing           the show with its strobes and flashes in safe forms,\n"
            "                              held below the photosensitivity limits (three flashes\n"
            "                              a second); also in --video and --capture\n"
            "  --no-dialog                 skip the settings dialog\n"
            "  --start P                   start the show at pattern P (0 up to the script's end,\n"
            "                              %g, not included)\n"
            "  --mute                      play without sound (the same timing, on a silent device)\n"
            "  --audio-delay MS            the sound reaches you MS milliseconds later than the\n"
            "                              sound server knows (a TV's or receiver's own delay;\n"
            "                              negative: earlier), -%d to %d; the picture waits for it\n"
            "Making a video:\n"
            "  --video FILE                render the show into FILE.mp4 (H.264 + AAC) or FILE.webm\n"
            "                              (VP9 + Opus) with the ffmpeg program: no window, no sound\n"
            "                              played; Ctrl+C keeps what is done, twice stops at once\n"
            "  --quality LEVEL             the --video's size: share (default: H.264 CRF 24 or\n"
            "                              VP9 CRF 34), archive (visually lossless: CRF 18 or 24,\n"
            "                              the settings of earlier versions) or small (CRF 30 or 42)\n"
            "  --fps N                     frames per second of --video (24-120, default 60)\n"
            "                              and of --capture (default 25)\n"
            "%s"
            "  --from P, --to Q            only patterns P to Q for --video and --capture (0 to %d)\n"
            "Developer tools:\n"
            "  --capture [DIR]             write every frame as DIR/prk00000.bmp, prk00001.bmp ...\n"
            "                              (default DIR: the current directory), then exit\n"
            "  --stats                     show time, frame rate and counts at the top left\n"
            "  --messages                  show the (empty) message panel at the bottom left\n"
            "  --timers                    print the profiling timers' lines (\"precalc in 0.4000s\")\n"
            "  --no-flash-limiter          with --reduce-flashing: the safe forms alone, without the\n"
            "                              limiter on the finished frame (to measure what it does)\n"
            "Numbers are decimal: 22.5, not 2.25e1.\n"
            "Keys:\n"
            "  Escape, closing the window  quit\n"
            "  Pause, Space                pause / resume (\"PAUSED\" on the picture, no sound)\n"
            "  Page Up, Left arrow         back one pattern (16 beats)\n"
            "  Page Down, Right arrow      forward one pattern\n"
            "  Home                        back to the start\n"
            "  Alt+Enter, F11              toggle full screen\n"
            "  M, the mute key             mute / unmute the show's own sound\n"
            "  +, -, keypad + and -,       the show's volume up / down in steps of 10%%\n"
            "  the volume keys             (shown on the picture for a second; kept, with\n"
            "                              the mute, for the next run)\n",
            length_s / 60, length_s % 60, SHOW_SCRIPT_END, SHOW_SOUNDTRACK_END, SHOW_SCRIPT_END,
            AUDIO_DELAY_MAX_MS, AUDIO_DELAY_MAX_MS,
            video_jobs_max > 1 ? "  --jobs N                    processes drawing the --video at once (1-8, default:\n"
                                 "                              the processors, at most 4; each needs about 200 MB)\n"
                               : "",
            SHOW_SOUNDTRACK_END);
}

void varnPrintTryHelp(FILE *stream) { fputs("Try 'quarrymoth --help' for the options and keys.\n", stream); }

// Returns the result as well as printing, so callers can report and leave in one statement. fmt
// must come from the program and hold exactly one %s; text typed by the user goes only into what,
// where a per cent sign in it is harmless.
static OptionsResult usage_error(FILE *err, const char *fmt, const char *what) {
    fputs(VARN_MESSAGE_PREFIX, err);
    fprintf(err, fmt, what);
    fprintf(err, "\n");
    varnPrintTryHelp(err);
    return OPTIONS_EXIT_USAGE;
}

// An absolute form of `path` (taken from the current directory when relative)
// into out; 0 when it does not fit.
static int absolute_path(const char *path, char *out, size_t size) {
    // Takes snprintf's result, the length the whole name needs, which may be more than was
    // written.
    int n;
    if (varnPathIsAbsolute(path)) {
        n = snprintf(out, size, "%s", path);
    } else {
        char cwd[4096];
        if (!varnCurrentDirectory(cwd, sizeof cwd)) return 0;
        while (path[0] == '.' && path[1] == '/') path += 2;
        // Once leading "./" pairs are gone, "." or nothing left means the current directory
        // itself. Otherwise the two are joined: "./out" in /tmp becomes "/tmp/out". For the root
        // directory the prefix is empty, so "out" becomes "/out" and not "//out".
        if (strcmp(path, ".") == 0 || !*path) n = snprintf(out, size, "%s", cwd);
        else n = snprintf(out, size, "%s/%s", strcmp(cwd, "/") == 0 ? "" : cwd, path);
    }
    // Equal to size is already too long, since the terminator needs a byte: 8 characters do not
    // fit in 8 bytes. A cut name would point at another file, so it is refused.
    if (n < 0 || static_cast<size_t>(n) >= size) return 0;
    // As the system's messages spell it ("C:\Users\me\show.mp4" on Windows).
    snprintf(out, size, "%s", varnNativePath(out).c_str());
    return 1;
}

// A decimal number as people write it: digits with at most one decimal point
// ("12", "22.5", ".5"), and nothing else. strtod alone would also take a
// sign, leading spaces, an exponent, hexadecimal, "nan" and "inf".
static int parse_decimal(const char *text, int whole, double *out) {
    // option_with_value leaves a null value when the command line ends after the option; refusing
    // it here spares the number parsers a test of their own.
    if (!text) return 0;
    int digits = 0, points = 0;
    // With whole set even a single point is refused, so "25.0" is no whole number. Without it
    // "22.5" passes and "1.2.3" stops at the second point.
    for (const char *c = text; *c; c++) {
        if (*c >= '0' && *c <= '9') digits++;
        else if (*c == '.' && !whole && points == 0) points++;
        else return 0;
    }
    // Catches the empty text and a lone ".", which pass the loop without a digit.
    if (digits == 0) return 0;
    *out = strtod(text, nullptr);
    return 1;
}

// The value of a pattern option into *out: lo <= P < hi, or lo < P <= hi
// when `above_lo`, compared as the show keeps it (a float); else the usage
// error naming the range.
static OptionsResult pattern_option(FILE *err, const char *option, const char *value, float lo, float hi,
                                    int above_lo, float *out) {
    double v = 0;
    // Text that is no number becomes -1, which fails both range tests below as long as lo is not
    // negative. A parsed value cannot be negative, because parse_decimal takes no sign.
    float p = parse_decimal(value, 0, &v) ? static_cast<float>(v) : -1.0f;
    // The two forms suit the two ends of a stretch: a start may be 0 but not the end itself, while
    // an end may be the last pattern but not 0, which would leave nothing before it.
    if (above_lo ? p > lo && p <= hi : p >= lo && p < hi) {
        *out = p;
        return OPTIONS_RUN;
    }
    // The message is printed in two parts because the range's wording depends on above_lo; both
    // wordings take the same two numbers.
    fprintf(err, VARN_MESSAGE_PREFIX "bad pattern '%s' for %s: use a number ", value ? value : "", option);
    fprintf(err, above_lo ? "above %g, up to %g\n" : "from %g up to %g, not included\n", lo, hi);
    varnPrintTryHelp(err);
    return OPTIONS_EXIT_USAGE;
}

// A whole number lo <= N <= hi.
static int parse_whole(const char *text, long lo, long hi, int *out) {
    double v;
    // v is read only after parse_decimal has set it. The range is tested while the number is still
    // a double, so a string of digits too long for an int is refused before the cast, which would
    // be undefined for it.
    if (!parse_decimal(text, 1, &v) || v < lo || v > hi) return 0;
    *out = static_cast<int>(v);
    return 1;
}

// The same with an optional minus sign.
static int parse_signed_whole(const char *text, long lo, long hi, int *out) {
    // Adds 0 or 1 to the text to step over the minus sign. A second sign or a lone "-" is then
    // refused by parse_decimal.
    int negative = text && text[0] == '-';
    int magnitude = 0;
    // The sign is handled apart, so the limit for the magnitude changes with it: with lo = -2000,
    // "-50" is read as 50 within 0 to 2000 and negated afterwards. This needs lo to be zero or
    // below. "-0" gives 0.
    if (!parse_whole(text ? text + negative : text, 0, negative ? -lo : hi, &magnitude)) return 0;
    *out = negative ? -magnitude : magnitude;
    return 1;
}

// "--name VALUE" or "--name=VALUE": 1 when argument i is the option (its value
// in *value, null when missing), 0 when it is another option.
static int option_with_value(int argc, char **argv, int *i, const char *name, const char **value) {
    // When the value is the next argument, *i is moved onto it, so the caller's loop does not read
    // it again as an option. That argument is taken even if it starts with a dash, which lets
    // "--audio-delay -50" work.
    const char *a = argv[*i];
    size_t n = strlen(name);
    // Only a prefix match so far; the character after the name decides. For "--from", the argument
    // "--from=3" matches, while "--fromage" falls through to the 0 below.
    if (strncmp(a, name, n) != 0) return 0;
    // "--fps=" gives an empty value, not a null one, so callers that take any text have to test
    // for both.
    if (a[n] == '=') *value = a + n + 1;
    else if (a[n] == '\0') *value = *i + 1 < argc ? argv[++*i] : nullptr;
    else return 0;
    return 1;
}

// "WIDTHxHEIGHT" in decimal digits: 1 with the two numbers (a number too long
// to hold reads as a huge one), 0 when the text has another shape.
static int parse_size(const char *text, int *width, int *height) {
    // Zero is a correct start for the sums, but not a sign of a missing number; that is seen from
    // the digits' position below.
    int side[2] = {0, 0};
    const char *p = text;
    for (int k = 0; k < 2; k++) {
        const char *digits = p;
        // Reads one run of digits. Digits beyond the limit are skipped over but not added: the sum
        // grows to at most 999999999, which fits an int and is still far too large for the size
        // check in set_mode.
        for (; *p >= '0' && *p <= '9'; p++)
            if (side[k] < 100000000) side[k] = side[k] * 10 + (*p - '0');
        // No digit was read, as in "x480" or "640x".
        if (p == digits) return 0;
        // The separator is wanted after the first number only, in either case; then p steps over
        // it to the second.
        if (k == 0 && *p != 'x' && *p != 'X') return 0;
        if (k == 0) p++;
    }
    // Anything after the height, as in "640x480x32", makes the whole text invalid; width and
    // height are left alone.
    if (*p) return 0;
    *width = side[0];
    *height = side[1];
    return 1;
}

// --mode's value: a size the show renders at, or "desktop".
static OptionsResult set_mode(const char *value, Options *options, FILE *err) {
    // Only noted here: the screen size stays as it was, and check_developer_options can still
    // refuse the choice for an offline render.
    if (strcmp(value, "desktop") == 0) {
        options->desktop_mode = 1;
        return OPTIONS_RUN;
    }
    int width = 0, height = 0;
    if (!parse_size(value, &width, &height))
        return usage_error(err, "bad display mode '%s': use WIDTHxHEIGHT (such as 1920x1080) or desktop", value);
    if (!varnScreenSizeAllowed(width, height)) {
        // The message is made in two steps. '%%s' becomes '%s' here while the limits are filled
        // in, and usage_error then puts the user's text in its place.
        char format[128];
        snprintf(format, sizeof format, "display mode '%%s' out of range: use %dx%d to %dx%d", SCREEN_WIDTH_MIN,
                 SCREEN_HEIGHT_MIN, SCREEN_WIDTH_MAX, SCREEN_HEIGHT_MAX);
        return usage_error(err, format, value);
    }
    // The last --mode wins: "--mode desktop --mode 800x600" ends as 800x600.
    options->desktop_mode = 0;
    varnSetScreenSize(width, height);
    return OPTIONS_RUN;
}

// The combinations, once every option is read; the offline modes skip the
// dialog, and --video runs windowless without VSync.
static OptionsResult check_developer_options(Options *options, FILE *err) {
    // An empty name stands for no --video; the parser refuses an empty name, so the two cannot be
    // confused.
    int video = options->video_file[0] != '\0';
    if (video && options->capture) return usage_error(err, "%s: choose one", "--video and --capture");
    // 0 means --jobs was not given, as its smallest accepted value is 1.
    if (options->jobs && !video) return usage_error(err, "%s applies to --video only", "--jobs");
    // For an ordinary show, options that make sense only offline are refused and nothing else is
    // changed. from and to begin at -1, so an explicit "--from 0" counts as given.
    if (!video && !options->capture) {
        if (options->from >= 0 || options->to >= 0)
            return usage_error(err, "%s bound --video and --capture only", "--from and --to");
        if (options->fps) return usage_error(err, "%s applies to --video and --capture only", "--fps");
        return OPTIONS_RUN;
    }
    // An explicit "--start 0" equals the default and passes.
    if (options->start > 0) return usage_error(err, "%s: use --from with --video and --capture", "--start");
    if (options->desktop_mode)
        return usage_error(err, "%s: an offline render has no desktop to measure; give a size such as --mode 1920x1080",
                           "--mode desktop");
    // Tested after all options are read, so it sees the final size whichever order --mode and
    // --video came in. 853x480 is refused for its odd width; a capture may have it.
    if (video && (screen_width % 2 || screen_height % 2)) {
        // H.264 and VP9 in 4:2:0 take even sizes only.
        char size[32];
        snprintf(size, sizeof size, "%dx%d", screen_width, screen_height);
        return usage_error(err, "cannot make a video at %s: H.264 and VP9 need an even width and height", size);
    }
    // Tested only when both ends are given. From 3 to 3 is refused as empty, from 3 to 3.5 is
    // accepted.
    if (options->from >= 0 && options->to >= 0 && options->to <= options->from)
        return usage_error(err, "%s: --to must come after --from", "empty stretch");
    options->no_dialog = 1;
    if (video) {
        // Runs after the loop and so overrides --fullscreen and --vsync wherever they stood.
        // vsync_option is set along with the setting, so code that reads the option sees an
        // explicit "off" too.
        fullscreen = 0;
        vsync = options->vsync_option = 0;
    } else if (options->fullscreen_option < 0) {
        fullscreen = 0;  // a capture shows its frames in a window unless asked otherwise
    }
    return OPTIONS_RUN;
}

// Resets every field of options that it fills, then goes through the arguments once, from left to
// right. Switches such as --loop and --fsaa write straight into the global settings, which are not
// reset here; main therefore sets the defaults first. The first error ends the parsing, and
// settings changed by earlier arguments stay changed, so after an exit result the caller should
// end the program.
OptionsResult varnParseOptions(int argc, char **argv, Options *options, FILE *out, FILE *err) {
    options->no_dialog = 0;
    // -1 records that neither form was given, apart from an explicit 0 or 1. The dialog's start
    // state and check_developer_options depend on the difference.
    options->vsync_option = -1;
    options->fullscreen_option = -1;
    options->desktop_mode = 0;
    options->stats = options->messages = 0;
    options->timers = 0;
    options->mute = 0;
    options->audio_delay_ms = 0;
    options->start = 0.0f;
    options->capture = 0;
    options->capture_dir[0] = options->video_file[0] = '\0';
    // 0 means not given, which lets check_developer_options refuse --fps for an ordinary show.
    options->fps = 0;
    options->jobs = 0;
    // Negative because 0 is a valid --from.
    options->from = options->to = -1.0f;
    options->reset_settings = 0;
    options->quality = VIDEO_QUALITY_SHARE;
    // The field already holds a usable default, so a separate flag has to record that --quality
    // was typed.
    int quality_given = 0;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        const char *value = nullptr;
        // Answered on the spot, so nothing after it is read, not even a bad option; a bad option
        // before it is reported instead.
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            varnPrintUsage(out);
            return OPTIONS_EXIT_OK;
        } else if (strcmp(a, "--version") == 0) {
            fprintf(out, "quarrymoth %s\n", QUARRYMOTH_VERSION);
            return OPTIONS_EXIT_OK;
        } else if (strcmp(a, "--reset-settings") == 0) {
            // Only noted, and parsing goes on, so an error in a later argument is still reported.
            options->reset_settings = 1;
        } else if (strcmp(a, "--windowed") == 0) {
            // Sets both the live setting and the record that it was asked for. The later of
            // --windowed and --fullscreen wins.
            fullscreen = options->fullscreen_option = 0;
        } else if (strcmp(a, "--fullscreen") == 0) {
            fullscreen = options->fullscreen_option = 1;
        } else if (strcmp(a, "--vsync") == 0) {
            vsync = options->vsync_option = 1;
        } else if (strcmp(a, "--no-vsync") == 0) {
            vsync = options->vsync_option = 0;
        } else if (strcmp(a, "--loop") == 0) {
            loop_music = 1;
        } else if (strcmp(a, "--mute") == 0) {
            options->mute = 1;
        } else if (strcmp(a, "--fsaa") == 0) {
            fsaa = 1;
        } else if (strcmp(a, "--reduce-flashing") == 0) {
            reduce_flashing = 1;
        } else if (strcmp(a, "--no-flash-limiter") == 0) {
            flash_limiter_off = 1;
        } else if (strcmp(a, "--no-dialog") == 0) {
            options->no_dialog = 1;
        } else if (option_with_value(argc, argv, &i, "--mode", &value)) {
            if (!value) return usage_error(err, "%s needs a value: WIDTHxHEIGHT (such as 1920x1080) or desktop", "--mode");
            // set_mode has already printed its own message, so only the result is passed on.
            if (set_mode(value, options, err) != OPTIONS_RUN) return OPTIONS_EXIT_USAGE;
        } else if (strcmp(a, "--stats") == 0) {
            options->stats = 1;
        } else if (strcmp(a, "--messages") == 0) {
            options->messages = 1;
        } else if (strcmp(a, "--capture") == 0 || strncmp(a, "--capture=", 10) == 0) {
            // The directory is optional: "--capture" alone, or before another option.
            const char *dir = a[9] == '=' ? a + 10 : (i + 1 < argc && argv[i + 1][0] != '-' ? argv[++i] : ".");
            // Reached by "--capture=" and by an empty next argument, which does not start with a
            // dash and so counts as the directory.
            if (!*dir) return usage_error(err, "%s needs a directory", "--capture=");
            // Made absolute here, while relative names still mean the directory the program was
            // started in; main moves to the data directory after parsing. The same holds for the
            // --video file below.
            if (!absolute_path(dir, options->capture_dir, sizeof options->capture_dir))
                return usage_error(err, "directory name too long: '%s'", dir);
            // Set last, after the directory has been accepted.
            options->capture = 1;
        } else if (option_with_value(argc, argv, &i, "--video", &value)) {
            if (!value || !*value) return usage_error(err, "%s needs a file name ending in .mp4 or .webm", "--video");
            // The container is judged by the name alone, here and not later, so a wrong ending
            // stops the program before anything is set up.
            if (varnVideoContainer(value) == VIDEO_UNKNOWN)
                return usage_error(err, "cannot make a video of '%s': the name must end in .mp4 or .webm", value);
            if (!absolute_path(value, options->video_file, sizeof options->video_file))
                return usage_error(err, "file name too long: '%s'", value);
        } else if (option_with_value(argc, argv, &i, "--quality", &value)) {
            // A missing value takes the same path as an unknown name: both end up negative.
            options->quality = value ? varnVideoQualityByName(value) : -1;
            if (options->quality < 0)
                return usage_error(err, "bad quality '%s': use archive, share or small", value ? value : "");
            quality_given = 1;
        } else if (option_with_value(argc, argv, &i, "--fps", &value)) {
            // On failure fps may be left unset, which does not matter since the program then ends.
            if (!parse_whole(value, VIDEO_FPS_MIN, VIDEO_FPS_MAX, &options->fps))
                return usage_error(err, "bad frame rate '%s': use a whole number from 24 to 120", value ? value : "");
        } else if (option_with_value(argc, argv, &i, "--audio-delay", &value)) {
            if (!parse_signed_whole(value, -AUDIO_DELAY_MAX_MS, AUDIO_DELAY_MAX_MS, &options->audio_delay_ms))
                return usage_error(err, "bad audio delay '%s': use whole milliseconds from -2000 to 2000",
                                   value ? value : "");
        } else if (option_with_value(argc, argv, &i, "--jobs", &value)) {
            if (!parse_whole(value, 1, VIDEO_JOBS_MAX, &options->jobs))
                return usage_error(err, "bad number of processes '%s': use a whole number from 1 to 8",
                                   value ? value : "");
        } else if (option_with_value(argc, argv, &i, "--start", &value)) {
            // The script's end itself is left out: there the end card has
            // faded, and only the soundtrack's silent tail is left to play.
            if (pattern_option(err, "--start", value, 0, SHOW_SCRIPT_END, 0, &options->start) != OPTIONS_RUN)
                return OPTIONS_EXIT_USAGE;
        } else if (option_with_value(argc, argv, &i, "--from", &value)) {
            // The range reaches the soundtrack's end, unlike --start, so an offline render can
            // include the part after the script.
            if (pattern_option(err, "--from", value, 0, SHOW_SOUNDTRACK_END, 0, &options->from) != OPTIONS_RUN)
                return OPTIONS_EXIT_USAGE;
        } else if (option_with_value(argc, argv, &i, "--to", &value)) {
            // The 1 selects the range that includes the upper end: --to may name the last pattern,
            // so the render can run to the very end.
            if (pattern_option(err, "--to", value, 0, SHOW_SOUNDTRACK_END, 1, &options->to) != OPTIONS_RUN)
                return OPTIONS_EXIT_USAGE;
        } else if (strcmp(a, "--timers") == 0) {
            options->timers = 1;
        } else {
            // Also catches plain words without a dash, as the program takes no arguments of its
            // own beside the options.
            return usage_error(err, "unknown option '%s'", a);
        }
    }
    // Has to wait until the loop is over, because --quality may stand before --video.
    if (quality_given && !options->video_file[0]) return usage_error(err, "%s applies to --video only", "--quality");
    return check_developer_options(options, err);
}
