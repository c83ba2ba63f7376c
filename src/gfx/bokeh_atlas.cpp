// Depth-of-field sprite atlas: ten pentagonal-bokeh blurs of one picture.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/fatal.h"
#include "core/arena.h"
#include "core/vecmath.h"
#include "gfx/gamma2.h"
#include "gfx/loading_screen.h"
#include "gfx/texture.h"

#define ATLAS_RECT(s0, s1, t0, t1) {s0, t0, s1, t0, s1, t1, s0, t1}
const float blur_atlas_rects[10][8] = {
    ATLAS_RECT(0.0f, 0.5f, 0.0f, 0.5f),          // full size
    ATLAS_RECT(0.5f, 1.0f, 0.0f, 0.5f),
    ATLAS_RECT(0.0f, 0.5f, 0.5f, 1.0f),
    ATLAS_RECT(0.5f, 0.75f, 0.5f, 0.75f),        // half size
    ATLAS_RECT(0.75f, 1.0f, 0.5f, 0.75f),
    ATLAS_RECT(0.5f, 0.75f, 0.75f, 1.0f),
    ATLAS_RECT(0.75f, 0.875f, 0.75f, 0.875f),    // quarter size
    ATLAS_RECT(0.875f, 1.0f, 0.75f, 0.875f),
    ATLAS_RECT(0.75f, 0.875f, 0.875f, 1.0f),
    ATLAS_RECT(0.875f, 1.0f, 0.875f, 1.0f),
};
#undef ATLAS_RECT

const Gamma2Tables &varnBokehTables() {
    static const Gamma2Tables tables = [] {
        Gamma2Tables t;
        for (int b = 0; b < 256; b++) {
            float v = b / 255.0f;
            t.alpha[b] = v;
            if (v > 0.85f) v += 20 * (v - 0.85f) * (v - 0.85f);
            t.colour[b] = v * v;
        }
        return t;
    }();
    return tables;
}

// Kernel size of a blur of radius b = w * amount: e = floor(b), n = 2e + 4.
static int kernel_reach(float amount, int w) { return static_cast<int>(w * amount); }

size_t varnBokehScratchFloats(float amount, int w, int h) {
    const size_t e = kernel_reach(amount, w), n = 2 * e + 4;
    return n * n + static_cast<size_t>(w) * h * 4 + (w + 2 * e + 4) * 4;
}

void varnBokehBlurScratch(const unsigned char *src, unsigned char *dst, float amount, int w, int h,
                          float *scratch) {
    const float b = w * amount;  // radius in pixels
    const int e = kernel_reach(amount, w);
    const int n = 2 * e + 4;

    // Pentagon of radius b: the largest projection on five directions 72
    // degrees apart, 1.1 times, is the distance to the rim. The sub-pixel
    // offsets 0.17 / 0.23 keep the shape from sitting on the pixel grid.
    float *kernel = scratch;
    static const float angles[5] = {2.5f, 3.76f, 5.02f, 6.28f, 7.54f};
    float sum = 0;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            const float t = (i - e - 2) + 0.17f;
            const float u = (j - e - 2) + 0.23f;
            float m = -1e30f;
            for (float a : angles) m = fmaxf(m, t * cosf(a) + u * sinf(a));
            const float E = 1.1f * m;
            const float weight = varnClamp01((b - E) * 2) * (b + 3 * E);
            kernel[i * n + j] = weight;
            sum += weight;
        }
    if (sum != 0)
        for (int i = 0; i < n * n; i++) kernel[i] /= sum;

    // The picture decoded once, four channels interleaved.
    const Gamma2Tables &tables = varnBokehTables();
    float *picture = kernel + n * n;
    const size_t values = static_cast<size_t>(w) * h * 4;
    for (size_t i = 0; i < values; i += 4) {
        picture[i + 0] = tables.colour[src[i + 0]];
        picture[i + 1] = tables.colour[src[i + 1]];
        picture[i + 2] = tables.colour[src[i + 2]];
        picture[i + 3] = tables.alpha[src[i + 3]];
    }

    // Each destination row gathers kernel row by kernel row (k), each kernel
    // row tap by tap (t), into an accumulator 2e + 4 pixels wider than the
    // picture: every sum grows in that order from 0, all four channels side
    // by side along the row. Taps outside the pentagon are zero and skipped;
    // rows outside the picture contribute nothing.
    float *acc = picture + values;
    const int acc_values = (w + 2 * e + 4) * 4;
    const int row_values = w * 4;
    for (int y = 0; y < h; y++) {
        for (int i = 0; i < acc_values; i++) acc[i] = 0;
        for (int k = -e - 2; k <= e + 1; k++) {
            const int sy = y + k;
            if (sy < 0 || sy >= h) continue;
            const float *__restrict row = picture + static_cast<size_t>(sy) * row_values;
            const float *kr = kernel + (k + e + 2) * n;
            for (int t = 0; t < n; t++) {
                const float kt = kr[t];
                if (kt == 0) continue;
                float *__restrict a = acc + t * 4;
                for (int i = 0; i < row_values; i++) a[i] += row[i] * kt;
            }
        }
        unsigned char *d = dst + static_cast<size_t>(y) * row_values;
        const float *result = acc + (e + 2) * 4;
        for (int i = 0; i < row_values; i += 4) {
            d[i + 0] = varnGamma2EncodeColour(result[i + 0]);
            d[i + 1] = varnGamma2EncodeColour(result[i + 1]);
            d[i + 2] = varnGamma2EncodeColour(result[i + 2]);
            d[i + 3] = varnGamma2EncodeAlpha(result[i + 3]);
        }
    }
}

