// The main loop's events and waits, over SDL 3.
#include "platform/event_loop.h"

#include <SDL3/SDL.h>

#include "platform/video.h"
#include "platform/window.h"

void varnSleep(int ms) { SDL_Delay(ms > 0 ? static_cast<Uint32>(ms) : 0); }

int varnPollEvent(SDL_Event *event) {
    if (!SDL_PollEvent(event)) return 0;
    // SDL's Wayland driver answers a lost compositor with a quit.
    if (event->type == SDL_EVENT_QUIT) varnEndIfDisplayLost();
    return 1;
}

void varnDispatchEvent(const SDL_Event *event) {
    VarnWindowProc proc = varnCurrentWindowProc();
    if (proc) proc(event);
}

void varnPostQuit() {
    SDL_Event quit = {};
    quit.type = SDL_EVENT_QUIT;
    SDL_PushEvent(&quit);
}
