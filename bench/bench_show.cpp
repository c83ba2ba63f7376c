// Show benchmark: whole frames of the show (analysis, main scene, overlays,
// frame warp, glow, end card, colour layers, grain, swap) on the offscreen
// context, spread evenly over every section of the script, with the
// soundtrack's spectrum at each frame's own position.
//
//   bench_show [WIDTHxHEIGHT] [frames per section]     (default 640x480, 48)
//
// The context is opened once per process: run one process per size. Prints,
// per section, the median and 95th-percentile frame time in milliseconds;
// for the whole show the median frame rate and the 1% low (the mean frame
// rate of the slowest 1% of frames). Each figure is given twice: by the wall
// clock, and by the processor time of the whole process (all of llvmpipe's
// threads), which a busy shared machine disturbs far less.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/gl_api.h"
#include "platform/window.h"
#include "show/frame_plan.h"
#include "show/timeline.h"
#include "sound/music_player.h"
#include "sound/show_clock.h"
#include "support/gl_context.h"
#include "support/show_assets.h"

namespace {

double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpu_ms() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct FrameTime {
    double wall, cpu;
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, (size_t)(p * (v.size() - 1) + 0.5));
    return v[i];
}

// The profiling timers of the loader print a line each; keep them off the report.
struct QuietStderr {
    int saved;
    QuietStderr() {
        fflush(stderr);
        saved = dup(2);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(null);
    }
    ~QuietStderr() {
        fflush(stderr);
        dup2(saved, 2);
        close(saved);
    }
};

// One frame as the main loop draws it, at show time t with the music there.
FrameTime timed_frame(float t) {
    varnSeekMs(varnPatternsToMs(t, music_tempo));
    double wall = now_ms(), cpu = cpu_ms();
    show_timeline_at(t);
    varnSwapBuffers();
    glFinish();
    return {now_ms() - wall, cpu_ms() - cpu};
}

// Median frame rate and 1% low of a set of frame times.
void print_rates(const char *clock, const std::vector<double> &ms) {
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    size_t slowest = std::max<size_t>(1, sorted.size() / 100);
    double slow_sum = 0;
    for (size_t i = sorted.size() - slowest; i < sorted.size(); i++) slow_sum += sorted[i];
    double median = percentile(ms, 0.5);
    printf("whole show (%s): median %.1f ms = %.1f fps, 1%% low %.1f fps (slowest %zu frames, mean %.1f ms)\n",
           clock, median, 1000.0 / median, 1000.0 / (slow_sum / slowest), slowest, slow_sum / slowest);
}

}  // namespace

int main(int argc, char **argv) {
    int width = 640, height = 480, per_section = 48;
    if (argc > 1 && sscanf(argv[1], "%dx%d", &width, &height) != 2) {
        fprintf(stderr, "usage: bench_show [WIDTHxHEIGHT] [frames per section]\n");
        return 2;
    }
    if (argc > 2) per_section = std::max(2, atoi(argv[2]));
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    // The loader's and the particles' profiling lines stay off the report.
    QuietStderr quiet;
    varnTestOpenContext(width, height);
    varnTestLoadShowAssets();
    varnMusicOpen((std::string(QUARRYMOTH_DATA_DIR) + "/soundtrack.ogg").c_str(), 138.0f, 0);
    printf("show frames at %dx%d, %d per section (ms per frame)\n", width, height, per_section);
    printf("%-16s %6s %8s %8s %8s %8s\n", "section", "from", "wall", "wall p95", "cpu", "cpu p95");

    std::vector<double> all_wall, all_cpu;
    for (int s = 0; s < show_section_count; s++) {
        const ShowSection &section = show_sections[s];
        float from = section.from, to = std::min(section.to, SHOW_SCRIPT_END);
        timed_frame(from);  // first calls build the scenes' star fields
        // Evenly spread, off the beat grid, so flashes and quiet frames are both met.
        std::vector<double> wall, cpu;
        for (int i = 0; i < per_section; i++) {
            FrameTime f = timed_frame(from + (to - from) * (i + 0.37f) / per_section);
            wall.push_back(f.wall);
            cpu.push_back(f.cpu);
        }
        all_wall.insert(all_wall.end(), wall.begin(), wall.end());
        all_cpu.insert(all_cpu.end(), cpu.begin(), cpu.end());
        printf("%-16s %6.2f %8.1f %8.1f %8.1f %8.1f\n", section.name, from, percentile(wall, 0.5),
               percentile(wall, 0.95), percentile(cpu, 0.5), percentile(cpu, 0.95));
        fflush(stdout);
    }
    print_rates("wall clock", all_wall);
    print_rates("processor time", all_cpu);
    varnMusicClose();
    return 0;
}
