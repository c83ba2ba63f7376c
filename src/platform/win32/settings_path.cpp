// The settings file's path on Windows.
#include "platform/settings_path.h"

#include <cstdio>
#include <cstdlib>

int varnSettingsFile(char *out, size_t size) {
    const char *appdata = getenv("APPDATA");
    if (!appdata || !*appdata) return 0;
    int n = snprintf(out, size, "%s\\Quarrymoth\\settings.ini", appdata);
    return n > 0 && static_cast<size_t>(n) < size;
}
