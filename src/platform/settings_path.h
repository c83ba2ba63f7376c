// Platform layer: where the program keeps its settings between runs
// (unix/settings_path.cpp, win32/settings_path.cpp).
//
// The settings folder is $XDG_CONFIG_HOME/quarrymoth on Unix ($HOME/.config
// when XDG_CONFIG_HOME is unset, empty or not absolute), %APPDATA%\Quarrymoth
// on Windows.
#pragma once

#include <cstddef>

// The settings file's path, "settings.ini" in the settings folder (neither
// made here), into out: 0 when no home is known or it does not fit.
int varnSettingsFile(char *out, size_t size);
