// Offscreen GL context for tests and benchmarks.
#include "support/gl_context.h"

#include <SDL3/SDL.h>
#include <cstdio>
#include <cstdlib>

#include "platform/capabilities.h"
#include "app/events.h"
#include "platform/display.h"
#include "platform/present.h"
#include "platform/window.h"
#include "gfx/render_target.h"

// Sets the environment and the size globals first, opens the window with them, and only then runs
// the present, render target, multitexture and framebuffer steps; a failed open aborts the
// process.
void varnTestOpenContext(int width, int height) {
    static int opened = 0;
    if (opened) return;
    opened = 1;
    // Overwrite is 0, so a driver already named in the environment wins.
    SDL_setenv_unsafe("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("QUARRYMOTH_NO_MESSAGE_BOXES", "1", 0);
    fullscreen = 0;
    screen_width = width;
    screen_height = height;
    if (!varnOpenWindow(0, width, height, 32, 16, SHOW_TITLE, 0, 0, varnWndProc)) {
        fprintf(stderr, "cannot open an offscreen GL context\n");
        abort();
    }
    varnPresentNext();
    varnChooseRenderTarget();
    varnFetchMultitexture();
    varnCheckFramebuffer();
}
