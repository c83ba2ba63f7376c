// Textures: JPEG pictures and generated pixels turned into OpenGL textures.
//
// Owns the `Texture` record, the TEX_* flag bits, the JPEG reader, the
// texture creators (files, depth-of-field atlas, grain, solid colour), the
// engine's gamma-2 mipmap builder and the blur-atlas rectangle table.
//
// Where it is:
//   jpeg.cpp                 varnLoadJpeg
//   texture_create.cpp       varnLoadRgba, the record (varnInitTexture,
//                            varnNewTexture), uploads (varnUploadPixels,
//                            varnFinishTexture), varnTextureFromJpeg
//   bokeh_atlas.cpp          blur_atlas_rects, varnBokehBlur, varnTextureBokehAtlas
//   mipmaps.cpp              varnUploadMipmaps, varnHalveImage
//   procedural_textures.cpp  varnGrainTexture, varnSolidTexture, varnUpdateTexture
//
// Invariants callers rely on:
// - A Texture is allocated once with the C allocator and never freed; its GL
//   texture is never deleted.
// - `flags` of a created texture holds only TEX_CREATION_MASK bits; binders
//   OR it with the caller's flags on every bind.
// - scale_s/scale_t/scale_r make texture coordinates 0..1 cover the picture
//   inside its power-of-two padding, times the caller's own scale.
// - Every creator ends with varnFinishTexture, so with one varnLoadingStep()
//   (a loading-screen frame drawn and presented); the created texture is left
//   bound to the 2D target of the active unit.
// - Every failure (missing file or a directory in its place, corrupt or
//   damaged picture, a side over 16384 pixels, mismatched alpha picture, no
//   memory for the pixels) ends the program through varnFatal with a text
//   naming the file.
#pragma once

#include <cstddef>

#include "core/flags.h"

struct Texture {
    unsigned int id;   // GL texture name
    float scale_s, scale_t, scale_r;  // texture-matrix scale
    int width, height;  // size of the uploaded level 0
    int flags;          // creation flags kept for every later bind
};

// Texture flags share one 32-bit word with the render flags RF_* (disjoint bits).
enum {
    TEX_NEAREST = 0x1,           // bind: nearest filtering
    TEX_CLAMP = 0x2,             // bind: edge clamping instead of repeat
    TEX_SPHERE_MAP = 0x4,        // bind: sphere-map coordinate generation
    TEX_EYE_LINEAR = 0x8,        // bind: eye-linear generation
    TEX_GEN_YZ = 0x10,           // bind: object-linear s = y, t = z
    TEX_NO_MIPMAP = 0x20,        // creation: level 0 only; bind: no mipmap filtering
    TEX_GEN_XZ = 0x80000,        // bind: object-linear s = x, t = z
    TEX_GEN_XY = 0x100000,       // bind: object-linear s = x, t = y
    TEX_GEN_DIAG = 0x400000,     // bind: object-linear s = y + z, t = x + z
    TEX_TRILINEAR = 0x4000000,   // bind: linear-mipmap-linear minification
    TEX_REFLECT = 0x8000000,     // bind: reflection mapping (kept at creation)
    TEX_INVERT = 0x10000000,     // creation: every byte becomes 255 - value
};

// Every texture flag.
constexpr int texture_flag_bits[] = {TEX_NEAREST,  TEX_CLAMP,     TEX_SPHERE_MAP, TEX_EYE_LINEAR,
                                     TEX_GEN_YZ,   TEX_NO_MIPMAP, TEX_GEN_XZ,     TEX_GEN_XY,
                                     TEX_GEN_DIAG, TEX_TRILINEAR, TEX_REFLECT,    TEX_INVERT};
enum { TEX_ALL_FLAGS = varnFlagUnion(texture_flag_bits) };
static_assert(varnFlagsDisjoint(texture_flag_bits), "two texture flags share a bit");

// The only bits a creator keeps in Texture::flags.
enum { TEX_CREATION_MASK = TEX_NO_MIPMAP | TEX_REFLECT | TEX_INVERT };
static_assert(TEX_CREATION_MASK == 0x18000020, "the creation mask of the texture loaders");

// Alpha from a pixel's colour, for pictures without an alpha picture.
typedef unsigned char (*VarnAlphaFn)(unsigned char r, unsigned char g, unsigned char b);

// The ten blur levels of the depth-of-field atlas: four corners each,
// (s0,t0) (s1,t0) (s1,t1) (s0,t1), in atlas texture coordinates.
// Levels 0-2 are full size, 3-5 half size, 6-9 quarter size.
extern const float blur_atlas_rects[10][8];

// Decodes a JPEG file into a malloc'ed buffer of width*height*3 RGB bytes,
// rows top to bottom. Grayscale files come out as RGB too. Fatal on a missing,
// undecodable or damaged file and on a side over 16384 pixels. The caller
// frees the buffer.
unsigned char *varnLoadJpeg(const char *path, int *width, int *height);
// The same without ending the program, for any thread: null on failure with
// the message varnLoadJpeg would end with ("<path> not found" when there is
// no file, or a directory, at the path) in `error`.
unsigned char *varnDecodeJpeg(const char *path, int *width, int *height, char *error, size_t error_size);

// A colour picture and its alpha as a malloc'ed w*h*4 RGBA buffer: alpha from
// alpha_path's red bytes, else fn(r, g, b), else 0. The alpha picture is read
// first; one of another size than the colour picture is fatal.
unsigned char *varnLoadRgba(const char *path, const char *alpha_path, VarnAlphaFn fn, int *width,
                            int *height);
