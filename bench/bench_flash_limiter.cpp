// Flash limiter benchmark: the cost of varnFlashLimitFrame on a finished
// frame at 640x480 and at 1920x1080, on the offscreen GL context: a still
// picture (copies and the small read-back only) and a 10 Hz strobe (the
// gain and hold passes too), and the video's pixel path on the same strobe.
// Medians of 300 frames in milliseconds, wall clock with glFinish before and
// after. Each size runs in a process of its own (one context per process).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_timing.h"

#include "gfx/flash_limiter.h"
#include "platform/gl_api.h"
#include "support/flash_frames.h"
#include "support/gl_context.h"

static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

static float strobe(int n) { return (n / 3) % 2 ? 1.0f : 0.0f; }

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
}

int main() {
    printf("flash limiter, ms per frame (median):\n");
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
