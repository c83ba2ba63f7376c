// Start-up sequence, main loop, one frame, shutdown.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "app/dialog.h"
#include "app/events.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/startup.h"
#include "core/fatal.h"
#include "core/timer.h"
#include "core/vecmath.h"
#include "gfx/render_state.h"
#include "platform/capabilities.h"
#include "platform/window.h"
#include "show/assets.h"
#include "show/timeline.h"
#include "sound/music_player.h"

// Started where no screen can be reached (over SSH without X forwarding, say),
// the show would play invisibly: say so on one line and end with the fatal code.
static void require_display() {
    if (varnDisplayFound()) return;
    fprintf(stderr,
            "quarrymoth: no display found; to run headless set SDL_VIDEODRIVER=offscreen, "
            "or make a video with --video FILE\n");
    exit(VARN_EXIT_FATAL);
}

void varnInit(const Options *options) {
    require_display();
    if (options && !options->no_dialog) {
        if (varnRunSetupDialog(options) == DIALOG_EXIT) exit(0);
    }
    if (!varnOpenWindow(fullscreen, screen_width, screen_height, 32, 16, SHOW_TITLE, 0, 0, varnWndProc))
        varnFatal("Init failed!");
    rt_tex_width = varnNextPow2(rt_width);
    rt_tex_height = varnNextPow2(rt_height);
    varnCheckExtensions();
    varnCheckFramebuffer();
}

void show_init(const Options *options) {
    varnInit(options);
    TimerNode *precalc = varnTimerStart("precalc");
    load_assets();
    varnTimerStop(precalc);
    // The loading frame: one black frame, then two seconds before the music.
    varnResetState(colour_black);
    varnSwapBuffers();
    varnSleep(2000);
    loading_done++;
    music_end_callback = show_music_end;
    varnMusicOpen("data/soundtrack.ogg", 138.0f, loop_music);
}

void show_frame() {
    show_timeline();
    varnSwapBuffers();
    varnCheckGLError();
}

void show_shutdown() {
    varnMusicClose();
    varnCloseWindow();
}

void show_main_loop() {
    while (quit_requested.load() == 0) {
        SDL_Event event;
        if (varnPollEvent(&event)) {
            if (event.type == SDL_QUIT) quit_requested++;
            varnDispatchEvent(&event);
        } else {
            show_frame();
        }
    }
}
