// Message boxes over SDL, where somebody can answer them.
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/window.h"

int varnMessageBoxesAllowed() {
    const char *off = getenv("QUARRYMOTH_NO_MESSAGE_BOXES");
    if (off && *off && strcmp(off, "0") != 0) return 0;
    if (varnHeadlessVideoDriver()) return 0;
    const char *x11 = getenv("DISPLAY");
    const char *wayland = getenv("WAYLAND_DISPLAY");
    if (!(x11 && *x11) && !(wayland && *wayland)) return 0;
    return 1;
}

void varnShowMessageBox(int fatal, const char *text) {
    if (!varnMessageBoxesAllowed()) return;
    SDL_ShowSimpleMessageBox(fatal ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING, SHOW_TITLE, text, nullptr);
}