void varnBokehBlur(const unsigned char *src, unsigned char *dst, float amount, int w, int h) {
    void *mark = tempmalloc(0);
    float *scratch =
        static_cast<float *>(tempmalloc(static_cast<unsigned>(varnBokehScratchFloats(amount, w, h) * sizeof(float))));
    varnBokehBlurScratch(src, dst, amount, w, h, scratch);
    tmpfree(mark);
}

// The largest depth-of-field picture side: its atlas is twice as wide.
#define ATLAS_MAX_SIDE 8192

// Copies a w x h RGBA picture into the atlas (atlas_w texels wide) with its
// top-left texel at (x0, y0).
static void place_level(unsigned char *atlas, int atlas_w, int x0, int y0, const unsigned char *pic,
                        int w, int h) {
    for (int y = 0; y < h; y++)
        memcpy(atlas + (static_cast<size_t>(y0 + y) * atlas_w + x0) * 4,
               pic + static_cast<size_t>(y) * w * 4, static_cast<size_t>(w) * 4);
}

unsigned char *varnBokehAtlasPixels(unsigned char *picture, int w, int h) {
    const int W = 2 * w, H = 2 * h;
    unsigned char *atlas = static_cast<unsigned char *>(calloc(static_cast<size_t>(W) * H, 4));
    unsigned char *blurred = static_cast<unsigned char *>(malloc(static_cast<size_t>(w) * h * 4));
    float *scratch = nullptr;
    int lw = w, lh = h;  // size of the working picture
    for (int i = 0; i < 10; i++) {
        const unsigned char *level = picture;
        if (i > 0) {
            // Radius grows as ((i + 1) / 11)^1.5 of a tenth of the current width.
            const float amount = powf((i + 1) / 11.0f, 1.5f) * 0.1f;
            scratch = static_cast<float *>(realloc(scratch, varnBokehScratchFloats(amount, lw, lh) * sizeof(float)));
            varnBokehBlurScratch(picture, blurred, amount, lw, lh, scratch);
            level = blurred;
        }
        place_level(atlas, W, static_cast<int>(W * blur_atlas_rects[i][0]),
                    static_cast<int>(H * blur_atlas_rects[i][1]), level, lw, lh);
        if (i == 2 || i == 5) {
            lw /= 2;
            lh /= 2;
            varnHalveImage(picture, lw, lh);
        }
    }
    free(scratch);
    free(blurred);
    return atlas;
}

int varnCheckAtlasPicture(const char *path, int w, int h, char *error, size_t error_size) {
    // The quarter-size levels need a side of at least 4, the atlas a
    // power-of-two size, and its side (twice the picture's) must fit the
    // largest texture side, 16384, as any picture's does.
    if (w == h && w >= 4 && varnNextPow2(w) == w && w <= ATLAS_MAX_SIDE) return 1;
    varnOwnMessagef(error, error_size,
                    "%s is %dx%d: a depth-of-field picture must be square with a power-of-two side from 4 to %d",
                    path, w, h, ATLAS_MAX_SIDE);
    return 0;
}

Texture *varnTextureBokehAtlas(const char *path, const char *alpha_path, VarnAlphaFn fn, int flags) {
    const int kept = flags & TEX_CREATION_MASK;
    int w, h;
    unsigned char *picture = varnLoadRgba(path, alpha_path, fn, &w, &h);
    char text[1024];
    if (!varnCheckAtlasPicture(path, w, h, text, sizeof text)) varnFatal(text);

    unsigned char *atlas = varnBokehAtlasPixels(picture, w, h);
    free(picture);
    const int W = 2 * w, H = 2 * h;
    Texture *tex = varnNewTexture(W, H, 0.5f, 0.5f, 0.5f, kept);
    return varnFinishTexture(tex, atlas, MIPMAPS_ENGINE);
}
