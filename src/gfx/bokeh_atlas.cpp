// Depth-of-field sprite atlas: ten pentagonal-bokeh blurs of one picture.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/fatal.h"
#include "core/arena.h"
#include "core/vecmath.h"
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

// Bytes into the blur's working space: colour in linear light (gamma 2) with
// highlights above 0.85 pushed up first, so bright spots bloom into visible
// discs as a lens would show them; alpha linear.
static float decode_bokeh(unsigned char byte, int channel) {
    float v = byte / 255.0f;
    if (channel == 3) return v;
    if (v > 0.85f) v += 20 * (v - 0.85f) * (v - 0.85f);
    return v * v;
}

static unsigned char encode_bokeh(float v, int channel) {
    if (!(v > 0)) return 0;
    const float b = floorf((channel == 3 ? v : sqrtf(v)) * 255.9f);
    return b > 255 ? 255 : static_cast<unsigned char>(b);
}

void varnBokehBlur(const unsigned char *src, unsigned char *dst, float amount, int w, int h) {
    void *mark = tempmalloc(0);
    const float b = w * amount;  // radius in pixels
    const int e = static_cast<int>(b);
    const int n = 2 * e + 4;

    // Pentagon of radius b: the largest projection on five directions 72
    // degrees apart, 1.1 times, is the distance to the rim. The sub-pixel
    // offsets 0.17 / 0.23 keep the shape from sitting on the pixel grid.
    float *kernel = static_cast<float *>(tempmalloc(static_cast<unsigned>(n) * n * sizeof(float)));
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

    const int acc_len = w + 2 * e + 4;
    float *acc = static_cast<float *>(tempmalloc(static_cast<unsigned>(acc_len) * sizeof(float)));
    float *row = static_cast<float *>(tempmalloc(static_cast<unsigned>(w) * sizeof(float)));
    for (int y = 0; y < h; y++)
        for (int c = 0; c < 4; c++) {
            memset(acc, 0, acc_len * sizeof(float));
            for (int k = -e - 2; k <= e + 1; k++) {
                const int sy = y + k;
                if (sy < 0 || sy >= h) continue;  // rows outside contribute nothing
                const unsigned char *s = src + static_cast<size_t>(sy) * w * 4;
                for (int x = 0; x < w; x++) row[x] = decode_bokeh(s[x * 4 + c], c);
                // Kernel column by column: taps outside the pentagon are
                // zero and skipped, the rest run along the whole row.
                const float *kr = kernel + (k + e + 2) * n;
                for (int t = 0; t < n; t++) {
                    const float kt = kr[t];
                    if (kt == 0) continue;
                    float *a = acc + t;
                    for (int x = 0; x < w; x++) a[x] += row[x] * kt;
                }
            }
            unsigned char *d = dst + static_cast<size_t>(y) * w * 4;
            for (int x = 0; x < w; x++) d[x * 4 + c] = encode_bokeh(acc[x + e + 2], c);
        }
    tmpfree(mark);
}

// Copies a w x h RGBA picture into the atlas (atlas_w texels wide) with its
// top-left texel at (x0, y0).
static void place_level(unsigned char *atlas, int atlas_w, int x0, int y0, const unsigned char *pic,
                        int w, int h) {
    for (int y = 0; y < h; y++)
        memcpy(atlas + (static_cast<size_t>(y0 + y) * atlas_w + x0) * 4,
               pic + static_cast<size_t>(y) * w * 4, static_cast<size_t>(w) * 4);
}

Texture *varnTextureBokehAtlas(const char *path, const char *alpha_path, VarnAlphaFn fn, int flags) {
    const int kept = flags & TEX_CREATION_MASK;
    int w, h;
    unsigned char *picture = varnLoadRgba(path, alpha_path, fn, &w, &h);
    // The quarter-size levels need a side of at least 4, and the atlas a
    // power-of-two size.
    if (w != h || w < 4 || varnNextPow2(w) != w)
        varnFatalf("%s is %dx%d: a depth-of-field picture must be square with a power-of-two side", path, w, h);

    const int W = 2 * w, H = 2 * h;
    unsigned char *atlas = static_cast<unsigned char *>(calloc(static_cast<size_t>(W) * H, 4));
    unsigned char *blurred = static_cast<unsigned char *>(malloc(static_cast<size_t>(w) * h * 4));
    int lw = w, lh = h;  // size of the working picture
    for (int i = 0; i < 10; i++) {
        const unsigned char *level = picture;
        if (i > 0) {
            // Radius grows as ((i + 1) / 11)^1.5 of a tenth of the current width.
            const float amount = powf((i + 1) / 11.0f, 1.5f) * 0.1f;
            varnBokehBlur(picture, blurred, amount, lw, lh);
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
    free(blurred);
    free(picture);

    Texture *tex = varnNewTexture(W, H, 0.5f, 0.5f, 0.5f, kept);
    return varnFinishTexture(tex, atlas, MIPMAPS_ENGINE);
}
