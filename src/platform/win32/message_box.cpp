// Message boxes on Windows: MessageBox with no owner window.
#include "platform/message_box.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "platform/window.h"

int varnMessageBoxesAllowed() {
    const char *off = getenv("QUARRYMOTH_NO_MESSAGE_BOXES");
    if (off && *off && strcmp(off, "0") != 0) return 0;
    if (varnHeadlessVideoDriver()) return 0;
    return 1;
}

void varnShowMessageBox(int fatal, const char *text) {
    if (!varnMessageBoxesAllowed()) return;
    UINT icon = fatal ? MB_ICONERROR : MB_ICONWARNING;
    // In front of the show's window, which may be full screen.
    MessageBoxA(nullptr, text, SHOW_TITLE, MB_OK | icon | MB_SETFOREGROUND | MB_TOPMOST);
}
