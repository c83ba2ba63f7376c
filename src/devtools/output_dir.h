// Where the developer tools write: the numbered frames, "path.inc" and
// "ticks.inc".
//
// Owns `devtools_output_dir`, an absolute directory without a trailing slash:
// the directory the program was started from unless --capture names another.
// The program later enters its own directory to find data/, so the start
// directory is remembered before that (varnSetOutputDir with a relative path
// resolves it against the current directory at the time of the call).
#pragma once

#include <cstddef>

extern char devtools_output_dir[4096];

// Sets the output directory; a relative path is taken from the current
// directory. 0 when the result would not fit.
int varnSetOutputDir(const char *path);
// dir + "/" + name into out; 0 when it does not fit.
int varnOutputPath(char *out, size_t size, const char *name);
// Creates `path` and its missing parents (mode 0777 before the umask). 0 on
// success, else the errno of the step that failed.
int varnMakeDirectories(const char *path);
// Whether files can be made in the directory `path`: a probe file made and
// removed at once. 0, or the errno of the failure.
int varnDirectoryWritable(const char *path);
