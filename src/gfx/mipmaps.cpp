// The engine's mipmap builder (gamma-2, 16-tap windowed sinc), 2x2 halving,
// and the gamma-2 decode tables the picture filters share.
#include <cmath>
#include <cstring>

#include "platform/gl_api.h"
#include "core/arena.h"
#include "gfx/gamma2.h"
#include "gfx/texture.h"

const Gamma2Tables &varnGamma2Tables() {
    static const Gamma2Tables tables = [] {
        Gamma2Tables t;
        for (int b = 0; b < 256; b++) {
            const float v = b / 255.0f;
            t.colour[b] = v * v;
            t.alpha[b] = v;
        }
        return t;
    }();
    return tables;
}

// 16 taps centred between two samples (x = j - 7.5): a sinc whose first zero
// lies 2.2 samples out, i.e. a low-pass a little below the halved image's
// Nyquist limit, under a cos^2 window sixteen samples wide. Normalised to 1.
static void mipmap_taps(float k[16]) {
    const float pi = static_cast<float>(M_PI);
    const float sinc_scale = static_cast<float>(M_PI / 2.2);
    float sum = 0;
    for (int j = 0; j < 16; j++) {
        const float x = j - 7.5f;
        const float c = cosf(x * pi / 16);
        const float y = x * sinc_scale;
        const float sinc = fabsf(y) < 0.0001f ? 1.0f : sinf(y) / y;
        k[j] = c * c * sinc;
        sum += k[j];
    }
    for (int j = 0; j < 16; j++) k[j] /= sum;
}

// One channel of one level. Every filtered sample is the sum of its taps in
// tap order starting from 0, as the plain scatter of taps (r[y + j] += k[j]
// q[y], j = 0..15) accumulates it; samples outside the picture count as 0
// (adding a zero product leaves a sum as it is). The loops run along rows so
// that the compiler vectorises them.
//   q:       the decoded channel, w x h, followed by room for w x nh floats
//   scratch: w + 16 + w/2 floats
static void filter_channel(const float k[16], float *q, float *scratch, unsigned char *rgba, int c,
                           int w, int h, int nw, int nh) {
    // Vertical pass: new row y' is the filter centred between rows 2y' and
    // 2y' + 1 (tap j reads row 2y' + 8 - j), into the band after q.
    const float *filtered = q;
    if (h > 1) {
        float *band = q + static_cast<size_t>(w) * h;
        for (int y = 0; y < nh; y++) {
            float *__restrict out = band + static_cast<size_t>(y) * w;
            for (int x = 0; x < w; x++) out[x] = 0;
            for (int j = 0; j < 16; j++) {
                const int src_y = 2 * y + 8 - j;
                if (src_y < 0 || src_y >= h) continue;
                const float kj = k[j];
                const float *__restrict src = q + static_cast<size_t>(src_y) * w;
                for (int x = 0; x < w; x++) out[x] += kj * src[x];
            }
        }
        filtered = band;
    }

    // Horizontal pass along each row: new column x' is the filter centred
    // between columns 2x' and 2x' + 1. With p the row padded by eight zeros
    // at each end (p[i + 8] = row[i]), tap t reads p[2x' + 16 - t]; p is
    // split into its even and odd entries so that each tap runs along
    // consecutive floats: t = 2m reads even[x' + 8 - m], t = 2m + 1 reads
    // odd[x' + 7 - m].
    const int half = w / 2 + 8;
    float *__restrict even = scratch;
    float *__restrict odd = scratch + half;
    float *__restrict out = scratch + 2 * half;
    for (int y = 0; y < nh; y++) {
        const float *src = filtered + static_cast<size_t>(y) * w;
        unsigned char *dst = rgba + static_cast<size_t>(y) * nw * 4 + c;
        if (w == 1) {
            dst[0] = varnGamma2Encode(src[0], c);
            continue;
        }
        for (int i = 0; i < 4; i++) even[i] = odd[i] = 0;
        for (int i = 0; i < w / 2; i++) {
            even[i + 4] = src[2 * i];
            odd[i + 4] = src[2 * i + 1];
        }
        for (int i = w / 2 + 4; i < half; i++) even[i] = odd[i] = 0;
        for (int x = 0; x < nw; x++) out[x] = 0;
        for (int t = 0; t < 16; t++) {
            const float kt = k[t];
            const float *__restrict s = t & 1 ? odd + 7 - t / 2 : even + 8 - t / 2;
            for (int x = 0; x < nw; x++) out[x] += s[x] * kt;
        }
        for (int x = 0; x < nw; x++) dst[static_cast<size_t>(x) * 4] = varnGamma2Encode(out[x], c);
    }
}

size_t varnMipmapScratchFloats(int w, int h) {
    return static_cast<size_t>(w) * h + static_cast<size_t>(w + 16) * (h + 16);
}

void varnMipmapChain(int w, int h, unsigned char *rgba, float *scratch, VarnMipmapLevelFn level_done,
                     void *ctx) {
    float k[16];
    mipmap_taps(k);
    const Gamma2Tables &tables = varnGamma2Tables();
    for (int level = 1; w > 1 || h > 1; level++) {
        const int nw = w > 1 ? w / 2 : w;
        const int nh = h > 1 ? h / 2 : h;
        // q and the vertical band: w x h + w x nh floats; then the row scratch.
        float *q = scratch;
        float *row = scratch + static_cast<size_t>(w) * h + static_cast<size_t>(w) * nh;
        for (int c = 0; c < 4; c++) {
            const float *table = c < 3 ? tables.colour : tables.alpha;
            const size_t count = static_cast<size_t>(w) * h;
            for (size_t i = 0; i < count; i++) q[i] = table[rgba[i * 4 + c]];
            // Only bytes of channel c are written, packed at the new width,
            // so the other channels' old layout stays intact.
            filter_channel(k, q, row, rgba, c, w, h, nw, nh);
        }
        w = nw;
        h = nh;
        level_done(ctx, level, w, h, rgba);
    }
}

static void upload_level(void *, int level, int w, int h, const unsigned char *rgba) {
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void varnUploadMipmaps(int w, int h, unsigned char *rgba) {
    void *mark = tempmalloc(0);
    float *scratch = static_cast<float *>(tempmalloc(static_cast<unsigned>(varnMipmapScratchFloats(w, h) * sizeof(float))));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    varnMipmapChain(w, h, rgba, scratch, upload_level, nullptr);
    tmpfree(mark);
}

void varnHalveImage(unsigned char *rgba, int w, int h) {
    // Each new pixel lies at or before the old pixels it reads, so a forward
    // pass works in place.
    const size_t old_row = static_cast<size_t>(w) * 2 * 4;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const unsigned char *a = rgba + 2 * y * old_row + x * 8;
            const unsigned char *b = a + old_row;
            unsigned char *d = rgba + (static_cast<size_t>(y) * w + x) * 4;
            for (int c = 0; c < 4; c++) d[c] = static_cast<unsigned char>((a[c] + a[c + 4] + b[c] + b[c + 4]) / 4);
        }
    memset(rgba + static_cast<size_t>(w) * h * 4, 0, static_cast<size_t>(w) * h * 12);
}
