// The process on Windows: drive-letter paths, UTF-8 names through the
// wide-character calls, the console's control handler, and the parent's
// console for a program built without its own.
#include "platform/process.h"

#include <direct.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/fatal.h"
#include "platform/message_box.h"
#include "platform/win32/wide_text.h"

int varnIsPathSeparator(char c) { return c == '/' || c == '\\'; }

int varnPathIsAbsolute(const char *path) {
    if (varnIsPathSeparator(path[0])) return 1;  // "\x" (the current drive) and "\\server\share"
    char drive = path[0];
    int letter = (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
    return letter && path[1] == ':' && varnIsPathSeparator(path[2]);
}

int varnMakeDirectory(const char *path) {
    std::wstring wide = varnWideText(path);
    // "C:" or an existing folder: _wmkdir would say EACCES for a drive.
    if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return EEXIST;
    return _wmkdir(wide.c_str()) == 0 ? 0 : errno;
}

const int varn_installed_tree = 0;

void varnUtf8Arguments(int *argc, char ***argv) {
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide || count < 1) return;  // the C runtime's, then
    // Kept for the life of the process, as the C runtime keeps its own.
    static std::vector<std::string> texts;
    static std::vector<char *> pointers;
    for (int i = 0; i < count; i++) texts.push_back(varnUtf8Text(wide[i]));
    LocalFree(wide);
    for (std::string &text : texts) pointers.push_back(&text[0]);
    pointers.push_back(nullptr);
    *argc = count;
    *argv = pointers.data();
}

FILE *varnOpenFile(const char *path, const char *mode) {
    return _wfopen(varnWideText(path).c_str(), varnWideText(mode).c_str());
}

int varnCurrentDirectory(char *out, size_t size) {
    wchar_t wide[32768];
    DWORD n = GetCurrentDirectoryW(sizeof wide / sizeof wide[0], wide);
    if (n == 0 || n >= sizeof wide / sizeof wide[0]) {
        errno = n == 0 ? ENOENT : ENAMETOOLONG;
        return 0;
    }
    std::string utf8 = varnUtf8Text(wide);
    if (utf8.size() >= size) {
        errno = ERANGE;
        return 0;
    }
    memcpy(out, utf8.c_str(), utf8.size() + 1);
    return 1;
}

int varnChangeDirectory(const char *path) { return _wchdir(varnWideText(path).c_str()) == 0 ? 0 : errno; }

int varnPathKind(const char *path) {
    DWORD attributes = GetFileAttributesW(varnWideText(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        errno = ENOENT;
        return PATH_MISSING;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PATH_DIRECTORY;
    return attributes & FILE_ATTRIBUTE_DEVICE ? PATH_OTHER : PATH_FILE;
}

std::string varnNativePath(const std::string &path) {
    std::string native = path;
    for (char &c : native)
        if (c == '/') c = '\\';
    return native;
}

int varnReplaceFile(const char *from, const char *to) {
    // rename() will not go over an existing file here.
    if (MoveFileExW(varnWideText(from).c_str(), varnWideText(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    switch (GetLastError()) {
        case ERROR_ACCESS_DENIED: return EACCES;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_DISK_FULL: return ENOSPC;
        default: return EIO;
    }
}

int varnRemoveFile(const char *path) { return _wremove(varnWideText(path).c_str()) == 0 ? 0 : errno; }

int varnSyncFile(FILE *file) {
    if (fflush(file) != 0) return errno;
    return _commit(_fileno(file)) == 0 ? 0 : errno;
}

static void (*interrupt_handler)() = nullptr;

static BOOL WINAPI on_console_event(DWORD event) {
    interrupt_handler();
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    // Closing the console, logging off, shutting down: the system ends the
    // process when this returns, so it waits here while the main thread
    // finishes its frame and shuts down (the system's own limit is 5 s).
    Sleep(4000);
    return TRUE;
}

void varnOnInterrupt(void (*handler)()) {
    interrupt_handler = handler;
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

static int leads_somewhere(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Nothing takes stderr: no console to attach to and no redirection (a
// double-click, a shortcut).
static int errors_nowhere = 0;
static UINT console_code_page = 0;

static void restore_code_page() { SetConsoleOutputCP(console_code_page); }

void varnAttachConsole() {
    int out = leads_somewhere(STD_OUTPUT_HANDLE), err = leads_somewhere(STD_ERROR_HANDLE);
    // The console even when both streams lead elsewhere (2>log.txt): its
    // Ctrl+C reaches the program only when it is attached.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
        errors_nowhere = !err;
        return;
    }
    // Only the streams that lead nowhere: "quarrymoth --help | more" keeps its pipe.
    if (out && err) return;
    if (!out && !freopen("CONOUT$", "w", stdout)) return;
    if (!err) {
        if (!freopen("CONOUT$", "w", stderr)) return;
        setvbuf(stderr, nullptr, _IONBF, 0);
    }
    // The messages are UTF-8 (a file name may be in any script); the
    // console's own code page comes back at the end.
    console_code_page = GetConsoleOutputCP();
    if (console_code_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) atexit(restore_code_page);
}

FILE *varnOptionErrorStream() {
    if (!errors_nowhere) return stderr;
    // A scratch file, deleted when closed ("D"), for the box to read back.
    wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
    if (!GetTempPathW(MAX_PATH + 1, folder) || !GetTempFileNameW(folder, L"qm", 0, name)) return stderr;
    FILE *file = _wfopen(name, L"w+bD");
    return file ? file : stderr;
}

void varnReportOptionError(FILE *stream) {
    if (stream == stderr) return;
    char line[512] = "";
    rewind(stream);
    if (!fgets(line, sizeof line, stream)) line[0] = '\0';
    fclose(stream);
    line[strcspn(line, "\r\n")] = '\0';
    std::string text = varnBoxText(line);
    text += "\n\nSee --help: in a console window, start /wait quarrymoth.exe --help";
    varnShowMessageBox(1, text.c_str());
}

void varnNoBusAutolaunch() {}  // no session bus on Windows

void varnMachineName(char *out, size_t size) {
    if (size == 0) return;
    DWORD n = static_cast<DWORD>(size);
    if (!GetComputerNameA(out, &n)) out[0] = '\0';
}
