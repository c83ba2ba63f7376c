// The settings file's path on Windows.
#include "platform/settings_path.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/wide_text.h"

int varnSettingsFile(char *out, size_t size) {
    // The wide environment: an account name in any script.
    const wchar_t *wide = _wgetenv(L"APPDATA");
    if (!wide || !*wide) return 0;
    std::string appdata = varnUtf8Text(wide);
    int n = snprintf(out, size, "%s\\Quarrymoth\\settings.ini", appdata.c_str());
    return n > 0 && static_cast<size_t>(n) < size;
}
