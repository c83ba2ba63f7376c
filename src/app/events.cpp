// Event handling of the show window.
#include "app/events.h"

#include <SDL3/SDL.h>

#include <cmath>

#include "app/player_controls.h"
#include "app/shell.h"
#include "devtools/path_ticks.h"
#include "devtools/video_export.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/event_loop.h"
#include "platform/window.h"
#include "sound/show_clock.h"

// F11, or Alt with either Enter.
static int is_fullscreen_key(const SDL_KeyboardEvent &key) {
    if (key.key == SDLK_F11) return 1;
    return (key.key == SDLK_RETURN || key.key == SDLK_KP_ENTER) && (key.mod & SDL_KMOD_ALT);
}

void varnWndProc(const SDL_Event *event) {
    switch (event->type) {
        // A new size needs nothing here: the swap reads the drawable's size.
        case SDL_EVENT_WINDOW_CLOSE_REQUESTED:
            varnPostQuit();
            break;
        // Switched to or from full screen by the desktop: the next toggle
        // starts from the state the window is in.
        case SDL_EVENT_WINDOW_ENTER_FULLSCREEN:
        case SDL_EVENT_WINDOW_LEAVE_FULLSCREEN:
            varnFollowFullscreen();
            break;
        // Back from full screen at a fractional scale, a pixel too wide or high.
        case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
            varnFollowDrawableSize();
            break;
        case SDL_EVENT_KEY_DOWN:
            // Held down, a toggle would flicker between the two: only the first press counts.
            if (is_fullscreen_key(event->key) && !event->key.repeat) {
                varnToggleFullscreen();
                break;
            }
            switch (event->key.key) {
                case SDLK_ESCAPE:
                    if (tick_count > 0) varnWriteTicks();
                    quit_requested++;
                    break;
                case SDLK_PAUSE:
                case SDLK_SPACE:
                    varnTogglePause();
                    break;
                case SDLK_PAGEUP:
                case SDLK_LEFT:
                    varnSeek(floorf(varnGetTime()) - 1.0f);
                    break;
                case SDLK_PAGEDOWN:
                case SDLK_RIGHT:
                    varnSeek(floorf(varnGetTime()) + 1.0f);
                    break;
                case SDLK_HOME:
                    varnSeek(0.0f);
                    break;
                default:
                    varnPlayerControlKey(static_cast<int>(event->key.key), event->key.repeat);  // volume and mute
                    break;
            }
            break;
        default:
            break;
    }
}

// The first signal ends the show (or the offline render) after its frame; a
// second one during a video stops it at once.
static void on_interrupt() {
    quit_requested++;
    varnMessageBoxInterrupt();  // an open box would hold the quit
    varnVideoInterrupt();
}

void varnInstallSignalHandlers() { varnOnInterrupt(on_interrupt); }
