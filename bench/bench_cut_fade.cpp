// Cut fade benchmark: what a frame inside a cut's cross-fade (Reduce
// flashing) costs at 640x480 and at 1920x1080 on the offscreen GL context,
// against the same frame drawn without the fade (the plan at its time
// alone), at frames inside the fades of cuts spread over the show; and how
// many frames of the show at 60 fps lie inside a fade. Milliseconds, wall
// clock with glFinish before and after, and the process's processor time;
// medians. Each size runs in a process of its own (one context per process).
//
//   bench_cut_fade [--rounds N]   (times each frame is drawn, default 5)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_timing.h"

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

static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

static int rounds = 5;
static const float FRAME = SHOW_TEMPO / (16.0f * 60 * 60);  // a 60 fps frame in patterns

// Cuts of every kind over the show: section changes, the beat flashes, the
// hall and the tunnel, the finale.
static const float CUTS[] = {4.0f, 6.0f, 8.0625f, 16.5f, 23.0f, 25.0625f, 30.75f, 33.5625f, 36.5f};

struct Cost {
    double wall, cpu;
};

// One frame drawn `rounds` times; fade: through the timeline (the fade),
// else the plan at its time by itself.
static Cost frame_cost(float t, bool fade) {
    std::vector<double> wall, cpu;
    for (int r = 0; r < rounds; r++) {
        varnSeekMs(varnPatternsToMs(t, music_tempo));
        glFinish();
        double w0 = now_ms(), c0 = cpu_ms();
        if (fade) {
            show_timeline_at(t);
        } else {
            FramePlan plan;
            plan_frame(t, &plan, 1);
            draw_frame_plan(&plan);
        }
        glFinish();
        wall.push_back(now_ms() - w0);
        cpu.push_back(cpu_ms() - c0);
        varnSwapBuffers();
    }
    return {median(wall), median(cpu)};
}

static void run_size(int w, int h) {
    varnTestOpenContext(w, h);
    QuietStderr quiet;
    varnTestLoadShowAssets();
    varnMusicOpen("data/soundtrack.ogg", SHOW_TEMPO, 0);
    timeline_prepare();
    reduce_flashing = 1;
    std::vector<double> fade_wall, plain_wall, fade_cpu, plain_cpu, ratio;
    for (float c : CUTS) {
        for (float t = c + FRAME / 2; t < c + CUT_FADE_SPAN; t += FRAME) {
            if (plan_cut_fade(t, 1).weight >= 1) continue;
            frame_cost(t, true);  // the fade's texture made, the shaders compiled
            Cost plain = frame_cost(t, false), fade = frame_cost(t, true);
            fade_wall.push_back(fade.wall);
            plain_wall.push_back(plain.wall);
            fade_cpu.push_back(fade.cpu);
            plain_cpu.push_back(plain.cpu);
            ratio.push_back(fade.wall / plain.wall);
        }
    }
    printf("%4dx%-4d  %zu fade frames: fade %7.2f ms (cpu %7.2f), without %7.2f ms (cpu %7.2f), ratio %.2f\n",
           w, h, fade_wall.size(), median(fade_wall), median(fade_cpu), median(plain_wall), median(plain_cpu),
           median(ratio));
    fflush(stdout);
    varnMusicClose();
}

int main(int argc, char **argv) {
    varnEnterDataHome();
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    for (int i = 1; i + 1 < argc; i++)
        if (std::string(argv[i]) == "--rounds") rounds = std::max(1, atoi(argv[i + 1]));
    int frames = 0, fading = 0, cuts = 0;
    for (int k = 1; k < SHOW_SOUNDTRACK_END * 16; k++) cuts += plan_hard_cut(k / 16.0f);
    for (float t = 0; t < SHOW_SCRIPT_END; t += FRAME, frames++) fading += plan_cut_fade(t, 1).weight < 1;
    printf("cut fades: %d cuts; %d of %d frames at 60 fps inside a fade (%.1f%%)\n", cuts, fading, frames,
           100.0 * fading / frames);
    printf("a frame inside a fade, ms (median over the frames, each the median of %d):\n", rounds);
    fflush(stdout);
    const int sizes[][2] = {{640, 480}, {1920, 1080}};
    for (const auto &s : sizes) {
        pid_t pid = fork();
        if (pid == 0) {
            run_size(s[0], s[1]);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    }
    return 0;
}
