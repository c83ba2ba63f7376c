// The show's assets: every texture, mesh, render target and point set the
// timeline and the scenes read by name.
//
// load_assets builds them all once, in a fixed order, while the loading
// screen shows its progress; afterwards none of them changes (apart from
// tex_pair_a / tex_pair_b, which the card-zoom scene rewrites every frame
// before use). Nothing is ever freed. A missing or unreadable data file ends
// the program with "<path> not found".
#pragma once

#include "geom/builtin_models.h"

struct Texture;
struct TextureChain;
struct Mesh;

// --- pictures (data/*.jpg) -------------------------------------------------
extern Texture *tex_loaderscreen;
extern Texture *tex_cred_rowan, *tex_cred_alder, *tex_cred_birch, *tex_cred_hazel;
extern Texture *tex_spiral, *tex_spiral2;
extern Texture *tex_face, *tex_cface;  // depth-of-field sprite atlases
extern Texture *tex_balls1, *tex_balls2, *tex_balls3, *tex_balls4;
extern Texture *tex_light;
extern Texture *tex_ttest1, *tex_ttest2, *tex_ttest3;
extern Texture *tex_lightballs, *tex_vinot;
extern Texture *tex_cylmap1, *tex_cylmap2, *tex_cylmap3, *tex_hilite;
extern Texture *tex_endscreen;
extern Texture *tex_alien_c64, *tex_alien_pc, *tex_alien_amiga;
extern Texture *tex_alien[3];  // c64, pc, amiga: second references to the three above
extern Texture *tex_bg_gfx;
extern Texture *tex_l001_alpha, *tex_raveon, *tex_bbex, *tex_stars, *tex_vinyl, *tex_a8tf;
// The picture pairs: nearest-filtered, and the same picture colour-inverted.
extern Texture *tex_tf32, *tex_tf32_inv, *tex_mk64, *tex_mk64_inv, *tex_pr64, *tex_pr64_inv;
extern Texture *tex_ti64, *tex_ti64_inv, *tex_fo64, *tex_fo64_inv, *tex_tf64, *tex_tf64_inv;
extern Texture *tex_2005_64, *tex_2005_64_inv, *tex_br64, *tex_br64_inv;
extern Texture *tex_plur64, *tex_plur64_inv, *tex_raveon64, *tex_raveon64_inv;
extern Texture *tex_photo[48];
extern Texture *tex_f[6], *tex_ff[8];
extern Texture *tex_ani0[2], *tex_ani1[4], *tex_ani2[2];
// The two cards the card-zoom scene shows; it rewrites them every frame.
extern Texture *tex_pair_a, *tex_pair_b;

// --- generated textures and render targets ---------------------------------
extern Texture *tex_grain;       // 256 x 256 film grain, repeating
extern TextureChain *rt_chain;   // the glow chain
extern Texture *rt_frame;        // the captured frame

// --- meshes ------------------------------------------------------------------
// mesh_logo and mesh_chrome_1 ... mesh_chrome_11 are the built-in models'
// globals (geom/builtin_models.h); the loader builds them.
extern Mesh *mesh_quad;  // one 1 x 1 cell, centred, in the x-z plane
extern Mesh *mesh_cube;  // half-size 1
extern Mesh *mesh_tube;  // 24 segments, 8 rings

// --- the grown point cloud ---------------------------------------------------
// Growth starts from random_seed = CLOUD_SEED with CLOUD_SEED_SKIP bytes drawn
// and discarded, so the cloud is the same on every run.
enum { CLOUD_CAPACITY = 16384, CLOUD_SEED = 1776291, CLOUD_SEED_SKIP = 2048 };
extern float (*cloud_points)[3];  // CLOUD_CAPACITY points, cloud_count used
extern int cloud_count;
extern float *cloud_light;        // light factor of each cloud point

// --- the picture table ---------------------------------------------------------
enum PictureKind {
    PICTURE_PLAIN,  // varnTextureFromJpeg with the row's scale
    PICTURE_ATLAS,  // varnTextureBokehAtlas (no scale)
};

// One picture of the loader: its file(s), how it is made and where it goes.
struct AssetPicture {
    const char *path;
    const char *alpha_path;  // the alpha picture, or null
    PictureKind kind;
    float sx, sy, sz;        // texture-matrix scale (plain pictures)
    int flags;
    Texture **global;
    Texture **alias;         // a second reference (tex_alien[i]), or null
};

// The loading-screen picture, made first, and the 123 pictures after the
// models, in loading order.
enum { ASSET_PICTURE_COUNT = 123 };
extern const AssetPicture asset_loaderscreen;
extern const AssetPicture asset_pictures[ASSET_PICTURE_COUNT];

// One row's texture made by the plain creation routine (varnTextureFromJpeg
// or varnTextureBokehAtlas), not stored anywhere. The loader itself decodes
// and builds mipmaps on a worker thread and makes the same textures.
Texture *asset_create_picture(const AssetPicture *row);

// Loads everything above, in a fixed order, drawing a loading-screen frame
// per texture, per mesh and after the long computations. Ends the program
// with "<path> not found" (or the reader's message) on a bad data file,
// before any later step runs. Needs the GL context; call it once.
void load_assets();
