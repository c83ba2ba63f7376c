// Render textures and halving chains, and the copies of the back buffer into them.
#include "gfx/render_target.h"

#include <cstdlib>

#include "platform/capabilities.h"
#include "platform/display.h"
#include "platform/letterbox.h"
#include "gfx/binding.h"
#include "gfx/loading_screen.h"

int varnClassicMode(int width, int height) {
    return (width == 640 && height == 480) || (width == 800 && height == 600) || (width == 1024 && height == 768);
}

// The most a side of the region is stretched onto the letterbox: 5/4.
enum { STRETCH_NUM = 5, STRETCH_DEN = 4 };

// The smallest side stretched onto `side` by at most 5/4: ceil(side * 4 / 5).
static int least_side(int side) { return (side * STRETCH_DEN + STRETCH_NUM - 1) / STRETCH_NUM; }

// The largest power of two not above n, and the smallest not below it (n >= 1).
static int pow2_floor(int n) {
    int p = 1;
    while (p <= n / 2) p *= 2;
    return p;
}
static int pow2_ceil(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

// One axis with powers of two: the smallest that keeps the bound where it
// fits in the frame's side, else the largest that fits.
static int pow2_side(int letterbox_side, int frame_side) {
    int p = pow2_ceil(least_side(letterbox_side));
    return p <= frame_side ? p : pow2_floor(frame_side);
}

// One axis without the power-of-two limit: the least side, up to a multiple of 8.
static int npot_side(int letterbox_side, int frame_side) {
    int n = (least_side(letterbox_side) + 7) / 8 * 8;
    if (n > frame_side) n = frame_side;
    return n > 0 ? n : 1;
}

RenderTargetSize varnRenderTargetSize(int width, int height, int npot) {
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    ViewRect box = varnLetterboxRect(width, height);
    RenderTargetSize r;
    if (npot && !varnClassicMode(width, height)) {
        r.width = npot_side(box.width, width);
        r.height = npot_side(box.height, height);
    } else {
        r.width = pow2_side(box.width, width);
        r.height = pow2_side(box.height, height);
    }
    return r;
}

void varnChooseRenderTarget() {
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    const char *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    RenderTargetSize r = varnRenderTargetSize(screen_width, screen_height, varnHasNpotTextures(version, extensions));
    rt_width = r.width;
    rt_height = r.height;
    // Either way the textures are the region's size.
    rt_tex_width = r.width;
    rt_tex_height = r.height;
}

GLenum varnColorFormat() {
    GLint r = 0, g = 0, b = 0;
    glGetIntegerv(GL_RED_BITS, &r);
    glGetIntegerv(GL_GREEN_BITS, &g);
    glGetIntegerv(GL_BLUE_BITS, &b);
    // Alpha bits do not count: an ordinary 8-8-8-8 framebuffer gives RGB8.
    return r + g + b >= 32 ? GL_RGBA8 : GL_RGB8;
}

// Fills in a w x h render texture and uploads zeros as its only level.
static void make_render_texture(Texture *tex, int w, int h, int flags, GLenum format,
                                const unsigned char *zeros) {
    // Texture coordinates 0..1 cover exactly the captured rt_width x rt_height.
    varnInitTexture(tex, w, h, (float)rt_width / rt_tex_width, (float)rt_height / rt_tex_height, 1, flags);
    glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros);
}

Texture *varnCreateRenderTexture() {
    GLenum format = varnColorFormat();
    unsigned char *zeros = (unsigned char *)calloc((size_t)rt_tex_width * rt_tex_height, 4);
    Texture *tex = (Texture *)calloc(1, sizeof(Texture));
    make_render_texture(tex, rt_tex_width, rt_tex_height, TEX_CLAMP | TEX_NO_MIPMAP, format, zeros);
    varnLoadingStep();
    free(zeros);
    return tex;
}

TextureChain *varnCreateRenderChain() {
    TextureChain *chain = (TextureChain *)calloc(1, sizeof(TextureChain));
    int w = rt_tex_width, h = rt_tex_height;
    GLenum format = varnColorFormat();
    unsigned char *zeros = (unsigned char *)calloc((size_t)w * h, 4);
    // Down to 4x2 (or 4x4): a 2x2 level would be too small to carry a glow.
    while (w + h >= 6 && chain->count < TEXTURE_CHAIN_MAX) {
        make_render_texture(&chain->levels[chain->count], w, h, TEX_NO_MIPMAP, format, zeros);
        w /= 2;
        h /= 2;
        chain->count++;
    }
    free(zeros);
    return chain;
}

void varnCaptureFrame(const Texture *tex) { varnCaptureRegion(tex, tex->width, tex->height); }

void varnCaptureRegion(const Texture *tex, int w, int h) {
    varnBindTexture(tex, 0);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
}

Texture *varnCreateFrameTexture(int width, int height) {
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    const char *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    int npot = varnHasNpotTextures(version, extensions);
    int w = npot ? width : pow2_ceil(width), h = npot ? height : pow2_ceil(height);
    Texture *tex = (Texture *)calloc(1, sizeof(Texture));
    varnInitTexture(tex, w, h, (float)width / w, (float)height / h, 1, TEX_CLAMP | TEX_NO_MIPMAP);
    glTexImage2D(GL_TEXTURE_2D, 0, varnColorFormat(), w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return tex;
}

void varnCaptureRect(const Texture *tex, int x, int y, int w, int h) {
    varnBindTexture(tex, 0);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, w, h);
}
