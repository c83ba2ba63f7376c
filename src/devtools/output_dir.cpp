// The developer tools' output directory.
#include "devtools/output_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>  // getpid (mingw-w64 has it too)

#include "platform/process.h"

// Keeps one directory, "." until set, and joins file names to it. Setting it is text work only:
// whether the directory exists is left to the two functions that create and probe a path. Those
// return 0 for success, while the setter and the joiner return 1.
char devtools_output_dir[4096] = ".";

int varnSetOutputDir(const char *path) {
    char joined[sizeof devtools_output_dir];
    int n;
    if (varnPathIsAbsolute(path)) {
        n = snprintf(joined, sizeof joined, "%s", path);
    } else {
        char cwd[sizeof devtools_output_dir];
        if (!varnCurrentDirectory(cwd, sizeof cwd)) return 0;
        n = snprintf(joined, sizeof joined, "%s/%s", strcmp(cwd, "/") == 0 ? "" : cwd, path);
    }
    // snprintf returns the uncut length, so n at or above the size means the text was cut; the
    // previous directory then stays in place.
    if (n < 0 || static_cast<size_t>(n) >= sizeof joined) return 0;
    // No trailing slash (but "/" stays "/").
    while (n > 1 && joined[n - 1] == '/') joined[--n] = '\0';
    memcpy(devtools_output_dir, joined, static_cast<size_t>(n) + 1);
    return 1;
}

int varnOutputPath(char *out, size_t size, const char *name) {
    const char *sep = strcmp(devtools_output_dir, "/") == 0 ? "" : "/";
    int n = snprintf(out, size, "%s%s%s", devtools_output_dir, sep, name);
    if (n < 0 || static_cast<size_t>(n) >= size) return 0;
    snprintf(out, size, "%s", varnNativePath(out).c_str());  // as the system's messages spell it
    return 1;
}

int varnMakeDirectories(const char *path) {
    char partial[sizeof devtools_output_dir];
    size_t length = strlen(path);
    if (length == 0 || length >= sizeof partial) return ENAMETOOLONG;
    memcpy(partial, path, length + 1);
    // Each prefix ending before a slash, then the whole path.
    for (size_t i = 1; i <= length; i++) {
        // For "a/b", i = 1 makes "a" and i = 3, the final NUL, makes "a/b"; starting at 1 keeps a
        // leading slash from giving an empty prefix.
        if (!varnIsPathSeparator(partial[i]) && partial[i] != '\0') continue;
        char kept = partial[i];
        partial[i] = '\0';
        int made = varnMakeDirectory(partial);
        if (made != 0 && made != EEXIST) return made;
        partial[i] = kept;
    }
    // EEXIST was passed over above although a plain file gives it too, so the kind of the whole
    // path decides.
    int kind = varnPathKind(path);
    if (kind == PATH_MISSING) return errno;
    return kind == PATH_DIRECTORY ? 0 : ENOTDIR;
}

int varnDirectoryWritable(const char *path) {
    char probe[sizeof devtools_output_dir + 64];
    size_t length = strlen(path);
    const char *sep = length > 0 && varnIsPathSeparator(path[length - 1]) ? "" : "/";
    // The process id keeps two running programs from sharing a probe file.
    int n = snprintf(probe, sizeof probe, "%s%s.quarrymoth-probe-%ld", path, sep, static_cast<long>(getpid()));
    if (n < 0 || static_cast<size_t>(n) >= sizeof probe) return ENAMETOOLONG;
    FILE *file = varnOpenFile(probe, "wb");
    if (!file) return errno;
    fclose(file);
    varnRemoveFile(probe);
    return 0;
}
