// Platform layer: where the program keeps its settings between runs, and a
// file replaced whole (unix/settings_dir.cpp, win32/settings_dir.cpp).
//
// The settings folder is $XDG_CONFIG_HOME/quarrymoth on Unix ($HOME/.config
// when XDG_CONFIG_HOME is unset, empty or not absolute), %APPDATA%\Quarrymoth
// on Windows.
#pragma once

#include <cstddef>

// The settings folder (not made here) into out: 0 when no home is known or
// it does not fit.
int varnSettingsDir(char *out, size_t size);
// Puts the finished file `from` in the place of `to` in one step, after its
// contents have reached the disk: a reader finds the old file or the new one,
// never a part. 0, or the errno of the failure (`from` is left as it was).
int varnReplaceFile(const char *from, const char *to);
