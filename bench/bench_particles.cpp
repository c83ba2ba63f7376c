// Particle benchmarks: the depth sort against std::stable_sort, the light
// precalculation against the plain n x m test, and one sorted, depth-blurred
// draw of a full point cloud at 640 x 480.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_timing.h"

#include "platform/gl_api.h"
#include "app/shell.h"
#include "platform/display.h"
#include "core/random.h"
#include "geom/occlusion.h"
#include "geom/particles.h"
#include "geom/radixsort.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "support/gl_context.h"

namespace {

// Shared by all three benchmarks, so their printed figures refer to the same count. sort_keys must
// have room for this many records, because bench_sort copies them straight in.
const int CLOUD = 16384;

// Takes its samples by value, so sorting leaves the caller's list in run order. At least one
// sample is required; an even count gives the upper of the two middle values, index 100 of 200.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A ball of radius 12 around the origin, like the grown cloud.
std::vector<float> cloud() {
    // The fixed seed gives the same points on every call, so the occlusion and draw figures
    // describe one and the same cloud.
    random_seed = 1776291;
    std::vector<float> xyz;
    while (static_cast<int>(xyz.size()) < 3 * CLOUD) {
        float x = varnRandomFloat() * 24 - 12, y = varnRandomFloat() * 24 - 12, z = varnRandomFloat() * 24 - 12;
        // Rejection sampling: a point of the cube is kept only within 12 units of the origin (12 *
        // 12 = 144), about half of the tries. Whole triples go in, so the loop ends at exactly 3 *
        // CLOUD floats.
        if (x * x + y * y + z * z <= 144) xyz.insert(xyz.end(), {x, y, z});
    }
    return xyz;
}

void bench_sort() {
    random_seed = 99;
    std::vector<SortRecord> input(CLOUD);
    for (int i = 0; i < CLOUD; i++) input[i] = {varnRandomFloat() * 4 - 1, i};
    std::vector<double> radix, stable;
    for (int run = 0; run < 200; run++) {
        // The sort works in place on the global sort_keys, so the unsorted input is put back
        // before each run, outside the timed span. Without this, every run after the first would
        // time already sorted records.
        std::copy(input.begin(), input.end(), sort_keys);
        double t0 = now_ms();
        varnRadixsort(CLOUD);
        radix.push_back(now_ms() - t0);
        std::vector<SortRecord> copy = input;
        t0 = now_ms();
        std::stable_sort(copy.begin(), copy.end(), [](const SortRecord &a, const SortRecord &b) { return a.key < b.key; });
        stable.push_back(now_ms() - t0);
    }
    printf("varnRadixsort, %d records: median %.3f ms; std::stable_sort %.3f ms; ratio %.2fx faster\n", CLOUD,
           median(radix), median(stable), median(stable) / median(radix));
}

void bench_occlusion() {
    std::vector<float> xyz = cloud();
    const float light[3] = {0, 30, 100}, r = 0.45f, f = 0.97f;
    double t0 = now_ms();
    float *values;
    {
        QuietStderr quiet;
        values = ps_occlusion(xyz.data(), CLOUD, xyz.data(), CLOUD, light, r, f);
    }
    double partition_ms = now_ms() - t0;

    // The plain test: every sphere against every point.
    std::vector<float> rec(4 * CLOUD);
    for (int i = 0; i < CLOUD; i++) {
        float dx = light[0] - xyz[i * 3], dy = light[1] - xyz[i * 3 + 1], dz = light[2] - xyz[i * 3 + 2];
        float d = sqrtf(dx * dx + dy * dy + dz * dz);
        Vec3 v = {dx, dy, dz};
        varnVec3Normalize(&v);
        // Each record holds the unit direction from the point to the light, then the distance. A
        // point at the origin gives about (0, 0.29, 0.96) and 104.4.
        rec[i * 4] = v.x, rec[i * 4 + 1] = v.y, rec[i * 4 + 2] = v.z, rec[i * 4 + 3] = d;
    }
    std::vector<float> brute(CLOUD, 1.0f);
    t0 = now_ms();
    // CLOUD squared is about 268 million tests, a point against itself included. Each hit
    // multiplies the light by f, so ten hits leave 0.97^10, about 0.74.
    for (int j = 0; j < CLOUD; j++)
        for (int i = 0; i < CLOUD; i++)
            if (ps_occludes(&rec[i * 4], &rec[j * 4], r)) brute[i] *= f;
    double brute_ms = now_ms() - t0;

    int differ = 0;
    double largest = 0;
    for (int i = 0; i < CLOUD; i++) {
        float b = varnClamp01(brute[i]);
        // An exact comparison, so even a last-digit rounding difference counts; the largest
        // difference shows whether the count matters.
        if (values[i] != b) differ++;
        largest = std::max(largest, static_cast<double>(fabsf(values[i] - b)));
    }
    printf("ps_occlusion, %d points: %.1f ms; n x m test %.1f ms; ratio %.1fx faster; %d of %d values differ "
           "(largest difference %.4f)\n",
           CLOUD, partition_ms, brute_ms, brute_ms / partition_ms, differ, CLOUD, largest);
    free(values);
}

// A soft white disc in every cell of a blur atlas, mipmapped.
Texture *disc_atlas() {
    const int size = 512;
    std::vector<unsigned char> px(size * size * 4, 0);
    for (int level = 0; level < 10; level++) {
        const float *rect = blur_atlas_rects[level];
        // The rectangle's entries are fractions of the atlas: 0.25 becomes pixel 128 of 512.
        int x0 = static_cast<int>(rect[0] * size), x1 = static_cast<int>(rect[2] * size);
        int y0 = static_cast<int>(rect[1] * size), y1 = static_cast<int>(rect[5] * size);
        float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f, rad = (x1 - x0) * 0.5f;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                // Distance from the pixel's centre to the cell's, in radii. Alpha falls as 1 - d *
                // d: 191 at d = 0.5, and 0 from the rim into the corners.
                float d = hypotf(x + 0.5f - cx, y + 0.5f - cy) / rad;
                unsigned char *p = &px[(y * size + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<unsigned char>(255 * std::max(0.0f, 1 - d * d));
            }
    }
    Texture *tex = new Texture();
    glGenTextures(1, &tex->id);
    glBindTexture(GL_TEXTURE_2D, tex->id);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, size, size, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    tex->scale_s = tex->scale_t = tex->scale_r = 0.5f;
    tex->width = tex->height = size;
    tex->flags = 0;
    return tex;
}

void bench_draw() {
    // The context has to exist before disc_atlas makes its GL calls.
    varnTestOpenContext(640, 480);
    loading_done = 1;
    Texture *atlas = disc_atlas();
    std::vector<float> xyz = cloud();
    std::vector<float> light(CLOUD);
    for (int i = 0; i < CLOUD; i++) light[i] = 0.5f + 0.5f * varnRandomFloat();
    CameraEye eye = {0, 8, 30, 0};
    Vec3 eye3 = {eye.x, eye.y, eye.z}, target = {0, 0, 0};
    std::vector<double> ms;
    {
        QuietStderr quiet;
        for (int run = 0; run < 41; run++) {
            varnResetState(colour_black);
            varnCamera(&eye, &target, 0);
            // Waits for the clear and camera work, so that only the particle draw is timed.
            glFinish();
            double t0 = now_ms();
            varnDrawParticles(xyz.data(), nullptr, light.data(), CLOUD, &eye3, &target, atlas, 0.1f, 0.65f, 1.0f,
                              PS_SORT | PS_DEPTH_BLUR, RF_ALPHA | RF_NO_DEPTH);
            glFinish();
            if (run) ms.push_back(now_ms() - t0);  // the first run warms up
        }
    }
    printf("varnDrawParticles, %d particles sorted and depth-blurred at 640x480: median %.2f ms (%d runs)\n", CLOUD,
           median(ms), static_cast<int>(ms.size()));
}

}  // namespace

int main() {
    bench_sort();
    bench_occlusion();
    // Puts the first two results out before the GL context is opened.
    fflush(stdout);
    bench_draw();
    return 0;
}
