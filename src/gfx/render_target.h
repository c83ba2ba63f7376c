// Render textures: the textures that receive copies of the back buffer.
//
// Render textures are rt_tex_width x rt_tex_height with scales
// rt_width / rt_tex_width and rt_height / rt_tex_height, so texture
// coordinates 0..1 cover exactly the captured region. A TextureChain halves
// both sizes from level to level (integer division) while width + height >= 6:
// 8 levels for 512x256 and 512x512, 9 for 1024x512. Nothing here is ever
// freed; captures overwrite level 0 in place and no mipmaps are built.
//
// Captures read the current read buffer from the window's lower-left corner,
// whatever the viewport: draw what is to be captured with RF_RT_VIEWPORT.
#pragma once

#include "platform/gl_api.h"
#include "gfx/texture.h"

enum { TEXTURE_CHAIN_MAX = 16 };

struct TextureChain {
    int count;
    Texture levels[TEXTURE_CHAIN_MAX];  // level i is rt_tex size >> i
};

// GL_RGBA8 when the framebuffer's red + green + blue bits reach 32, else GL_RGB8.
GLenum varnColorFormat();
// One render texture (TEX_CLAMP | TEX_NO_MIPMAP), zero-filled; one loading step.
Texture *varnCreateRenderTexture();
// The halving chain, every level TEX_NO_MIPMAP and zero-filled; no loading step.
TextureChain *varnCreateRenderChain();
// Binds tex and copies (0, 0)-(tex->width, tex->height) of the framebuffer into level 0.
void varnCaptureFrame(const Texture *tex);
// The same for the rectangle (0, 0)-(w, h).
void varnCaptureRegion(const Texture *tex, int w, int h);
