// The process on Windows: drive-letter paths, _mkdir, the console's control
// handler, and the parent's console for a program built without its own.
#include "platform/process.h"

#include <direct.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

int varnIsPathSeparator(char c) { return c == '/' || c == '\\'; }

int varnPathIsAbsolute(const char *path) {
    if (varnIsPathSeparator(path[0])) return 1;  // "\x" (the current drive) and "\\server\share"
    char drive = path[0];
    int letter = (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
    return letter && path[1] == ':' && varnIsPathSeparator(path[2]);
}

int varnMakeDirectory(const char *path) {
    // "C:" or an existing folder: _mkdir would say EACCES for a drive.
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return EEXIST;
    return _mkdir(path) == 0 ? 0 : errno;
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

void varnAttachConsole() {
    if (leads_somewhere(STD_ERROR_HANDLE)) return;  // a pipe, a file, a console already
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!freopen("CONOUT$", "w", stdout)) return;
    if (!freopen("CONOUT$", "w", stderr)) return;
    setvbuf(stderr, nullptr, _IONBF, 0);
}

void varnNoBusAutolaunch() {}  // no session bus on Windows

void varnMachineName(char *out, size_t size) {
    if (size == 0) return;
    DWORD n = static_cast<DWORD>(size);
    if (!GetComputerNameA(out, &n)) out[0] = '\0';
}
