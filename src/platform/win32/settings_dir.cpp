// The settings folder and the replacement of a file on Windows.
#include "platform/settings_dir.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int varnSettingsDir(char *out, size_t size) {
    const char *appdata = getenv("APPDATA");
    if (!appdata || !*appdata) return 0;
    int n = snprintf(out, size, "%s\\Quarrymoth", appdata);
    return n > 0 && static_cast<size_t>(n) < size;
}

int varnReplaceFile(const char *from, const char *to) {
    // rename() will not go over an existing file here.
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    switch (GetLastError()) {
        case ERROR_ACCESS_DENIED: return EACCES;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_DISK_FULL: return ENOSPC;
        default: return EIO;
    }
}
