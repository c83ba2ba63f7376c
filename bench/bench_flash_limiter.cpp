// Flash limiter benchmark: the cost of varnFlashLimitFrame on a finished
// frame at 640x480, 1280x720 and 1920x1080, on the offscreen GL context: a still
// picture (the read-back and the sampling only) and a 10 Hz strobe (the
// gain pass too), and the video's pixel path on the same strobe. Then the
// show's own frames with Reduce flashing, drawn as the show draws them, 60
// frames a second in a stretch of every section, each reached by a seek,
// the limiter alone timed: median, 95th percentile and the share of frames
// it changed, over all of them, over the frames played on (the show as it
// plays) and over the frames of the fade after each seek. Milliseconds, wall clock with glFinish before and after. Each
// size runs in a process of its own (one context per process).
//
//   bench_flash_limiter [--frames N] [--size WxH]
//       N: show frames per section, default 60; WxH: that size alone
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench_timing.h"

#include "gfx/flash_filter.h"
#include "gfx/flash_limiter.h"
#include "platform/data_dir.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "platform/present.h"
#include "platform/window.h"
#include "show/frame_plan.h"
#include "show/timeline.h"
#include "sound/music_player.h"
#include "sound/show_clock.h"
#include "support/flash_frames.h"
#include "support/gl_context.h"
#include "support/show_assets.h"

static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

static float strobe(int n) { return (n / 3) % 2 ? 1.0f : 0.0f; }

static double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

static int show_frames_per_section = 120;

// The show's frames, as the show draws them with Reduce flashing, each
// section's stretch reached by a seek: the limiter's time alone.
static void run_show_frames(int w, int h) {
    QuietStderr quiet;
    varnTestLoadShowAssets();
    varnMusicOpen("data/soundtrack.ogg", SHOW_TEMPO, 0);
    timeline_prepare();
    reduce_flashing = 1;
    std::vector<double> times, playing, fading;
    int changed = 0, playing_changed = 0;
    varnFlashLimiterReset();
    float last = 0;
    const float frame = SHOW_TEMPO / (16.0f * 60 * 60);  // a 60 fps frame in patterns
    for (int s = 0; s < show_section_count; s++) {
        float from = show_sections[s].from + 0.25f;
        for (int i = 0; i < show_frames_per_section; i++) {
            float t = from + i * frame;
            varnSeekMs(varnPatternsToMs(t, music_tempo));
            show_timeline_at(t);
            glFinish();
            double start = now_ms();
            varnFlashLimitFrame((t - last) * 16 * 60 / SHOW_TEMPO);
            glFinish();
            times.push_back(now_ms() - start);
            changed += varnFlashLimiterChanged();
            // The seek's fade lasts 0.3 s: 18 frames.
            if (i < 18) {
                fading.push_back(times.back());
            } else {
                playing.push_back(times.back());
                playing_changed += varnFlashLimiterChanged();
            }
            last = t;
            varnSwapBuffers();
        }
    }
    printf("%4dx%-4d  show frames (%zu): median %6.3f  p95 %6.3f  changed %.0f%%\n", w, h, times.size(),
           percentile(times, 0.5), percentile(times, 0.95), 100.0 * changed / times.size());
    if (!playing.empty() && !fading.empty())
        printf("%4dx%-4d    played on (%zu): median %6.3f  p95 %6.3f  changed %.0f%%;  fades (%zu): median %6.3f\n",
               w, h, playing.size(), percentile(playing, 0.5), percentile(playing, 0.95),
               100.0 * playing_changed / playing.size(), fading.size(), percentile(fading, 0.5));
    fflush(stdout);
    varnMusicClose();
}

static void run_size(int w, int h) {
    varnTestOpenContext(w, h);
    const int frames = 300;
    double results[2];
    for (int strobing = 0; strobing < 2; strobing++) {
        varnFlashLimiterReset();
        std::vector<double> times;
        for (int n = 0; n < frames; n++) {
            varnTestDrawFlashPicture(w, h, strobing ? strobe(n) : 0.5f);
            glFinish();
            double start = now_ms();
            varnFlashLimitFrame(1.0f / 60);
            glFinish();
            times.push_back(now_ms() - start);
        }
        results[strobing] = median(times);
    }
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    std::vector<double> times;
    varnFlashLimiterReset();
    for (int n = 0; n < 120; n++) {
        varnTestDrawFlashPicture(w, h, strobe(n));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        double start = now_ms();
        varnFlashLimitPixels(pixels.data(), w, h, 4, 1, 1.0f / 60);
        times.push_back(now_ms() - start);
    }
    printf("%4dx%-4d  still %6.3f  strobe %6.3f  video pixels (strobe) %6.3f\n", w, h, results[0], results[1],
           median(times));
    fflush(stdout);
    run_show_frames(w, h);
}

int main(int argc, char **argv) {
    varnEnterDataHome();
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::vector<std::pair<int, int>> sizes = {{640, 480}, {1280, 720}, {1920, 1080}};
    for (int i = 1; i + 1 < argc; i++) {
        if (std::string(argv[i]) == "--frames") show_frames_per_section = std::max(2, atoi(argv[i + 1]));
        int w = 0, h = 0;
        if (std::string(argv[i]) == "--size" && sscanf(argv[i + 1], "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
            sizes = {{w, h}};
    }
    printf("flash limiter, ms per frame (median):\n");
    fflush(stdout);
    for (const auto &s : sizes) {
        pid_t pid = fork();
        if (pid == 0) {
            run_size(s.first, s.second);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    }
    return 0;
}
