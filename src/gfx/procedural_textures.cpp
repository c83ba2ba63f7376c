// Generated textures: film grain, solid colour, and re-uploading changed pixels.
#include <cstdlib>

#include "platform/gl_api.h"
#include "core/random.h"
#include "gfx/binding.h"
#include "gfx/texture.h"

// Alpha of every grain texel: the grain layer is drawn over the whole
// picture and must stay faint.
enum { GRAIN_ALPHA = 12 };

// The common last step of both generators: only the creation bits of flags reach the new texture,
// and its mipmaps are requested as MIPMAPS_ENGINE.
static Texture *make_texture(int w, int h, unsigned char *rgba, float sx, float sy, float sz,
                             int flags) {
    Texture *tex = varnNewTexture(w, h, sx, sy, sz, flags & TEX_CREATION_MASK);
    return varnFinishTexture(tex, rgba, MIPMAPS_ENGINE);
}

// Draws one random number per texel in row order, so a 4 x 4 texture takes 16 from varnRandom. The
// three colour channels share it, which keeps the grain grey.
Texture *varnGrainTexture(int w, int h, int flags) {
    const size_t count = static_cast<size_t>(w) * h;
    unsigned char *rgba = static_cast<unsigned char *>(malloc(count * 4));
    for (size_t i = 0; i < count; i++) {
        const unsigned char grey = static_cast<unsigned char>(varnRandom() & 255);
        rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = grey;
        rgba[i * 4 + 3] = GRAIN_ALPHA;
    }
    return make_texture(w, h, rgba, 1, 1, 1, flags);
}

// Components are meant to be 0 to 255; the casts keep only the low eight bits, so 256 becomes 0
// instead of being clamped.
Texture *varnSolidTexture(int w, int h, int r, int g, int b, int a, float sx, float sy, float sz,
                          int flags) {
    const size_t count = static_cast<size_t>(w) * h;
    unsigned char *rgba = static_cast<unsigned char *>(malloc(count * 4));
    for (size_t i = 0; i < count; i++) {
        rgba[i * 4 + 0] = static_cast<unsigned char>(r);
        rgba[i * 4 + 1] = static_cast<unsigned char>(g);
        rgba[i * 4 + 2] = static_cast<unsigned char>(b);
        rgba[i * 4 + 3] = static_cast<unsigned char>(a);
    }
    return make_texture(w, h, rgba, sx, sy, sz, flags);
}

// Size and flags come from tex, so rgba must match the dimensions stored there.
void varnUpdateTexture(Texture *tex, unsigned char *rgba) {
    varnBindTexture(tex, 0);
    varnUploadPixels(tex->width, tex->height, rgba, tex->flags);
}
