// Command-line options.
#include "app/options.h"

#include <cstring>

#include "app/settings.h"

void varnPrintUsage(FILE *stream) {
    fprintf(stream,
            "Usage: quarrymoth [options]\n"
            "  --help                      show this help and exit\n"
            "  --version                   show the version and exit\n"
            "  --windowed, --fullscreen    start windowed or full screen (default: full screen)\n"
            "  --mode 640x480|800x600|1024x768\n"
            "                              display mode (default: 640x480)\n"
            "  --vsync, --no-vsync         wait for vertical sync (default: on)\n"
            "  --loop                      play the show again when it ends\n"
            "  --fsaa                      4x multisampling\n"
            "  --no-dialog                 skip the settings dialog\n");
}

static OptionsResult usage_error(FILE *err, const char *fmt, const char *what) {
    fprintf(err, "quarrymoth: ");
    fprintf(err, fmt, what);
    fprintf(err, "\n");
    varnPrintUsage(err);
    return OPTIONS_EXIT_USAGE;
}

static int set_mode(const char *label) {
    const DisplayMode *m = varnFindDisplayMode(label);
    if (!m) return 0;
    screen_width = m->screen_width;
    screen_height = m->screen_height;
    rt_width = m->rt_width;
    rt_height = m->rt_height;
    return 1;
}

OptionsResult varnParseOptions(int argc, char **argv, Options *options, FILE *out, FILE *err) {
    options->no_dialog = 0;
    options->vsync_option = -1;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            varnPrintUsage(out);
            return OPTIONS_EXIT_OK;
        } else if (strcmp(a, "--version") == 0) {
            fprintf(out, "quarrymoth %s\n", QUARRYMOTH_VERSION);
            return OPTIONS_EXIT_OK;
        } else if (strcmp(a, "--windowed") == 0) {
            fullscreen = 0;
        } else if (strcmp(a, "--fullscreen") == 0) {
            fullscreen = 1;
        } else if (strcmp(a, "--vsync") == 0) {
            vsync = options->vsync_option = 1;
        } else if (strcmp(a, "--no-vsync") == 0) {
            vsync = options->vsync_option = 0;
        } else if (strcmp(a, "--loop") == 0) {
            loop_music = 1;
        } else if (strcmp(a, "--fsaa") == 0) {
            fsaa = 1;
        } else if (strcmp(a, "--no-dialog") == 0) {
            options->no_dialog = 1;
        } else if (strcmp(a, "--mode") == 0 || strncmp(a, "--mode=", 7) == 0) {
            const char *value = a[6] == '=' ? a + 7 : (i + 1 < argc ? argv[++i] : nullptr);
            if (!value) return usage_error(err, "%s needs a value: 640x480, 800x600 or 1024x768", "--mode");
            if (!set_mode(value))
                return usage_error(err, "bad display mode '%s': use 640x480, 800x600 or 1024x768", value);
        } else {
            return usage_error(err, "unknown option '%s'", a);
        }
    }
    return OPTIONS_RUN;
}
