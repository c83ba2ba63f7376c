// The settings folder and the replacement of a file on Unix.
#include "platform/settings_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int varnSettingsDir(char *out, size_t size) {
    const char *config = getenv("XDG_CONFIG_HOME");
    int n;
    if (config && config[0] == '/') {
        n = snprintf(out, size, "%s/quarrymoth", config);
    } else {
        const char *home = getenv("HOME");
        if (!home || home[0] != '/') return 0;
        n = snprintf(out, size, "%s/.config/quarrymoth", home);
    }
    // snprintf returns the full length without the terminator, so n equal to size is already cut
    // short: "/a/quarrymoth" has 13 characters and needs a size of 14.
    return n > 0 && static_cast<size_t>(n) < size;
}

int varnReplaceFile(const char *from, const char *to) {
    int fd = open(from, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    // The errno is kept here because close may overwrite it.
    int error = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    // Renaming unsynced data could leave an empty file at `to` after a power loss.
    if (error) return error;
    return rename(from, to) == 0 ? 0 : errno;
}
