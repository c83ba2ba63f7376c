// Presenting benchmark: what showing the frame on a drawable of another size
// costs, on whole show frames spread over every section.
//
//   bench_present [RENDERxSIZE] [DRAWABLExSIZE] [frames per section]
//                                          (default 640x480 1920x1080 12)
//
// The offscreen window is opened at the drawable's size and the show renders
// at its own. Every frame is drawn three ways, one after the other:
//   target, no pass   on the off-screen target, swapped without the scaling
//                     pass: the show's own cost at its size;
//   target + pass     the same with the pass, as the show runs;
//   back buffer       drawn in the window's back buffer, copied and drawn
//                     back scaled at the swap (drivers without framebuffer objects).
// Each way's median frame time is printed by the wall clock and by the
// processor time of the whole process (llvmpipe's threads too), with the
// extra cost against the first; then the pass alone (finished with glFinish
// before and after) on each path. Run a second time with both sizes equal for
// the window's own frame (the path that draws nothing extra).
#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_timing.h"

#include "gfx/render_target.h"
#include "platform/data_dir.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "platform/present.h"
#include "platform/window.h"
#include "show/frame_plan.h"
#include "show/timeline.h"
#include "sound/music_player.h"
#include "sound/show_clock.h"
#include "support/gl_context.h"
#include "support/show_assets.h"

namespace {

enum Way { NO_PASS, TARGET, BACK_BUFFER, WAY_COUNT };
const char *const way_names[WAY_COUNT] = {"target, no pass", "target + pass", "back buffer"};

struct Times {
    std::vector<double> wall, cpu, pass_wall, pass_cpu;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One frame at show time t drawn and shown one way; with the pass, the pass
// is then timed on its own as well.
void timed_frame(float t, Way way, Times *into) {
    present_framebuffers = way != BACK_BUFFER;
    varnPresentNext();  // the surface this way draws on
    varnSeekMs(varnPatternsToMs(t, music_tempo));
    glFinish();
    double wall = now_ms(), cpu = cpu_ms();
    show_timeline_at(t);
    if (way == NO_PASS) {
        SDL_GL_SwapWindow(varnCurrentWindow());
        glFlush();
    } else {
        varnSwapBuffers();
    }
    glFinish();
    if (!into) return;
    into->wall.push_back(now_ms() - wall);
    into->cpu.push_back(cpu_ms() - cpu);
    if (way == NO_PASS) return;
    // The pass alone, over the frame just drawn (the target keeps it; the
    // back buffer is drawn again).
    present_framebuffers = way != BACK_BUFFER;
    varnPresentNext();
    if (way == BACK_BUFFER) show_timeline_at(t);
    glFinish();
    wall = now_ms(), cpu = cpu_ms();
    varnPresentFrame();
    glFinish();
    into->pass_wall.push_back(now_ms() - wall);
    into->pass_cpu.push_back(cpu_ms() - cpu);
}

}  // namespace

int main(int argc, char **argv) {
    varnEnterDataHome();  // data/ beside the executable, whatever the current directory
    int rw = 640, rh = 480, dw = 1920, dh = 1080, per_section = 12;
    if ((argc > 1 && sscanf(argv[1], "%dx%d", &rw, &rh) != 2) || (argc > 2 && sscanf(argv[2], "%dx%d", &dw, &dh) != 2)) {
        fprintf(stderr, "usage: bench_present [RENDERxSIZE] [DRAWABLExSIZE] [frames per section]\n");
        return 2;
    }
    if (argc > 3) per_section = std::max(2, atoi(argv[3]));
    SDL_setenv_unsafe("SDL_AUDIODRIVER", "dummy", 0);

    QuietStderr quiet;
    varnTestOpenContext(dw, dh);
    // The show's own size, with its render target.
    screen_width = rw, screen_height = rh;
    varnChooseRenderTarget();
    varnPresentNext();
    varnTestLoadShowAssets();
    varnMusicOpen("data/soundtrack.ogg", SHOW_TEMPO, 0);
    timeline_prepare();

    int same = rw == dw && rh == dh;
    printf("show frames at %dx%d on a %dx%d drawable, %d per section%s\n", rw, rh, dw, dh, per_section,
           same ? " (the same size: the window's own frame, no pass)" : "");
    Times times[WAY_COUNT];
    for (int s = 0; s < show_section_count; s++) {
        const ShowSection &section = show_sections[s];
        float from = section.from, to = std::min(section.to, SHOW_SCRIPT_END);
        timed_frame(from, TARGET, nullptr);  // first calls build the scenes' star fields
        for (int i = 0; i < per_section; i++) {
            float t = from + (to - from) * (i + 0.37f) / per_section;
            // Each frame all three ways, the order turning, so that a busy
            // moment of the machine falls on all of them alike.
            for (int k = 0; k < WAY_COUNT; k++) {
                Way way = (Way)((i + k) % WAY_COUNT);
                if (same && way != NO_PASS) continue;
                timed_frame(t, way, &times[way]);
            }
        }
    }
    printf("%-18s %9s %9s %9s %9s\n", "", "wall ms", "extra", "cpu ms", "extra");
    for (int w = 0; w < WAY_COUNT; w++) {
        if (times[w].wall.empty()) continue;
        double mw = median(times[w].wall), mc = median(times[w].cpu);
        printf("%-18s %9.2f %+9.2f %9.2f %+9.2f\n", same ? "the window" : way_names[w], mw,
               mw - median(times[NO_PASS].wall), mc,
               mc - median(times[NO_PASS].cpu));
    }
    for (int w = TARGET; w < WAY_COUNT; w++) {
        if (times[w].pass_wall.empty()) continue;
        printf("the pass alone, %-12s %6.2f ms wall, %6.2f ms cpu (medians of %zu)\n", way_names[w],
               median(times[w].pass_wall), median(times[w].pass_cpu), times[w].pass_wall.size());
    }
    return 0;
}
