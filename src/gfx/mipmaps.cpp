// The engine's mipmap builder (gamma-2, 16-tap windowed sinc) and 2x2 halving.
#include <cmath>
#include <cstring>

#include "platform/gl_api.h"
#include "core/arena.h"
#include "gfx/texture.h"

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

// Linear light (gamma 2) back to a byte. Negative values, which the sinc's
// side lobes can leave next to dark edges, count as 0.
static unsigned char encode_colour(float v) {
    if (!(v > 0)) return 0;
    const float b = floorf(sqrtf(v) * 255.9f);
    return b > 255 ? 255 : static_cast<unsigned char>(b);
}

static unsigned char encode_alpha(float v) {
    if (!(v > 0)) return 0;
    const float b = floorf(v * 255.9f);
    return b > 255 ? 255 : static_cast<unsigned char>(b);
}

void varnUploadMipmaps(int w, int h, unsigned char *rgba) {
    void *mark = tempmalloc(0);
    float k[16];
    mipmap_taps(k);
    float *q = static_cast<float *>(tempmalloc(static_cast<unsigned>(w) * h * sizeof(float)));
    float *r = static_cast<float *>(
        tempmalloc(static_cast<unsigned>(w + 16) * (h + 16) * sizeof(float)));

    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);

    for (int level = 1; w > 1 || h > 1; level++) {
        const int nw = w > 1 ? w / 2 : w;
        const int nh = h > 1 ? h / 2 : h;
        for (int c = 0; c < 4; c++) {
            // Decode: colour into linear light, alpha as it is.
            for (int i = 0; i < w * h; i++) {
                const float v = rgba[i * 4 + c] / 255.0f;
                q[i] = c < 3 ? v * v : v;
            }

            // Vertical pass: r row y + j gathers k[j] * q row y; the filtered
            // row between source rows 2y' and 2y' + 1 is r row 2y' + 8.
            if (h > 1) {
                memset(r, 0, static_cast<size_t>(h + 16) * w * sizeof(float));
                for (int j = 0; j < 16; j++)
                    for (int y = 0; y < h; y++) {
                        const float *src = q + static_cast<size_t>(y) * w;
                        float *dst = r + static_cast<size_t>(y + j) * w;
                        for (int x = 0; x < w; x++) dst[x] += k[j] * src[x];
                    }
                for (int y = 0; y < nh; y++)
                    memcpy(q + static_cast<size_t>(y) * w, r + static_cast<size_t>(2 * y + 8) * w,
                           w * sizeof(float));
            }

            // Horizontal pass, the same along each row (r rows are w + 16 long).
            const float *out = q;
            int stride = w, offset = 0, step = 1;
            if (w > 1) {
                memset(r, 0, static_cast<size_t>(nh) * (w + 16) * sizeof(float));
                for (int y = 0; y < nh; y++) {
                    const float *src = q + static_cast<size_t>(y) * w;
                    float *dst = r + static_cast<size_t>(y) * (w + 16);
                    for (int t = 0; t < 16; t++)
                        for (int x = 0; x < w; x++) dst[x + t] += src[x] * k[t];
                }
                out = r;
                stride = w + 16;
                offset = 8;
                step = 2;
            }

            // Encode channel c packed at the new width. Only bytes of channel
            // c are written, so the other channels' old layout stays intact.
            for (int y = 0; y < nh; y++)
                for (int x = 0; x < nw; x++) {
                    const float v = out[static_cast<size_t>(y) * stride + step * x + offset];
                    rgba[(static_cast<size_t>(y) * nw + x) * 4 + c] =
                        c < 3 ? encode_colour(v) : encode_alpha(v);
                }
        }
        w = nw;
        h = nh;
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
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
