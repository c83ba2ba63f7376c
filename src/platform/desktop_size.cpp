// The desktop's size through SDL.
#include "platform/desktop_size.h"

#include <SDL.h>

int varnDesktopSize(int *width, int *height) {
    // Must precede the start of SDL's video, or SDL may install its own SIGINT and SIGTERM
    // handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
    SDL_DisplayMode mode;
    // mode is read only once SDL has filled it; on failure the outputs stay untouched.
    int found = SDL_GetNumVideoDisplays() > 0 && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0;
    if (found) {
        *width = mode.w;
        *height = mode.h;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return found;
}
