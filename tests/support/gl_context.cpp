// Offscreen GL context for tests and benchmarks.
#include "support/gl_context.h"

#include <cstdio>
#include <cstdlib>

#include "platform/capabilities.h"
#include "app/events.h"
#include "app/settings.h"
#include "platform/display.h"
#include "platform/window.h"
#include "core/vecmath.h"

void varnTestOpenContext(int width, int height) {
    static int opened = 0;
    if (opened) return;
    opened = 1;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("QUARRYMOTH_NO_MESSAGE_BOXES", "1", 0);
    fullscreen = 0;
    for (const DisplayMode &m : display_modes) {
        if (m.screen_width != width || m.screen_height != height) continue;
        rt_width = m.rt_width;
        rt_height = m.rt_height;
    }
    screen_width = width;
    screen_height = height;
    if (!varnOpenWindow(0, width, height, 32, 16, SHOW_TITLE, 0, 0, varnWndProc)) {
        fprintf(stderr, "cannot open an offscreen GL context\n");
        abort();
    }
    rt_tex_width = varnNextPow2(rt_width);
    rt_tex_height = varnNextPow2(rt_height);
    varnFetchMultitexture();
    varnCheckFramebuffer();
}
