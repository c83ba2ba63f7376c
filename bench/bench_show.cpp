// Show benchmark: whole frames of the show (analysis, main scene, overlays,
// frame warp, glow, end card, colour layers, grain, swap) on the offscreen
// context, spread evenly over every section of the script, with the
// soundtrack's spectrum at each frame's own position.
//
//   bench_show [WIDTHxHEIGHT] [frames per section] [--plain | --compare] [--phases]
//                                                    (default 640x480, 48)
//
// The context is opened once per process: run one process per size. Prints,
// per section, the median and 95th-percentile frame time in milliseconds;
// for the whole show the median frame rate and the 1% low (the mean frame
// rate of the slowest 1% of frames). Each figure is given twice: by the wall
// clock, and by the processor time of the whole process (all of llvmpipe's
// threads), which a busy shared machine disturbs far less.
//
// The frame's shortcuts that keep the picture (effects_fast_path,
// timeline_fast_path) are on, as in the show; --plain turns them off (the
// straightforward frame; the scenes' own batching stays on), --compare draws each
// frame both ways, one after the other, and gives the medians of both and
// their ratio (a busy machine slows both alike). The resident set at the end
// (and its peak) is printed last.
//
// With --phases every stage of the frame (scene, overlays, warp, chain,
// composite, finish, grain) is finished with glFinish and timed on its own;
// the stages' mean times are printed after the sections. Finishing each
// stage stops llvmpipe overlapping them, so frames run slower than without.
#include <SDL3/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench_timing.h"

#include "platform/data_dir.h"
#include "platform/gl_api.h"
#include "platform/present.h"
#include "platform/window.h"
#include "gfx/effects.h"
#include "show/frame_plan.h"
#include "show/timeline.h"
#include "sound/music_player.h"
#include "sound/show_clock.h"
#include "support/gl_context.h"
#include "support/show_assets.h"

namespace {

struct FrameTime {
    double wall, cpu;
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, (size_t)(p * (v.size() - 1) + 0.5));
    return v[i];
}

// Frame and stage times of one way of drawing.
struct Series {
    std::vector<double> wall, cpu;
    std::vector<double> phase_wall[PHASE_COUNT], phase_cpu[PHASE_COUNT];
    std::vector<int> main_scene;  // the frame's first scene (PlanScene), per frame
    void add(const Series &s) {
        wall.insert(wall.end(), s.wall.begin(), s.wall.end());
        cpu.insert(cpu.end(), s.cpu.begin(), s.cpu.end());
        for (int p = 0; p < PHASE_COUNT; p++) {
            phase_wall[p].insert(phase_wall[p].end(), s.phase_wall[p].begin(), s.phase_wall[p].end());
            phase_cpu[p].insert(phase_cpu[p].end(), s.phase_cpu[p].begin(), s.phase_cpu[p].end());
        }
        main_scene.insert(main_scene.end(), s.main_scene.begin(), s.main_scene.end());
    }
};

const char *const phase_names[PHASE_COUNT] = {"scene", "overlays", "warp", "chain", "composite", "finish", "grain"};
Series *timed_series;  // where the stages of the frame being drawn go (none: not kept)
FrameTime phase_mark;

void time_phase(int phase) {
    glFinish();
    double wall = now_ms(), cpu = cpu_ms();
    if (timed_series) {
        timed_series->phase_wall[phase].push_back(wall - phase_mark.wall);
        timed_series->phase_cpu[phase].push_back(cpu - phase_mark.cpu);
    }
    phase_mark = {wall, cpu};
}

double mean(const std::vector<double> &v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / v.size();
}

const char *const scene_names[] = {"card zoom", "tunnel logo", "party name", "words lights",
                                   "words balls", "chrome model", "pulse cloud", "logo"};

void print_phases(const char *title, const Series &s) {
    printf("%-16s %8s %8s %8s %8s   (%s)\n", "stage", "wall", "wall med", "cpu", "cpu med", title);
    for (int p = 0; p < PHASE_COUNT; p++) {
        if (s.phase_cpu[p].empty()) continue;
        printf("%-16s %8.2f %8.2f %8.2f %8.2f\n", phase_names[p], mean(s.phase_wall[p]),
               percentile(s.phase_wall[p], 0.5), mean(s.phase_cpu[p]), percentile(s.phase_cpu[p], 0.5));
    }
    // The scene stage by the frame's main scene.
    printf("%-16s %8s %8s %8s\n", "main scene", "frames", "cpu", "cpu med");
    for (int scene = PLAN_CARD_ZOOM; scene <= PLAN_LOGO; scene++) {
        std::vector<double> cpu;
        for (size_t f = 0; f < s.main_scene.size() && f < s.phase_cpu[PHASE_SCENE].size(); f++)
            if (s.main_scene[f] == scene) cpu.push_back(s.phase_cpu[PHASE_SCENE][f]);
        if (!cpu.empty())
            printf("%-16s %8zu %8.2f %8.2f\n", scene_names[scene], cpu.size(), mean(cpu), percentile(cpu, 0.5));
    }
}

// The frame's shortcuts (effects and timeline), on or off. The scenes' own
// batching switches stay on either way: the straightforward frame is the one
// the show drew before these shortcuts.
void set_shortcuts(int on) {
    effects_fast_path = on;
    timeline_fast_path = on;
}

