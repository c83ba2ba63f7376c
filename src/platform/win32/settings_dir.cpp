// The settings folder on Windows.
#include "platform/settings_dir.h"

#include <cstdio>
#include <cstdlib>

// Builds the folder's path under APPDATA in out; 0 means APPDATA is unset or empty, or the path
// was cut.
int varnSettingsDir(char *out, size_t size) {
    const char *appdata = getenv("APPDATA");
    if (!appdata || !*appdata) return 0;
    int n = snprintf(out, size, "%s\\Quarrymoth", appdata);
    return n > 0 && static_cast<size_t>(n) < size;
}
