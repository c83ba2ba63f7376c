// Pictures prepared on any thread, made into textures on the GL thread.
#include "gfx/picture_prepare.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/fatal.h"
#include "gfx/loading_screen.h"
#include "platform/gl_api.h"

// Splits texture creation in two: varnPreparePicture decodes a picture, pads it or builds an atlas
// from it, and stores its levels in a PreparedPicture; varnTextureFromPrepared later uploads those
// levels and frees them. The two chain builders work in one buffer that they overwrite at each
// step, so they hand every finished level to keep_level, which copies it out. The struct carries
// all the results between the halves: ok decides whether an upload may happen, and levels tells
// the upload and the freeing loop how many pixel pointers are in use.
void varnBoxMipmapChain(int w, int h, unsigned char *rgba, VarnMipmapLevelFn level_done, void *ctx) {
    for (int level = 1; w > 1 || h > 1; level++) {
        const int nw = w > 1 ? w / 2 : 1;
        const int nh = h > 1 ? h / 2 : 1;
        // Each new texel lies at or before the ones it reads: in place.
        if (w > 1 && h > 1) {
            // Reads step by old rows and writes by new ones: for w = 4, y = 1 reads from bytes 32
            // and 48 and writes at byte 8.
            const size_t row = static_cast<size_t>(w) * 4;
            for (int y = 0; y < nh; y++) {
                const unsigned char *__restrict a = rgba + 2 * y * row;
                const unsigned char *__restrict b = a + row;
                unsigned char *d = rgba + static_cast<size_t>(y) * nw * 4;
                for (int x = 0; x < nw; x++)
                    for (int c = 0; c < 4; c++)
                        d[x * 4 + c] = static_cast<unsigned char>(
                            (a[x * 8 + c] + a[x * 8 + 4 + c] + b[x * 8 + c] + b[x * 8 + 4 + c] + 2) / 4);
            }
        } else {
            // A single row or column: pairs of neighbours.
            const int n = nw * nh;
            // With one side at 1, neighbours are 4 bytes apart in a row and in a column alike, so
            // one loop serves both. This average truncates: 1 and 2 give 1.
            for (int i = 0; i < n; i++)
                for (int c = 0; c < 4; c++)
                    rgba[i * 4 + c] = static_cast<unsigned char>((rgba[i * 8 + c] + rgba[i * 8 + 4 + c]) / 2);
        }
        w = nw;
        h = nh;
        level_done(ctx, level, w, h, rgba);
    }
}

// Keeps a copy of each level.
static void keep_level(void *ctx, int level, int w, int h, const unsigned char *rgba) {
    PreparedPicture *p = static_cast<PreparedPicture *>(ctx);
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    p->pixels[level] = static_cast<unsigned char *>(malloc(bytes));
    memcpy(p->pixels[level], rgba, bytes);
    p->level_w[level] = w;
    p->level_h[level] = h;
    // Levels arrive in ascending order, so this ends as the last index plus one: a 4 x 4 picture
    // gets levels 1 and 2 here and ends with 3.
    p->levels = level + 1;
}

// Level 0 is `rgba` itself (kept); the chain works on a copy.
static void add_levels(PreparedPicture *p, unsigned char *rgba, int w, int h, int atlas) {
    // The picture takes over rgba, and varnFreePrepared later releases it with free.
    p->pixels[0] = rgba;
    p->level_w[0] = w;
    p->level_h[0] = h;
    p->levels = 1;
    if (p->flags & TEX_NO_MIPMAP) return;
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    unsigned char *work = static_cast<unsigned char *>(malloc(bytes));
    memcpy(work, rgba, bytes);
    if (atlas) {
        float *scratch = static_cast<float *>(malloc(varnMipmapScratchFloats(w, h) * sizeof(float)));
        varnMipmapChain(w, h, work, scratch, keep_level, p);
        free(scratch);
    } else {
        varnBoxMipmapChain(w, h, work, keep_level, p);
    }
    free(work);
}

void varnPreparePicture(const PictureRequest *r, PreparedPicture *out) {
    // Zeroes ok and levels, so the early returns below leave a picture that can be passed to
    // varnFreePrepared. Pixel pointers already in out are lost, so free them before reusing it.
    memset(out, 0, sizeof *out);
    out->flags = r->flags & TEX_CREATION_MASK;
    int w, h;
    unsigned char *rgba = varnDecodeRgba(r->path, r->alpha_path, r->fn, &w, &h, out->error, sizeof out->error);
    if (!rgba) return;
    if (r->atlas) {
        if (!varnCheckAtlasPicture(r->path, w, h, out->error, sizeof out->error)) {
            free(rgba);
            return;
        }
        unsigned char *atlas = varnBokehAtlasPixels(rgba, w, h);
        free(rgba);
        out->width = 2 * w;
        out->height = 2 * h;
        out->scale_s = out->scale_t = out->scale_r = 0.5f;
        add_levels(out, atlas, 2 * w, 2 * h, 1);
    } else {
        int W, H;
        unsigned char *padded = varnPadPicture(rgba, w, h, out->flags, &W, &H);
        out->width = W;
        out->height = H;
        // Shrinks the scale by the padded share: with W twice w and sx 1 the result is 0.5.
        out->scale_s = static_cast<float>(w) / W * r->sx;
        out->scale_t = static_cast<float>(h) / H * r->sy;
        out->scale_r = r->sz;
        add_levels(out, padded, W, H, 0);
    }
    out->ok = 1;
}

// Resets levels and the pointers, so a second call does nothing.
void varnFreePrepared(PreparedPicture *p) {
    for (int i = 0; i < p->levels; i++) {
        free(p->pixels[i]);
        p->pixels[i] = nullptr;
    }
    p->levels = 0;
}

Texture *varnTextureFromPrepared(PreparedPicture *p) {
    if (!p->ok) varnFatal(p->error);
    Texture *tex = varnNewTexture(p->width, p->height, p->scale_s, p->scale_t, p->scale_r, p->flags);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (int level = 0; level < p->levels; level++)
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, p->level_w[level], p->level_h[level], 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, p->pixels[level]);
    // glTexImage2D has read the client memory by the time it returns, so the pixels can go at
    // once.
    varnFreePrepared(p);
    varnLoadingStep();
    return tex;
}
