// Soak run: the show as the program runs it (start-up, main loop, --loop),
// for a number of passes of the soundtrack, with a record of each pass:
//
//   frames      frames drawn; every one ends with the program's own GL error
//               check, which ends the run with the error's name
//   resident    the process's resident memory when the pass ends
//   drift       the show time against the audio the device has played since
//               the music started (its frame counter, wrapped at the
//               soundtrack's length): the largest gap during the pass and
//               the gap at its end, in milliseconds
//   pace        the device's frames against the wall clock
//
// Passes end where the show time wraps back to the start. After the last
// pass the run quits as Escape would and prints the table; the exit code is
// 0 when the last pass ends within `rss_slack` of the first one's resident
// memory and the clock stayed within `drift_limit` of the audio, else 1.
//
//   soak [--passes N] [program options...]   (default: 2 passes)
// Runs with --no-dialog --windowed --loop; more options are passed on.
#include <SDL3/SDL.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/events.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/startup.h"
#include "core/fatal.h"
#include "platform/data_dir.h"
#include "platform/message_box.h"
#include "platform/event_loop.h"
#include "platform/window.h"
#include "sound/music_player.h"
#include "sound/show_clock.h"
#include "sound/sound_device.h"

namespace {

// Memory that the second pass may hold beyond the first's: allocator and
// driver caches settle; a leak of anything made per frame grows far past it.
const long rss_slack = 1024 * 1024;
// The show clock follows the heard position; the device's frame counter runs
// ahead of it by what is queued (its latency) and by up to one mix.
const double drift_limit_ms = 250;

struct Pass {
    long frames;
    long resident;       // bytes, at the pass end
    double wall_s;       // seconds the pass took
    double device_s;     // seconds of audio the device played meanwhile
    double max_drift_ms; // largest |show time - played audio| in the pass
    double end_drift_ms; // the same at its last frame
};

long resident_bytes() {
    long pages = 0, resident = 0;
    FILE *f = fopen("/proc/self/statm", "r");
    if (!f) return -1;
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = -1;
    fclose(f);
    return resident * sysconf(_SC_PAGESIZE);
}

int64_t device_frames() {
    std::lock_guard<std::mutex> hold(sound_device.lock);
    return sound_device.frames_mixed;
}

double now_s() { return SDL_GetPerformanceCounter() / static_cast<double>(SDL_GetPerformanceFrequency()); }

}  // namespace

int main(int argc, char **argv) {
    int passes = 2;
    std::vector<char *> args = {argv[0], const_cast<char *>("--no-dialog"), const_cast<char *>("--windowed"),
                                const_cast<char *>("--loop")};
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--passes") == 0 && i + 1 < argc) passes = atoi(argv[++i]);
        else args.push_back(argv[i]);
    }
    if (passes < 1) passes = 1;

    varnSetReportHooks(varnShowMessageBox, varnCloseWindow);
    varnSetDefaultSettings();
    Options options;
    if (varnParseOptions(static_cast<int>(args.size()), args.data(), &options, stdout, stderr) != OPTIONS_RUN)
        return 2;
    varnEnterDataHome();
    varnInstallSignalHandlers();
    show_init(&options);

    const int rate = music_stream->rate;
    const int64_t length = music_stream->total_frames;  // frames of one pass
    const double ms_per_pattern = 16 * 60000.0 / music_tempo;
    std::vector<Pass> done;
    Pass pass = {};
    float last_t = varnGetTime();
    // The device frame at which the music's frame 0 was played, from the
    // first reading (what the two disagree by then is the latency).
    const int64_t origin = device_frames() - static_cast<int64_t>(last_t * ms_per_pattern * rate / 1000);
    double pass_start = now_s();
    int64_t pass_device = device_frames();

    while (quit_requested.load() == 0 && static_cast<int>(done.size()) < passes) {
        SDL_Event event;
        if (varnPollEvent(&event)) {
            if (event.type == SDL_EVENT_QUIT) quit_requested++;
            varnDispatchEvent(&event);
            continue;
        }
        show_frame();
        const float t = varnGetTime();
        const int64_t device = device_frames();
        if (t < last_t - 1.0f) {  // the show started again: a pass ended
            pass.wall_s = now_s() - pass_start;
            pass.device_s = static_cast<double>(device - pass_device) / rate;
            pass.resident = resident_bytes();
            done.push_back(pass);
            fprintf(stderr, "soak: pass %zu: %ld frames, %.1f s, resident %.1f MB\n", done.size(), pass.frames,
                    pass.wall_s, pass.resident / 1048576.0);
            pass = {};
            pass_start = now_s();
            pass_device = device;
        }
        last_t = t;
        pass.frames++;
        const int64_t played = (device - origin) % length;
        double drift = t * ms_per_pattern - played * 1000.0 / rate;
        // Near the wrap the two may sit on either side of it.
        const double length_ms = length * 1000.0 / rate;
        if (drift > length_ms / 2) drift -= length_ms;
        if (drift < -length_ms / 2) drift += length_ms;
        pass.max_drift_ms = fmax(pass.max_drift_ms, fabs(drift));
        pass.end_drift_ms = drift;
    }
    const bool interrupted = static_cast<int>(done.size()) < passes;
    quit_requested++;
    show_shutdown();

    printf("pass  frames    fps  wall s  device s  resident MB  max drift ms  end drift ms\n");
    for (size_t i = 0; i < done.size(); i++) {
        const Pass &p = done[i];
        printf("%4zu  %6ld  %5.1f  %6.1f  %8.1f  %11.2f  %12.1f  %12.1f\n", i + 1, p.frames, p.frames / p.wall_s,
               p.wall_s, p.device_s, p.resident / 1048576.0, p.max_drift_ms, p.end_drift_ms);
    }
    printf("soundtrack %.1f s\n", length / static_cast<double>(rate));
    if (interrupted) {
        printf("soak: stopped after %zu of %d passes\n", done.size(), passes);
        return 1;
    }
    int failed = 0;
    const long grown = done.back().resident - done.front().resident;
    printf("resident memory from pass 1 to pass %zu: %+ld KB\n", done.size(), grown / 1024);
    if (grown > rss_slack) {
        printf("soak: resident memory grew by %.2f MB from the first pass to the last\n", grown / 1048576.0);
        failed = 1;
    }
    for (size_t i = 0; i < done.size(); i++)
        if (done[i].max_drift_ms > drift_limit_ms) {
            printf("soak: pass %zu: the show clock drifted %.0f ms from the audio\n", i + 1, done[i].max_drift_ms);
            failed = 1;
        }
    printf(failed ? "soak: FAILED\n" : "soak: ok\n");
    return failed;
}
