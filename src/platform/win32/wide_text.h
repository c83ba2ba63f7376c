// UTF-8 and the UTF-16 of Windows' wide-character calls, for the win32/
// sources of every layer: the program keeps its texts and file names in
// UTF-8 and converts at the system's door.
#pragma once

#include <string>

// The UTF-16 of a UTF-8 text (a malformed sequence becomes U+FFFD).
std::wstring varnWideText(const char *utf8);
// The UTF-8 of a UTF-16 text.
std::string varnUtf8Text(const wchar_t *wide);
