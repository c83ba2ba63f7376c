// Message boxes on Windows: MessageBox with no owner window.
#include "platform/message_box.h"

#include <windows.h>

#include <cstring>

#include "platform/win32/wide_text.h"
#include "platform/window.h"

int varnMessageBoxScreen() { return 1; }  // the desktop

static BOOL CALLBACK close_if_box(HWND window, LPARAM) {
    char name[16];
    // The system's dialog class: the box is this thread's only dialog.
    if (GetClassNameA(window, name, sizeof name) && strcmp(name, "#32770") == 0) PostMessageA(window, WM_CLOSE, 0, 0);
    return TRUE;
}

// Ctrl+C or closing the console while the box is open (the handler runs on a
// thread of its own): the box closes as if answered. The box's own message
// loop runs this thread timer.
static void CALLBACK on_interrupt_poll(HWND, UINT, UINT_PTR, DWORD) {
    if (varnMessageBoxInterrupted()) EnumThreadWindows(GetCurrentThreadId(), close_if_box, 0);
}

void varnShowMessageBox(int fatal, const char *text) {
    if (!varnMessageBoxesAllowed()) return;
    UINT icon = fatal ? MB_ICONERROR : MB_ICONWARNING;
    UINT_PTR poll = SetTimer(nullptr, 0, 50, on_interrupt_poll);
    // In front of the show's window, which may be full screen.
    // The texts are UTF-8 (a file name may be in any script): the wide call.
    MessageBoxW(nullptr, varnWideText(text).c_str(), varnWideText(SHOW_TITLE).c_str(),
                MB_OK | icon | MB_SETFOREGROUND | MB_TOPMOST);
    if (poll) KillTimer(nullptr, poll);
    // The interrupt ends the program as it would have without the box: a
    // fatal error goes on to its exit code; after a warning the quit is at
    // once, with the desktop restored.
    if (varnMessageBoxInterrupted() && !fatal) {
        varnCloseWindow();
        _Exit(0);
    }
}