// One frame as the main loop draws it, at show time t with the music there.
void timed_frame(float t, Series *into) {
    varnSeekMs(varnPatternsToMs(t, music_tempo));
    double wall = now_ms(), cpu = cpu_ms();
    phase_mark = {wall, cpu};
    timed_series = into;
    show_timeline_at(t);
    varnSwapBuffers();
    glFinish();
    if (into) {
        into->wall.push_back(now_ms() - wall);
        into->cpu.push_back(cpu_ms() - cpu);
        FramePlan plan;
        plan_frame(t, &plan);
        into->main_scene.push_back(plan.draws[0].scene);
    }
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

// Resident set now and at its peak, in MB, from /proc.
void print_memory() {
    FILE *f = fopen("/proc/self/status", "r");
    if (!f) return;
    char line[256];
    double rss = 0, peak = 0;
    while (fgets(line, sizeof line, f)) {
        sscanf(line, "VmRSS: %lf", &rss);
        sscanf(line, "VmHWM: %lf", &peak);
    }
    fclose(f);
    printf("resident set: %.0f MB while playing, peak %.0f MB\n", rss / 1024, peak / 1024);
}

}  // namespace

int main(int argc, char **argv) {
    varnEnterDataHome();  // data/ beside the executable, whatever the current directory
    int width = 640, height = 480, per_section = 48;
    bool phases = false, plain = false, compare = false;
    std::vector<const char *> positional;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--phases")
            phases = true;
        else if (a == "--plain")
            plain = true;
        else if (a == "--compare")
            compare = true;
        else
            positional.push_back(argv[i]);
    }
    if ((!positional.empty() && sscanf(positional[0], "%dx%d", &width, &height) != 2) || (plain && compare)) {
        fprintf(stderr, "usage: bench_show [WIDTHxHEIGHT] [frames per section] [--plain | --compare] [--phases]\n");
        return 2;
    }
    if (positional.size() > 1) per_section = std::max(2, atoi(positional[1]));
    SDL_setenv_unsafe("SDL_AUDIODRIVER", "dummy", 0);

    // The loader's and the particles' profiling lines stay off the report.
    QuietStderr quiet;
    varnTestOpenContext(width, height);
    varnTestLoadShowAssets();
    varnMusicOpen("data/soundtrack.ogg", SHOW_TEMPO, 0);
    double prepare_ms = now_ms();
    timeline_prepare();  // as start-up does
    prepare_ms = now_ms() - prepare_ms;
    if (phases) frame_phase_hook = time_phase;
    set_shortcuts(!plain);
    printf("show frames at %dx%d, %d per section (ms per frame), %s; folds prepared in %.0f ms\n", width, height,
           per_section, compare ? "straightforward vs shortcuts" : plain ? "straightforward" : "shortcuts on",
           prepare_ms);
    if (compare)
        printf("%-16s %6s %8s %8s %8s %8s %8s %8s\n", "section", "from", "wall", "wall", "ratio", "cpu", "cpu",
               "ratio");
    else
        printf("%-16s %6s %8s %8s %8s %8s\n", "section", "from", "wall", "wall p95", "cpu", "cpu p95");

    Series all_plain, all_fast;
    for (int s = 0; s < show_section_count; s++) {
        const ShowSection &section = show_sections[s];
        float from = section.from, to = std::min(section.to, SHOW_SCRIPT_END);
        timed_frame(from, nullptr);  // first calls build the scenes' star fields
        // Evenly spread, off the beat grid, so flashes and quiet frames are both met.
        Series plain_frames, fast_frames;
        for (int i = 0; i < per_section; i++) {
            float t = from + (to - from) * (i + 0.37f) / per_section;
            if (compare) {
                set_shortcuts(0);
                timed_frame(t, &plain_frames);
                set_shortcuts(1);
            }
            timed_frame(t, &fast_frames);
        }
        all_plain.add(plain_frames);
        all_fast.add(fast_frames);
        if (compare) {
            double pw = percentile(plain_frames.wall, 0.5), fw = percentile(fast_frames.wall, 0.5);
            double pc = percentile(plain_frames.cpu, 0.5), fc = percentile(fast_frames.cpu, 0.5);
            printf("%-16s %6.2f %8.1f %8.1f %8.2f %8.1f %8.1f %8.2f\n", section.name, from, pw, fw, fw / pw, pc, fc,
                   fc / pc);
        } else {
            printf("%-16s %6.2f %8.1f %8.1f %8.1f %8.1f\n", section.name, from, percentile(fast_frames.wall, 0.5),
                   percentile(fast_frames.wall, 0.95), percentile(fast_frames.cpu, 0.5),
                   percentile(fast_frames.cpu, 0.95));
        }
        fflush(stdout);
    }
    if (compare) {
        printf("straightforward:\n");
        print_rates("wall clock", all_plain.wall);
        print_rates("processor time", all_plain.cpu);
        printf("shortcuts:\n");
    }
    print_rates("wall clock", all_fast.wall);
    print_rates("processor time", all_fast.cpu);
    if (compare)
        printf("whole show ratio of medians: wall %.2f, processor time %.2f\n",
               percentile(all_fast.wall, 0.5) / percentile(all_plain.wall, 0.5),
               percentile(all_fast.cpu, 0.5) / percentile(all_plain.cpu, 0.5));
    if (phases) {
        if (compare) print_phases("straightforward", all_plain);
        print_phases(compare ? "shortcuts" : plain ? "straightforward" : "shortcuts on", all_fast);
    }
    print_memory();
    varnMusicClose();
    return 0;
}
