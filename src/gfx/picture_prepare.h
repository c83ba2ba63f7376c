// Pictures prepared away from the GL thread: decoding, alpha, padding,
// inversion and every mipmap level are computed on any thread (no GL, no
// temporary arena, no loading step, no fatal error); the GL thread then only
// creates the texture, uploads the levels and takes the loading step.
//
// A prepared picture gives exactly the texture the plain creators give:
// varnTextureFromJpeg for files (mipmaps equal to gluBuild2DMipmaps's box
// filter) and varnTextureBokehAtlas for depth-of-field atlases (the engine's
// gamma-2 mipmaps). A failure is kept as the message the plain creator would
// end the program with, and reported when the texture is made.
#pragma once

#include "gfx/texture.h"

enum { PREPARED_MAX_LEVELS = 17 };  // 65536 down to 1

// What to make: the arguments of the plain creator.
struct PictureRequest {
    const char *path;
    const char *alpha_path;  // or null
    VarnAlphaFn fn;          // or null
    float sx, sy, sz;        // texture-matrix scale (files; atlases use 0.5)
    int flags;
    int atlas;               // 1: depth-of-field atlas
};

struct PreparedPicture {
    int ok;               // 0: `error` holds the fatal message
    char error[2048];
    int width, height;    // level 0
    float scale_s, scale_t, scale_r;
    int flags;            // the creation flags kept
    int levels;           // levels to upload (1 with TEX_NO_MIPMAP)
    int level_w[PREPARED_MAX_LEVELS], level_h[PREPARED_MAX_LEVELS];
    unsigned char *pixels[PREPARED_MAX_LEVELS];  // malloc'ed RGBA of each level
};

// Any thread.
void varnPreparePicture(const PictureRequest *request, PreparedPicture *out);
// GL thread: ends the program with the picture's message when it failed;
// otherwise creates, uploads, frees the pixels, takes one loading step and
// returns the texture (left bound).
Texture *varnTextureFromPrepared(PreparedPicture *picture);
// Frees the pixels of a picture that is not going to be made.
void varnFreePrepared(PreparedPicture *picture);

// The mipmap chain gluBuild2DMipmaps builds for a power-of-two RGBA picture:
// each level the 2 x 2 box average of the one before, rounded to nearest
// ((a + b + c + d + 2) / 4), and the plain pair average once a side is 1.
// Levels 1, 2, ... go to level_done as in varnMipmapChain; rgba is
// overwritten.
void varnBoxMipmapChain(int w, int h, unsigned char *rgba, VarnMipmapLevelFn level_done, void *ctx);
