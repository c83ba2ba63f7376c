/* What the Wine test cannot see from X11, built for Windows by the test (a
 * GUI program: it has no console for the program it starts to attach to).
 *   wine_probe texts TITLE      prints, in UTF-8, one line for each child
 *                               window's text of the visible top-level
 *                               windows named TITLE (a message box's text,
 *                               a dialog's controls)
 *   wine_probe detached PROGRAM ARGS...
 *                               starts PROGRAM with no console and no
 *                               standard handles (as a double-click does)
 *                               and returns its exit code
 *   wine_probe console FILE PROGRAM ARGS...
 *                               starts PROGRAM on a console of the probe's
 *                               own (its standard handles the probe's) and
 *                               sends the console a Ctrl+C each time FILE
 *                               appears (removing it); returns the exit code
 */
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

static void print_utf8(const wchar_t *text) {
    char line[4096];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, line, sizeof line - 1, NULL, NULL);
    if (n <= 0) return;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written;
    WriteFile(out, line, (DWORD)strlen(line), &written, NULL);
    WriteFile(out, "\n", 1, &written, NULL);
}

static BOOL CALLBACK print_child(HWND child, LPARAM unused) {
    (void)unused;
    wchar_t text[2048];
    if (GetWindowTextW(child, text, 2048) > 0) print_utf8(text);
    return TRUE;
}

static const wchar_t *wanted;

static BOOL CALLBACK visit_top(HWND window, LPARAM unused) {
    (void)unused;
    wchar_t title[512];
    if (IsWindowVisible(window) && GetWindowTextW(window, title, 512) > 0 && wcscmp(title, wanted) == 0)
        EnumChildWindows(window, print_child, 0);
    return TRUE;
}

int main(void) {
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc == 3 && wcscmp(argv[1], L"texts") == 0) {
        wanted = argv[2];
        EnumWindows(visit_top, 0);
        return 0;
    }
    int detached = argc >= 3 && wcscmp(argv[1], L"detached") == 0;
    int console = argc >= 4 && wcscmp(argv[1], L"console") == 0;
    if (detached || console) {
        /* The command line after the probe's own arguments, as it was given. */
        const wchar_t *line = GetCommandLineW();
        for (int skip = 0; skip < (console ? 3 : 2); skip++) {
            int quoted = 0;
            while (*line == L' ') line++;
            while (*line && (quoted || *line != L' ')) {
                if (*line == L'"') quoted = !quoted;
                line++;
            }
        }
        while (*line == L' ') line++;
        wchar_t *copy = _wcsdup(line);
        STARTUPINFOW startup;
        memset(&startup, 0, sizeof startup);
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;  /* detached: all three null */
        HANDLE handles[3] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                             GetStdHandle(STD_ERROR_HANDLE)};
        if (console) {
            AllocConsole();
            SetConsoleCtrlHandler(NULL, TRUE); /* the probe itself ignores them */
            for (int i = 0; i < 3; i++) SetHandleInformation(handles[i], HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
            startup.hStdInput = handles[0];
            startup.hStdOutput = handles[1];
            startup.hStdError = handles[2];
        }
        PROCESS_INFORMATION started;
        if (!CreateProcessW(NULL, copy, NULL, NULL, console, detached ? DETACHED_PROCESS : 0, NULL, NULL, &startup,
                            &started))
            { fprintf(stderr, "wine_probe: cannot start %ls: error %lu\n", copy, GetLastError()); return 126; }
        while (WaitForSingleObject(started.hProcess, 100) == WAIT_TIMEOUT) {
            if (console && GetFileAttributesW(argv[2]) != INVALID_FILE_ATTRIBUTES) {
                DeleteFileW(argv[2]);
                GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
            }
        }
        DWORD code = 0;
        GetExitCodeProcess(started.hProcess, &code);
        return (int)code;
    }
    return 2;
}
