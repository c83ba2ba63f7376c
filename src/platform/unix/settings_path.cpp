// The settings file's path on Unix.
#include "platform/settings_path.h"

#include <cstdio>
#include <cstdlib>

// Repeats the folder rule of varnSettingsDir instead of calling it, so a change to one has to be
// made in both.
int varnSettingsFile(char *out, size_t size) {
    const char *config = getenv("XDG_CONFIG_HOME");
    int n;
    if (config && config[0] == '/') {
        n = snprintf(out, size, "%s/quarrymoth/settings.ini", config);
    } else {
        const char *home = getenv("HOME");
        if (!home || home[0] != '/') return 0;
        n = snprintf(out, size, "%s/.config/quarrymoth/settings.ini", home);
    }
    // On 0, out may hold a truncated path.
    return n > 0 && static_cast<size_t>(n) < size;
}
