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
//
// The render-target rule (varnRenderTargetSize) sizes the region from the
// frame's size alone, and from whether the driver has non-power-of-two
// textures; the composite stretches the region onto the letterbox
// (platform/letterbox.h), so its size sets how sharp the scenes are:
// - Powers of two (a driver before GL 2.0 without
//   GL_ARB_texture_non_power_of_two, and the three classic modes always):
//   per axis the smallest power of two stretched
//   onto the letterbox by at most 1.25, where it fits in the frame, else the
//   largest power of two that fits. For 640x480, 800x600 and 1024x768 that
//   is per axis the largest power of two not above the frame: 512x256,
//   512x512 and 1024x512, the regions the show was made with, kept exactly
//   although they break the bound (640x480 stretches its region 1.25 x 1.41
//   onto 640x360, 800x600 1.56 x 0.88).
// - Every other size, where the driver has non-power-of-two textures: per
//   axis the smallest region stretched by at most 1.25 (four fifths of the
//   letterbox's side, rounded up to a multiple of 8 so that the first levels
//   of a chain halve exactly): 1024x576 at 1280x720, 1536x864 at 1920x1080.
//   Every pixel of the region costs the software renderer, so no larger.
// The region always fits in the frame, and its textures are the region's size.
#pragma once

#include "platform/gl_api.h"
#include "gfx/texture.h"

enum { TEXTURE_CHAIN_MAX = 16 };

struct TextureChain {
    int count;
    Texture levels[TEXTURE_CHAIN_MAX];  // level i is rt_tex size >> i
};

// The render-target region of a frame: rt_width x rt_height.
struct RenderTargetSize {
    int width, height;
};

// The rule above for a width x height frame; npot: the driver has
// non-power-of-two textures.
RenderTargetSize varnRenderTargetSize(int width, int height, int npot);
// 1 for the three classic modes, whose regions are powers of two whatever the driver.
int varnClassicMode(int width, int height);
// Sets rt_width, rt_height, rt_tex_width and rt_tex_height by the rule for
// screen_width x screen_height and the driver of the current context.
void varnChooseRenderTarget();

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

// A texture for a copy of a whole finished picture of width x height (the
// letterbox), TEX_CLAMP | TEX_NO_MIPMAP, its contents undefined until a
// capture: the picture's size where the driver has non-power-of-two
// textures, else the next powers of two, with the scale making texture
// coordinates 0..1 cover the picture. No loading step.
Texture *varnCreateFrameTexture(int width, int height);
// Binds tex and copies the framebuffer's rectangle (x, y)-(x + w, y + h) into
// its level 0 at (0, 0).
void varnCaptureRect(const Texture *tex, int x, int y, int w, int h);
