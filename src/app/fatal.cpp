// varnFatal and varnWarn over SDL message boxes.
#include "app/fatal.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/shell.h"
#include "app/window.h"

// Puts the text on stderr before it tries a box, so a report survives where
// varnMessageBoxesAllowed finds nobody to answer. The fatal path then closes the window and leaves
// the process; the warning returns to its caller.
int varnMessageBoxesAllowed() {
    const char *off = getenv("QUARRYMOTH_NO_MESSAGE_BOXES");
    // Unset, empty and "0" all leave the boxes on; any other value turns them off.
    if (off && *off && strcmp(off, "0") != 0) return 0;
    const char *driver = getenv("SDL_VIDEODRIVER");
    if (driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0)) return 0;
    const char *x11 = getenv("DISPLAY");
    const char *wayland = getenv("WAYLAND_DISPLAY");
    if (!(x11 && *x11) && !(wayland && *wayland)) return 0;
    return 1;
}

static void show_box(Uint32 kind, const char *text) {
    if (!varnMessageBoxesAllowed()) return;
    SDL_ShowSimpleMessageBox(kind, SHOW_TITLE, text, nullptr);
}

void varnFatal(const char *text) {
    fprintf(stderr, "%s\n", text);
    fflush(stderr);
    show_box(SDL_MESSAGEBOX_ERROR, text);
    varnCloseWindow();
    // _Exit leaves stdio buffers unwritten, so text still waiting in stdout would be lost without
    // this.
    fflush(stdout);
    fflush(stderr);
    // _Exit: the sound thread may still be running; no static destructors.
    _Exit(0);
}

void varnWarn(const char *text) {
    fprintf(stderr, "%s\n", text);
    fflush(stderr);
    show_box(SDL_MESSAGEBOX_WARNING, text);
}
