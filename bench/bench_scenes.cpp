// Scene benchmarks: every scene at 640 x 480, drawn over one pattern of scene
// times (FRAMES evenly spaced frames from the row's start time), each frame
// finished with glFinish. Prints the median and 95th-percentile wall-clock
// milliseconds per frame, and the median processor time of the process (all
// threads, the rasteriser's included). Goal: a median under 8 ms per scene,
// so that a whole frame with its overlays and glow can reach 60 frames per
// second. Later scenes add their rows to scene_rows.
//
// Usage: bench_scenes [name-substring]   (runs the rows whose name contains it)
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_timing.h"

#include "gfx/render_state.h"
#include "platform/data_dir.h"
#include "platform/gl_api.h"
#include "show/scenes/beat_words.h"
#include "show/scenes/card_zoom.h"
#include "show/scenes/chrome_model.h"
#include "show/scenes/cube_lettering.h"
#include "show/scenes/party_name.h"
#include "show/scenes/pulse_cloud.h"
#include "show/scenes/tunnel_logo.h"
#include "sound/band_analysis.h"
#include "support/show_assets.h"

namespace {

const int FRAMES = 240;

// One row: a scene as a call of the scene time, and where its pattern starts.
struct SceneRow {
    const char *name;
    float start;
    void (*draw)(float t);
};

const SceneRow scene_rows[] = {
    {"words balls", 6, [](float t) { scene_words_balls(t, 1); }},
    {"words lights", 6, [](float t) { scene_words_lights(t, 1); }},
    {"party name full (line 3)", 3, [](float t) { scene_party_name(t, 1, 1); }},
    {"party name full (TARN)", 0, [](float t) { scene_party_name(t, 1, 1); }},
    {"party name reduced (line 3)", 3, [](float t) { scene_party_name(t, 1, 0); }},
    // The straightforward cube path, one display-list call per cube, for comparison.
    {"words balls, cube per call", 6, [](float t) {
         cube_batching = 0;
         scene_words_balls(t, 1);
         cube_batching = 1;
     }},
    {"party name full (line 3), cube per call", 3, [](float t) {
         cube_batching = 0;
         scene_party_name(t, 1, 1);
         cube_batching = 1;
     }},
    // Loud bass and low mids (energy 0.99), so every layer and portrait is drawn.
    {"pulse cloud (portraits)", 10.5f, [](float t) {
         music_bands[0] = music_bands[1] = 2;
         scene_pulse_cloud(t, 1);
     }},
    {"pulse cloud (blurred faces from 22.5)", 22.5f, [](float t) {
         music_bands[0] = music_bands[1] = 2;
         scene_pulse_cloud(t, 1);
     }},
    // The whole cloud through the renderer, sub-pixel sprites included, for comparison.
    {"pulse cloud (portraits), whole batch", 10.5f, [](float t) {
         music_bands[0] = music_bands[1] = 2;
         pulse_cloud_cull_subpixel = 0;
         scene_pulse_cloud(t, 1);
         pulse_cloud_cull_subpixel = 1;
     }},
    {"tunnel logo", 4, [](float t) { scene_tunnel_logo(t, 1); }},
    {"tunnel logo (strobing)", 30.5f, [](float t) { scene_tunnel_logo(t, 1); }},
    {"logo over a cleared frame", 10.25f, [](float t) {
         varnResetState(colour_black);
         scene_logo(t, 1);
     }},
    {"chrome model (enter)", 16.5f, [](float t) { scene_chrome_model(t, 1); }},
    {"chrome model (swoop, halos)", 19.5f, [](float t) { scene_chrome_model(t, 1); }},
    {"chrome model (finale)", 29.5f, [](float t) { scene_chrome_model(t, 1); }},
    {"chrome model (cruise, word)", 30.5f, [](float t) { scene_chrome_model(t, 1); }},
    // The straightforward drawing: one draw_model_satellite per satellite, both
    // texture units on for every part.
    {"chrome model (cruise, word), straightforward", 30.5f, [](float t) {
         chrome_fast_path = 0;
         scene_chrome_model(t, 1);
         chrome_fast_path = 1;
     }},
    {"card zoom (cards)", 0, [](float t) { scene_card_zoom(t, 1, 1, 1); }},
    {"card zoom (record)", 2, [](float t) { scene_card_zoom(t, 1, 1, 1); }},
    {"card zoom (record overlay)", 2, [](float t) { scene_card_zoom(t, 1.5f, 0.5f, 0); }},
};

// The show ends every frame with one-unit binds, which switch texture unit 1
// off; frames drawn in a row here do the same.
void close_frame() {
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

void bench_row(const SceneRow &row) {
    std::vector<double> ms, cpu;
    {
        QuietStderr quiet;
        close_frame();
        row.draw(row.start);  // first-call work (star fields) stays out of the figures
        glFinish();
        for (int i = 0; i < FRAMES; i++) {
            float t = row.start + static_cast<float>(i) / FRAMES;
            close_frame();
            double t0 = now_ms(), c0 = cpu_ms();
            row.draw(t);
            glFinish();
            ms.push_back(now_ms() - t0);
            cpu.push_back(cpu_ms() - c0);
        }
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    double median = ms[ms.size() / 2];
    double p95 = ms[ms.size() * 95 / 100];
    printf("%-42s median %6.2f ms  p95 %6.2f ms  cpu median %6.2f ms %s\n", row.name, median, p95,
           cpu[cpu.size() / 2], median < 8 ? "" : " (over 8 ms)");
    fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
    varnEnterDataHome();  // data/ beside the executable, whatever the current directory
    varnTestLoadShowAssets();
    printf("scenes at 640x480, %d frames over one pattern each\n", FRAMES);
    for (const SceneRow &row : scene_rows)
        if (argc < 2 || std::strstr(row.name, argv[1])) bench_row(row);
    return 0;
}
