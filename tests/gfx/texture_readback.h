// Reading textures back from GL for the texture tests, on the offscreen context.
#pragma once

#include <vector>

#include "platform/gl_api.h"
#include "platform/display.h"
#include "gfx/texture.h"
#include "support/gl_context.h"

// Opens the offscreen context once; loading frames are off unless a test
// switches them on.
inline void texture_test_context() {
    varnTestOpenContext(640, 480);
    loading_done = 1;
}

struct LevelSize {
    int w, h;
};

// Size of a mipmap level of the texture; 0 x 0 for a level never uploaded.
inline LevelSize texture_level_size(const Texture *tex, int level) {
    glBindTexture(GL_TEXTURE_2D, tex->id);
    LevelSize s{0, 0};
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &s.w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &s.h);
    return s;
}

// RGBA bytes of a level, rows in upload order (row 0 = t = 0).
inline std::vector<unsigned char> texture_level_pixels(const Texture *tex, int level) {
    const LevelSize s = texture_level_size(tex, level);
    std::vector<unsigned char> pixels(static_cast<size_t>(s.w) * s.h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Number of levels uploaded, counting from 0 until the first missing one.
inline int texture_level_count(const Texture *tex) {
    int n = 0;
    while (n < 20 && texture_level_size(tex, n).w > 0) n++;
    return n;
}
