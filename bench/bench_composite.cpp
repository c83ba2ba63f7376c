// Glow benchmark: where the time of the frame's screen effects goes, piece by
// piece, on the offscreen context at one window size.
//
//   bench_composite [WIDTHxHEIGHT] [rounds]     (default 1024x768, 15)
//
// Each piece is drawn alone and finished with glFinish: the folded composite
// (varnDrawChainFolded) with the first 1, 2, ... levels of the chain and no
// layer, with all levels and each layer of the finale alone (end card, three
// colour layers, grain) and with all of them; the ring-blur chain with 1, 2,
// ... levels; one capture of the render-target region; the frame's warped
// grid. Every round draws every piece once, in turn, so that a change in the
// machine's load falls on all pieces alike; the medians over the rounds are
// printed, processor time (all of llvmpipe's threads) and wall clock, in
// milliseconds. The steps between rows give the price of one level, one
// layer, one chain step.
#include <SDL3/SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_timing.h"

#include "platform/data_dir.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "gfx/effects.h"
#include "gfx/render_state.h"
#include "gfx/render_target.h"
#include "show/assets.h"
#include "show/frame_plan.h"
#include "show/scenes/scene_helpers.h"
#include "show/timeline.h"
#include "support/gl_context.h"
#include "support/show_assets.h"

namespace {

enum PieceKind { PIECE_LEVELS, PIECE_LAYER, PIECE_ALL_LAYERS, PIECE_CHAIN, PIECE_CAPTURE, PIECE_WARP };

struct Piece {
    PieceKind kind;
    int n;  // levels (composite, chain) or the layer's index
    std::string name;
    std::vector<double> cpu, wall;
};

// The finale's layers over the composite (the end card at half level, the
// colour layers, the grain), as the letterbox fold gets them.
ScreenLayer finale_layers[PLAN_MAX_FINISH + 1];
int finale_layer_count = 0;
const char *const finale_layer_names[] = {"end card", "colour layer 1", "colour layer 2", "colour layer 3",
                                          "grain"};

void make_finale_layers() {
    FramePlan plan;
    plan_frame(37.6f, &plan);
    for (int i = 0; i < plan.finish_count; i++) {
        const PlanDraw &d = plan.finish[i];
        varnPictureLayer(&finale_layers[finale_layer_count++], *d.tex, d.x, d.y, d.zoom, d.sx, d.sy, d.angle,
                         0.5f, d.flags);
    }
    const FilmGrain grain = {0.3f, 0.6f};
    film_grain_layer(&grain, &finale_layers[finale_layer_count++]);
}

void draw_piece(const Piece &p) {
    static TextureChain part;
    part = *rt_chain;
    switch (p.kind) {
    case PIECE_LEVELS:
        part.count = p.n;
        varnDrawChainFolded(&part, 0, nullptr, 0);
        break;
    case PIECE_LAYER: varnDrawChainFolded(rt_chain, 0, &finale_layers[p.n], 1); break;
    case PIECE_ALL_LAYERS: varnDrawChainFolded(rt_chain, 0, finale_layers, finale_layer_count); break;
    case PIECE_CHAIN:
        part.count = p.n;
        varnBlurChain(&part, 1, 1.0f, colour_white);
        break;
    case PIECE_CAPTURE: varnCaptureRegion(&rt_chain->levels[0], rt_width, rt_height); break;
    case PIECE_WARP:
        varnWarpGrid(rt_frame, 16, 9, 1.3f, warp_wobble, 0.05f, 0.1f, RF_RT_VIEWPORT);
        break;
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
    varnEnterDataHome();  // data/ beside the executable, whatever the current directory
    int width = 1024, height = 768, rounds = 15;
    if ((argc > 1 && sscanf(argv[1], "%dx%d", &width, &height) != 2) || argc > 3) {
        fprintf(stderr, "usage: bench_composite [WIDTHxHEIGHT] [rounds]\n");
        return 2;
    }
    if (argc > 2) rounds = std::max(3, atoi(argv[2]));
    SDL_setenv_unsafe("SDL_AUDIODRIVER", "dummy", 0);
    {
        QuietStderr quiet;
        varnTestOpenContext(width, height);
        varnTestLoadShowAssets();
        timeline_prepare();
    }
    make_finale_layers();

    std::vector<Piece> pieces;
    for (int k = 1; k <= rt_chain->count; k++)
        pieces.push_back({PIECE_LEVELS, k, "composite, " + std::to_string(k) + " levels", {}, {}});
    for (int i = 0; i < finale_layer_count; i++)
        pieces.push_back({PIECE_LAYER, i, std::string("composite + ") + finale_layer_names[i], {}, {}});
    pieces.push_back({PIECE_ALL_LAYERS, 0, "composite + all layers", {}, {}});
    for (int k = 1; k <= rt_chain->count; k++)
        pieces.push_back({PIECE_CHAIN, k, "ring chain, " + std::to_string(k) + " levels", {}, {}});
    pieces.push_back({PIECE_CAPTURE, 0, "capture of the region", {}, {}});
    pieces.push_back({PIECE_WARP, 0, "warped grid", {}, {}});

    for (const Piece &p : pieces) draw_piece(p);  // programs compiled, textures resident
    glFinish();
    for (int r = 0; r < rounds; r++) {
        for (Piece &p : pieces) {
            double wall = now_ms(), cpu = cpu_ms();
            draw_piece(p);
            glFinish();
            p.cpu.push_back(cpu_ms() - cpu);
            p.wall.push_back(now_ms() - wall);
        }
    }

    printf("screen effects at %dx%d (render-target region %dx%d, %d chain levels), medians of %d rounds, ms\n",
           width, height, rt_width, rt_height, rt_chain->count, rounds);
    printf("%-32s %8s %8s\n", "piece", "cpu", "wall");
    for (const Piece &p : pieces) printf("%-32s %8.2f %8.2f\n", p.name.c_str(), median(p.cpu), median(p.wall));
    return 0;
}
