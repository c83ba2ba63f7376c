// Loading benchmark: load_assets on the offscreen 640x480 context (VSync
// off), wall clock until the GL work of its loading frames is done, the
// process's CPU time (all threads: main, picture worker, the driver's
// rasteriser) and the loading frames it drew (one per refresh of the display
// at most); then the parts of the load measured one by one on one thread:
// JPEG decoding of every file read, mipmaps and atlases, GL uploads, loading
// frames, meshes, cloud growth (grid and linear search) and occlusion. Each
// figure is the median of several runs. Last, the engine's gamma-2 mipmap
// builder against gluBuild2DMipmaps on the show's own pictures, as a ratio.
//
// Finds the build's data/ as the program does, from any directory.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_timing.h"

#include "core/random.h"
#include "geom/builtin_models.h"
#include "geom/mesh_generators.h"
#include "geom/occlusion.h"
#include "gfx/loading_screen.h"
#include "gfx/picture_prepare.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "platform/data_dir.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "platform/window.h"
#include "show/assets.h"
#include "show/assets_cloud.h"
#include "support/gl_context.h"

static const int RUNS = 5;

static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Every file read of the load, in order: the loading picture, then each
// row's alpha picture (if any) and picture.
static std::vector<const char *> file_reads() {
    std::vector<const char *> reads = {asset_loaderscreen.path};
    for (const AssetPicture &row : asset_pictures) {
        if (row.alpha_path) reads.push_back(row.alpha_path);
        reads.push_back(row.path);
    }
    return reads;
}

static std::vector<const AssetPicture *> picture_rows() {
    std::vector<const AssetPicture *> rows = {&asset_loaderscreen};
    for (const AssetPicture &row : asset_pictures) rows.push_back(&row);
    return rows;
}

// The whole loader, from a fresh loading screen: wall clock, process CPU and
// the loading frames drawn (at most one per refresh of the display).
static void run_load_assets(double *wall, double *cpu, int *drawn) {
    loading_done = 0;
    loading_progress = 0;
    tex_loaderscreen = nullptr;
    glFinish();
    const int frames = loading_frames_drawn;
    const double t = now_ms(), c = cpu_ms();
    load_assets();
    glFinish();
    *wall = now_ms() - t;
    *cpu = cpu_ms() - c;
    *drawn = loading_frames_drawn - frames;
    loading_done = 1;
}

static double time_decoding() {
    const double t = now_ms();
    for (const char *path : file_reads()) {
        int w, h;
        free(varnLoadJpeg(path, &w, &h));
    }
    return now_ms() - t;
}

// Decoded, padded RGBA pictures of the rows that get mipmaps.
struct Padded {
    std::vector<unsigned char> rgba;
    int w, h;
};

static std::vector<Padded> mipmapped_pictures() {
    std::vector<Padded> out;
    for (const AssetPicture *row : picture_rows()) {
        if ((row->flags & TEX_NO_MIPMAP) || row->kind == PICTURE_ATLAS) continue;
        int w, h;
        unsigned char *rgba = varnLoadRgba(row->path, row->alpha_path, nullptr, &w, &h);
        Padded p;
        p.w = varnNextPow2(w);
        p.h = varnNextPow2(h);
        p.rgba.assign(static_cast<size_t>(p.w) * p.h * 4, 255);
        for (int y = 0; y < h; y++)
            memcpy(&p.rgba[static_cast<size_t>(y) * p.w * 4], rgba + static_cast<size_t>(y) * w * 4,
                   static_cast<size_t>(w) * 4);
        free(rgba);
        out.push_back(p);
    }
    return out;
}

