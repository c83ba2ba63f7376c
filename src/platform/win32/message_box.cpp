// Message boxes on Windows: MessageBox with no owner window.
#include "platform/message_box.h"

#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/window.h"

static int boxes_off = 0;
static volatile sig_atomic_t box_interrupted = 0;

void varnMessageBoxesOff() { boxes_off = 1; }

void varnMessageBoxInterrupt() { box_interrupted = 1; }

int varnMessageBoxesAllowed() {
    if (boxes_off || box_interrupted) return 0;
    const char *off = getenv("QUARRYMOTH_NO_MESSAGE_BOXES");
    if (off && *off && strcmp(off, "0") != 0) return 0;
    if (varnHeadlessVideoDriver()) return 0;
    return 1;
}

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
    if (box_interrupted) EnumThreadWindows(GetCurrentThreadId(), close_if_box, 0);
}

void varnShowMessageBox(int fatal, const char *text) {
    if (!varnMessageBoxesAllowed()) return;
    UINT icon = fatal ? MB_ICONERROR : MB_ICONWARNING;
    UINT_PTR poll = SetTimer(nullptr, 0, 50, on_interrupt_poll);
    // In front of the show's window, which may be full screen.
    MessageBoxA(nullptr, text, SHOW_TITLE, MB_OK | icon | MB_SETFOREGROUND | MB_TOPMOST);
    if (poll) KillTimer(nullptr, poll);
    // The interrupt ends the program as it would have without the box: a
    // fatal error goes on to its exit code; after a warning the quit is at
    // once, with the desktop restored.
    if (box_interrupted && !fatal) {
        varnCloseWindow();
        _Exit(0);
    }
}
