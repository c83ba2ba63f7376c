// Texture creation from JPEG pictures: alpha sources, padding, inversion, upload.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/fatal.h"
#include "platform/gl_api.h"
#include "core/vecmath.h"
#include "gfx/loading_screen.h"
#include "gfx/texture.h"

// Turns JPEG pictures into OpenGL textures: colour and alpha are decoded into one RGBA buffer,
// padded to powers of two, given a Texture record and uploaded. The pixel buffer changes owner at
// each stage: the padding step frees the buffer it is given, and varnFinishTexture frees the one
// it uploads. Uploads go to whatever 2D texture is bound, so nothing may bind another one between
// varnInitTexture and varnFinishTexture. This decoding stage makes no GL call and reports failure
// through its error buffer, leaving width and height unwritten; varnLoadRgba is the variant that
// ends the program.
unsigned char *varnDecodeRgba(const char *path, const char *alpha_path, VarnAlphaFn fn, int *width,
                              int *height, char *error, size_t error_size) {
    unsigned char *alpha = nullptr;
    int aw = 0, ah = 0;
    if (alpha_path && !(alpha = varnDecodeJpeg(alpha_path, &aw, &ah, error, error_size))) return nullptr;
    int w, h;
    unsigned char *rgb = varnDecodeJpeg(path, &w, &h, error, error_size);
    if (!rgb) {
        free(alpha);
        return nullptr;
    }
    // The merge below reads both pictures with one index, so a smaller alpha picture would be read
    // past its end and one of another shape would be sheared.
    if (alpha && (aw != w || ah != h)) {
        varnOwnMessagef(error, error_size, "alpha picture %s is %dx%d but its picture %s is %dx%d", alpha_path,
                        aw, ah, path, w, h);
        free(alpha);
        free(rgb);
        return nullptr;
    }

    const size_t count = static_cast<size_t>(w) * h;
    unsigned char *rgba = static_cast<unsigned char *>(malloc(count * 4));
    if (!rgba) {
        varnOwnMessagef(error, error_size, "%s: not enough memory for a %dx%d picture", path, w, h);
        free(alpha);
        free(rgb);
        return nullptr;
    }
    for (size_t i = 0; i < count; i++) {
        const unsigned char *p = rgb + i * 3;
        unsigned char *q = rgba + i * 4;
        q[0] = p[0];
        q[1] = p[1];
        q[2] = p[2];
        // The decoder gives three bytes per pixel for the alpha picture too, hence i * 3 for its
        // red byte. An alpha picture takes precedence over fn, and with neither the pixel gets
        // alpha 0, which the RF_ALPHA alpha test rejects.
        q[3] = alpha ? alpha[i * 3] : fn ? fn(p[0], p[1], p[2]) : 0;
    }
    free(rgb);
    free(alpha);
    *width = w;
    *height = h;
    return rgba;
}

unsigned char *varnLoadRgba(const char *path, const char *alpha_path, VarnAlphaFn fn, int *width,
                            int *height) {
    char error[2048];
    unsigned char *rgba = varnDecodeRgba(path, alpha_path, fn, width, height, error, sizeof error);
    if (!rgba) varnFatal(error);
    return rgba;
}

void varnInitTexture(Texture *tex, int width, int height, float scale_s, float scale_t, float scale_r,
                     int flags) {
    glGenTextures(1, &tex->id);
    tex->scale_s = scale_s;
    tex->scale_t = scale_t;
    tex->scale_r = scale_r;
    tex->width = width;
    tex->height = height;
    tex->flags = flags;
    glBindTexture(GL_TEXTURE_2D, tex->id);
}

Texture *varnNewTexture(int width, int height, float scale_s, float scale_t, float scale_r,
                        int flags) {
    // The memory is not cleared, which works because varnInitTexture assigns each field; a field
    // added to Texture must be set there as well.
    Texture *tex = static_cast<Texture *>(malloc(sizeof(Texture)));
    varnInitTexture(tex, width, height, scale_s, scale_t, scale_r, flags);
    return tex;
}

void varnUploadPixels(int w, int h, unsigned char *rgba, int flags) {
    if (flags & TEX_NO_MIPMAP) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    } else {
        varnUploadMipmaps(w, h, rgba);
    }
}

Texture *varnFinishTexture(Texture *tex, unsigned char *rgba, TextureMipmaps mipmaps) {
    // With TEX_NO_MIPMAP the mipmap choice has no effect: both kinds fall through to
    // varnUploadPixels, which then sends level 0 alone.
    if (mipmaps == MIPMAPS_GLU && !(tex->flags & TEX_NO_MIPMAP)) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, tex->width, tex->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    } else {
        varnUploadPixels(tex->width, tex->height, rgba, tex->flags);
    }
    free(rgba);
    varnLoadingStep();
    return tex;
}

// Power-of-two size of a padded picture side. varnNextPow2 gives 0 for a
// one-pixel side, which would leave no room for the picture at all.
static int padded_side(int n) { return n <= 1 ? 1 : varnNextPow2(n); }

unsigned char *varnPadPicture(unsigned char *rgba, int w, int h, int kept, int *padded_w, int *padded_h) {
    const int W = padded_side(w), H = padded_side(h);
    const size_t row = static_cast<size_t>(W) * 4;
    unsigned char *padded = static_cast<unsigned char *>(malloc(row * H));
    memset(padded, 255, row * H);  // opaque white outside the picture
    for (int y = 0; y < h; y++) {
        unsigned char *dst = padded + y * row;
        const unsigned char *src = rgba + static_cast<size_t>(y) * w * 4;
        // Only the picture is inverted, so the padding stays white. Alpha is inverted along with
        // the colours: a picture loaded without an alpha source has alpha 0 and comes out with
        // 255.
        if (kept & TEX_INVERT) {
            for (int i = 0; i < w * 4; i++) dst[i] = static_cast<unsigned char>(255 - src[i]);
        } else {
            memcpy(dst, src, static_cast<size_t>(w) * 4);
        }
    }
    free(rgba);
    *padded_w = W;
    *padded_h = H;
    return padded;
}

Texture *varnTextureFromJpeg(const char *path, const char *alpha_path, VarnAlphaFn fn, float sx,
                             float sy, float sz, int flags) {
    // Bind-time bits such as TEX_CLAMP are dropped here, since binders OR the stored flags into
    // every bind and the texture could never be used without them again.
    const int kept = flags & TEX_CREATION_MASK;
    int w, h, W, H;
    unsigned char *rgba = varnLoadRgba(path, alpha_path, fn, &w, &h);
    unsigned char *padded = varnPadPicture(rgba, w, h, kept, &W, &H);

    // The scales shrink coordinates 0..1 to the part the picture fills: 640x480 is padded to
    // 1024x512, giving 0.625 and 0.9375 before sx and sy. The cast comes before the division
    // because w / W in integers would be 0 for any padded side.
    Texture *tex =
        varnNewTexture(W, H, static_cast<float>(w) / W * sx, static_cast<float>(h) / H * sy, sz, kept);
    return varnFinishTexture(tex, padded, MIPMAPS_GLU);
}