// gluBuild2DMipmaps of every mipmapped picture, minus the upload of its level 0.
static double time_glu_mipmaps(const std::vector<Padded> &pictures, GLuint tex) {
    glBindTexture(GL_TEXTURE_2D, tex);
    double total = 0;
    for (const Padded &p : pictures) {
        std::vector<unsigned char> work = p.rgba;
        glFinish();
        const double t = now_ms();
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, p.w, p.h, GL_RGBA, GL_UNSIGNED_BYTE, work.data());
        glFinish();
        total += now_ms() - t;
    }
    return total;
}

static void drop_level(void *, int, int, int, const unsigned char *) {}

// GLU's box chain as the loader's worker builds it, without GL.
static double time_box_mipmaps(const std::vector<Padded> &pictures) {
    double total = 0;
    for (const Padded &p : pictures) {
        std::vector<unsigned char> work = p.rgba;
        const double t = now_ms();
        varnBoxMipmapChain(p.w, p.h, work.data(), drop_level, nullptr);
        total += now_ms() - t;
    }
    return total;
}

// The engine's gamma-2 builder on the same pictures.
static double time_engine_mipmaps(const std::vector<Padded> &pictures, GLuint tex) {
    glBindTexture(GL_TEXTURE_2D, tex);
    double total = 0;
    for (const Padded &p : pictures) {
        std::vector<unsigned char> work = p.rgba;
        glFinish();
        const double t = now_ms();
        varnUploadMipmaps(p.w, p.h, work.data());
        glFinish();
        total += now_ms() - t;
    }
    return total;
}

// Every level of every picture of the load, prepared beforehand, as the
// loader makes them (no loading frames).
static double time_uploads() {
    std::vector<PreparedPicture> prepared(picture_rows().size());
    size_t i = 0;
    for (const AssetPicture *row : picture_rows()) {
        const PictureRequest request = {row->path, row->alpha_path, nullptr, row->sx, row->sy, row->sz,
                                        row->flags, row->kind == PICTURE_ATLAS};
        varnPreparePicture(&request, &prepared[i++]);
    }
    glFinish();
    const double t = now_ms();
    std::vector<Texture *> made;
    for (PreparedPicture &p : prepared) made.push_back(varnTextureFromPrepared(&p));
    glFinish();
    const double elapsed = now_ms() - t;
    for (Texture *tex : made) {
        glDeleteTextures(1, &tex->id);
        free(tex);
    }
    return elapsed;
}

// The two atlases' pixels (decoding, blurs, gamma-2 mipmaps), without GL.
static double time_atlases() {
    double total = 0;
    for (const AssetPicture *row : picture_rows()) {
        if (row->kind != PICTURE_ATLAS) continue;
        const PictureRequest request = {row->path, row->alpha_path, nullptr, 1, 1, 1, row->flags, 1};
        PreparedPicture prepared;
        const double t = now_ms();
        varnPreparePicture(&request, &prepared);
        total += now_ms() - t;
        varnFreePrepared(&prepared);
    }
    return total;
}

// A clock a second on at every reading: every loading step draws its frame.
static int64_t every_step_later() {
    static int64_t ms = 0;
    return ms += 1000;
}

// As many loading frames as the load takes steps, each drawn, with the picture.
static double time_frames(int frames) {
    loading_done = 0;
    loading_progress = 0;  // a load of its own, on its own clock
    int64_t (*clock)() = loading_clock;
    loading_clock = every_step_later;
    glFinish();
    const double t = now_ms();
    for (int i = 0; i < frames; i++) varnLoadingStep();
    glFinish();
    const double elapsed = now_ms() - t;
    loading_clock = clock;
    loading_done = 1;
    return elapsed;
}

static double time_meshes() {
    const double t = now_ms();
    varnMeshLogo(RF_FLAT);
    for (int part = 1; part <= 11; part++) varnMeshChrome(part, RF_FLAT);
    Vec3 cell;
    varnMeshGrid(1, 1, *varnVec3Set(&cell, 1, -1, 1), RF_FLAT);
    varnMeshCube(1.0f, RF_FLAT);
    varnMeshTube(24, 8, 0);
    glFinish();
    return now_ms() - t;
}