// The same without ending the program, for any thread: null on failure with
// the message in `error`.
unsigned char *varnDecodeRgba(const char *path, const char *alpha_path, VarnAlphaFn fn, int *width,
                              int *height, char *error, size_t error_size);
// A w x h RGBA picture in a new W x H buffer (the next powers of two; 1 for a
// side of 1), padded with opaque white, every byte inverted with TEX_INVERT
// in `kept`. Both buffers are malloc'ed; the picture is freed.
unsigned char *varnPadPicture(unsigned char *rgba, int w, int h, int kept, int *padded_w, int *padded_h);

// Where a created texture's mip levels come from (it has none with TEX_NO_MIPMAP).
enum TextureMipmaps {
    MIPMAPS_GLU,     // gluBuild2DMipmaps: the pictures read from files
    MIPMAPS_ENGINE,  // varnUploadMipmaps (gamma 2): generated textures and the atlas
};

// Fills in the record and gives it a fresh GL texture, left bound to the 2D target.
void varnInitTexture(Texture *tex, int width, int height, float scale_s, float scale_t, float scale_r,
                     int flags);
// A new record (C allocator) made by varnInitTexture.
Texture *varnNewTexture(int width, int height, float scale_s, float scale_t, float scale_r,
                        int flags);

// Uploads into the bound 2D texture: level 0 only (RGBA8) with TEX_NO_MIPMAP,
// else through varnUploadMipmaps (which overwrites rgba).
void varnUploadPixels(int w, int h, unsigned char *rgba, int flags);

// The end of every texture creator: uploads tex->width x tex->height RGBA
// bytes into tex, which is bound (level 0 only when tex->flags has
// TEX_NO_MIPMAP, else with the mipmaps `mipmaps` names), frees rgba (C
// allocator), takes one varnLoadingStep() and returns tex.
Texture *varnFinishTexture(Texture *tex, unsigned char *rgba, TextureMipmaps mipmaps);

// The general picture loader: padding to powers of two in opaque white;
// alpha from alpha_path's red bytes, else fn(r, g, b), else 0; TEX_INVERT;
// GLU mipmaps unless TEX_NO_MIPMAP. alpha_path and fn may be null.
Texture *varnTextureFromJpeg(const char *path, const char *alpha_path, VarnAlphaFn fn, float sx,
                             float sy, float sz, int flags);

// The depth-of-field sprite atlas of a square power-of-two picture (side 4 to
// 8192, so the atlas fits the largest texture): ten
// progressively blurred copies placed by blur_atlas_rects in a texture twice
// the picture's size; scales 0.5.
Texture *varnTextureBokehAtlas(const char *path, const char *alpha_path, VarnAlphaFn fn, int flags);

// Uploads level 0 and the gamma-2 mipmap chain of a w x h RGBA picture (w, h
// powers of two) into the bound 2D texture. Overwrites rgba. Scratch buffers
// come from the temporary arena: w*h + (w+16)*(h+16) floats.
void varnUploadMipmaps(int w, int h, unsigned char *rgba);

// The same gamma-2 chain without GL, for any thread: levels 1, 2, ... are
// built one after the other in place in rgba, each handed to level_done
// (level, its size, its pixels) before the next overwrites it. `scratch`
// holds varnMipmapScratchFloats(w, h) floats.
typedef void (*VarnMipmapLevelFn)(void *ctx, int level, int w, int h, const unsigned char *rgba);
void varnMipmapChain(int w, int h, unsigned char *rgba, float *scratch, VarnMipmapLevelFn level_done,
                     void *ctx);
size_t varnMipmapScratchFloats(int w, int h);

// 2x2 box downsampling in place: the 2w x 2h picture in rgba becomes w x h
// (packed at width w); bytes w*h*4 .. w*h*16 are cleared.
void varnHalveImage(unsigned char *rgba, int w, int h);

// Pentagonal bokeh blur of a w x h RGBA picture, radius amount*w pixels.
// Scratch from the temporary arena.
void varnBokehBlur(const unsigned char *src, unsigned char *dst, float amount, int w, int h);
// The same with the caller's scratch of varnBokehScratchFloats(amount, w, h)
// floats, for any thread.
void varnBokehBlurScratch(const unsigned char *src, unsigned char *dst, float amount, int w, int h,
                          float *scratch);
size_t varnBokehScratchFloats(float amount, int w, int h);

// The depth-of-field atlas pixels (2w x 2h, malloc'ed) of a w x h RGBA
// picture, without GL, for any thread. The picture is used as the working
// copy (halved in place).
unsigned char *varnBokehAtlasPixels(unsigned char *picture, int w, int h);
// 1 when a w x h picture can make an atlas (square, power-of-two side from 4
// to 8192); else 0 with the message naming `path` in `error`.
int varnCheckAtlasPicture(const char *path, int w, int h, char *error, size_t error_size);

// Random grey texture (one varnRandom() per pixel in row order), alpha 12.
Texture *varnGrainTexture(int w, int h, int flags);

// Every pixel (r, g, b, a); texture-matrix scale (sx, sy, sz).
Texture *varnSolidTexture(int w, int h, int r, int g, int b, int a, float sx, float sy, float sz,
                          int flags);

// Re-uploads tex->width x tex->height RGBA bytes (with the mipmap chain unless
// the texture has TEX_NO_MIPMAP); rgba may be overwritten. No loading step.
void varnUpdateTexture(Texture *tex, unsigned char *rgba);
