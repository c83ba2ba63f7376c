// Render textures and halving chains, and the copies of the back buffer into them.
#include "gfx/render_target.h"

#include <cstdlib>

#include "platform/display.h"
#include "gfx/binding.h"
#include "gfx/loading_screen.h"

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