static double time_cloud(CloudSearch search, std::vector<float> &points) {
    random_seed = CLOUD_SEED;
    for (int i = 0; i < CLOUD_SEED_SKIP; i++) varnRandomByte();
    const double t = now_ms();
    cloud_grow(reinterpret_cast<float(*)[3]>(points.data()), CLOUD_CAPACITY, search, nullptr);
    return now_ms() - t;
}

static double time_occlusion(const std::vector<float> &points) {
    const float light[3] = {0, 30, 100};
    const double t = now_ms();
    free(ps_occlusion(points.data(), CLOUD_CAPACITY, points.data(), CLOUD_CAPACITY, light, 0.45f, 0.97f));
    return now_ms() - t;
}

int main() {
    varnEnterDataHome();  // data/ beside the executable, whatever the current directory
    varnTestOpenContext(640, 480);
    varnSetSwapInterval(0);  // VSync off

    std::vector<double> total, total_cpu, drawn;
    for (int run = 0; run < RUNS; run++) {
        double wall, cpu;
        int frames_drawn;
        run_load_assets(&wall, &cpu, &frames_drawn);
        total.push_back(wall);
        total_cpu.push_back(cpu);
        drawn.push_back(frames_drawn);
    }
    const int frames = static_cast<int>(loading_progress / 0.1f + 0.5f);

    const std::vector<Padded> mipmapped = mipmapped_pictures();
    GLuint tex;
    glGenTextures(1, &tex);
    std::vector<float> points(CLOUD_CAPACITY * 3);
    std::vector<double> decode, box, glu, engine, atlas, upload, frame, mesh, grid, linear, occlusion;
    for (int run = 0; run < RUNS; run++) {
        decode.push_back(time_decoding());
        box.push_back(time_box_mipmaps(mipmapped));
        glu.push_back(time_glu_mipmaps(mipmapped, tex));
        engine.push_back(time_engine_mipmaps(mipmapped, tex));
        atlas.push_back(time_atlases());
        upload.push_back(time_uploads());
        frame.push_back(time_frames(frames));
        mesh.push_back(time_meshes());
        grid.push_back(time_cloud(CLOUD_SEARCH_GRID, points));
        occlusion.push_back(time_occlusion(points));
    }
    for (int run = 0; run < 3; run++) linear.push_back(time_cloud(CLOUD_SEARCH_LINEAR, points));

    printf("load_assets, %d steps, %.0f frames drawn: %8.1f ms wall, %8.1f ms CPU (all threads)\n", frames,
           median(drawn), median(total), median(total_cpu));
    printf("parts, one at a time on one thread:\n");
    printf("  JPEG decoding (%zu file reads)            %8.1f ms\n", file_reads().size(), median(decode));
    printf("  box mipmaps of %zu pictures (worker)       %8.1f ms\n", mipmapped.size(), median(box));
    printf("  two depth-of-field atlases (worker)       %8.1f ms\n", median(atlas));
    printf("  GL uploads, all levels of %zu textures    %8.1f ms\n", picture_rows().size(), median(upload));
    printf("  %d loading frames, each step drawn       %8.1f ms\n", frames, median(frame));
    printf("  15 meshes                                 %8.1f ms\n", median(mesh));
    printf("  cloud growth, grid search                 %8.1f ms\n", median(grid));
    printf("  cloud growth, linear search               %8.1f ms\n", median(linear));
    printf("  occlusion                                 %8.1f ms\n", median(occlusion));
    printf("gluBuild2DMipmaps on the %zu pictures:      %8.1f ms\n", mipmapped.size(), median(glu));
    printf("gamma-2 mipmap builder on the same:         %8.1f ms, %.1f x gluBuild2DMipmaps\n", median(engine),
           median(engine) / median(glu));
    printf("(medians of %d runs)\n", RUNS);
    return 0;
}
