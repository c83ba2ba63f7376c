// UTF-8 to UTF-16 and back through the system's own conversion.
#include "platform/win32/wide_text.h"

#include <windows.h>

// Both directions ask the system twice, first for the length, then to fill a string of that size;
// a failed measurement gives an empty string.
std::wstring varnWideText(const char *utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], n);
    wide.resize(static_cast<size_t>(n - 1));
    return wide;
}

std::string varnUtf8Text(const wchar_t *wide) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &utf8[0], n, nullptr, nullptr);
    // Given -1 as length, the system counts the terminating zero too: "abc" gives n = 4, cut here
    // to 3.
    utf8.resize(static_cast<size_t>(n - 1));
    return utf8;
}
