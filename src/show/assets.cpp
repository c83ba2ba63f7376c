// The asset loader: every picture, mesh, render target and the lit point cloud.
#include "show/assets.h"

#include <cstdlib>

#include "core/random.h"
#include "core/worker.h"
#include "geom/builtin_models.h"
#include "geom/mesh.h"
#include "geom/mesh_generators.h"
#include "geom/occlusion.h"
#include "gfx/loading_screen.h"
#include "gfx/picture_prepare.h"
#include "gfx/render_state.h"
#include "gfx/render_target.h"
#include "gfx/texture.h"
#include "platform/gl_api.h"
#include "show/assets_cloud.h"

Texture *tex_cred_rowan, *tex_cred_alder, *tex_cred_birch, *tex_cred_hazel;
Texture *tex_spiral, *tex_spiral2;
Texture *tex_face, *tex_cface;
Texture *tex_balls1, *tex_balls2, *tex_balls3, *tex_balls4;
Texture *tex_light;
Texture *tex_ttest1, *tex_ttest2, *tex_ttest3;
Texture *tex_lightballs, *tex_vinot;
Texture *tex_cylmap1, *tex_cylmap2, *tex_cylmap3, *tex_hilite;
Texture *tex_endscreen;
Texture *tex_alien_c64, *tex_alien_pc, *tex_alien_amiga;
Texture *tex_alien[3];
Texture *tex_bg_gfx;
Texture *tex_l001_alpha, *tex_raveon, *tex_bbex, *tex_stars, *tex_vinyl, *tex_a8tf;
Texture *tex_tf32, *tex_tf32_inv, *tex_mk64, *tex_mk64_inv, *tex_pr64, *tex_pr64_inv;
Texture *tex_ti64, *tex_ti64_inv, *tex_fo64, *tex_fo64_inv, *tex_tf64, *tex_tf64_inv;
Texture *tex_2005_64, *tex_2005_64_inv, *tex_br64, *tex_br64_inv;
Texture *tex_plur64, *tex_plur64_inv, *tex_raveon64, *tex_raveon64_inv;
Texture *tex_photo[48];
Texture *tex_f[6], *tex_ff[8];
Texture *tex_ani0[2], *tex_ani1[4], *tex_ani2[2];
Texture *tex_pair_a, *tex_pair_b;

Texture *tex_grain;
TextureChain *rt_chain;
Texture *rt_frame;

Mesh *mesh_quad, *mesh_cube, *mesh_tube;

float (*cloud_points)[3];
int cloud_count;
float *cloud_light;

// --- the picture table -------------------------------------------------------

#define ONE 1.0f
#define PLAIN(path, flags, global) {path, nullptr, PICTURE_PLAIN, ONE, ONE, ONE, flags, &global, nullptr}
// Pictures with an alpha picture, and a texture-matrix scale of their own.
#define ALPHA(path, alpha, sx, sy, global) {path, alpha, PICTURE_PLAIN, sx, sy, ONE, TEX_NO_MIPMAP, &global, nullptr}
#define ATLAS(path, alpha, global) {path, alpha, PICTURE_ATLAS, ONE, ONE, ONE, 0, &global, nullptr}
#define ALIEN(path, global, i) {path, nullptr, PICTURE_PLAIN, ONE, ONE, ONE, TEX_NO_MIPMAP, &global, &tex_alien[i]}
// Each picture pair: nearest-filtered, then the same file colour-inverted.
#define PAIR(path, global) \
    {path, nullptr, PICTURE_PLAIN, ONE, ONE, ONE, TEX_NEAREST, &global, nullptr}, \
    {path, nullptr, PICTURE_PLAIN, ONE, ONE, ONE, TEX_NEAREST | TEX_INVERT, &global##_inv, nullptr}
#define PHOTO(name, i) PLAIN("data/" name ".jpg", 0, tex_photo[i])

const AssetPicture asset_loaderscreen = {
    "data/loaderscreen.jpg", nullptr, PICTURE_PLAIN, 1, -1, 1, 0, &tex_loaderscreen, nullptr};

const AssetPicture asset_pictures[ASSET_PICTURE_COUNT] = {
    PLAIN("data/cred_rowan.jpg", 0, tex_cred_rowan),
    PLAIN("data/cred_alder.jpg", 0, tex_cred_alder),
    PLAIN("data/cred_birch.jpg", 0, tex_cred_birch),
    PLAIN("data/cred_hazel.jpg", 0, tex_cred_hazel),
    PLAIN("data/spiral.jpg", 0, tex_spiral),
    ATLAS("data/face_c.jpg", "data/face_a.jpg", tex_face),
    ATLAS("data/cface_c.jpg", "data/cface_a.jpg", tex_cface),
    PLAIN("data/palloteksture.jpg", TEX_NO_MIPMAP, tex_balls1),
    PLAIN("data/palloteksture2.jpg", TEX_NO_MIPMAP, tex_balls2),
    PLAIN("data/palloteksture3.jpg", TEX_NO_MIPMAP, tex_balls3),
    PLAIN("data/palloteksture4.jpg", TEX_NO_MIPMAP, tex_balls4),
    PLAIN("data/light.jpg", 0, tex_light),
    PLAIN("data/ttest1.jpg", TEX_NO_MIPMAP, tex_ttest1),
    PLAIN("data/ttest2.jpg", TEX_NO_MIPMAP, tex_ttest2),
    PLAIN("data/ttest3.jpg", TEX_NO_MIPMAP, tex_ttest3),
    PLAIN("data/valotpallot3.jpg", TEX_NO_MIPMAP, tex_lightballs),
    PLAIN("data/vinot.jpg", TEX_NO_MIPMAP, tex_vinot),
    PLAIN("data/cylmap3b.jpg", TEX_NO_MIPMAP, tex_cylmap1),
    PLAIN("data/cylmap3b2.jpg", TEX_NO_MIPMAP, tex_cylmap2),
    PLAIN("data/cylmap3b3.jpg", TEX_NO_MIPMAP, tex_cylmap3),
    PLAIN("data/hilite.jpg", TEX_NO_MIPMAP, tex_hilite),
    PLAIN("data/endscreen.jpg", TEX_NO_MIPMAP, tex_endscreen),
    ALIEN("data/alienc64.jpg", tex_alien_c64, 0),
    ALIEN("data/alienpc.jpg", tex_alien_pc, 1),
    ALIEN("data/alienamiga.jpg", tex_alien_amiga, 2),
    PLAIN("data/bg-gfx.jpg", TEX_NO_MIPMAP, tex_bg_gfx),
    ALPHA("data/l_001.jpg", "data/l_001a.jpg", 1, -1, tex_l001_alpha),
    PLAIN("data/raveon64.jpg", TEX_NO_MIPMAP, tex_raveon),
    ALPHA("data/bbex_c.jpg", "data/bbex_a.jpg", 1, -1, tex_bbex),
    PLAIN("data/stars.jpg", 0, tex_stars),
    ALPHA("data/vinyl_c.jpg", "data/vinyl_a.jpg", 1, -1, tex_vinyl),
    ALPHA("data/a8tf.jpg", "data/a8tf_a.jpg", -1, 1, tex_a8tf),
    PAIR("data/tf32.jpg", tex_tf32),
    PAIR("data/mk64.jpg", tex_mk64),
    PAIR("data/pr64.jpg", tex_pr64),
    PAIR("data/ti64.jpg", tex_ti64),
    PAIR("data/fo64.jpg", tex_fo64),
    PAIR("data/tf64.jpg", tex_tf64),
    PAIR("data/2005_64.jpg", tex_2005_64),
    PAIR("data/br64.jpg", tex_br64),
    PAIR("data/plur64.jpg", tex_plur64),
    PAIR("data/raveon64.jpg", tex_raveon64),
    PLAIN("data/spiral2b.jpg", 0, tex_spiral2),
    PHOTO("j_004", 0), PHOTO("d_027", 1), PHOTO("j_002", 2), PHOTO("j_010", 3),
    PHOTO("j_014", 4), PHOTO("j_011", 5), PHOTO("j_022", 6), PHOTO("j_007", 7),
    PHOTO("j_009", 8), PHOTO("d_025", 9), PHOTO("j_001", 10), PHOTO("j_012", 11),
    PHOTO("j_013", 12), PHOTO("j_008", 13), PHOTO("j_031", 14), PHOTO("j_016", 15),
    PHOTO("j_017", 16), PHOTO("j_018", 17), PHOTO("j_019", 18), PHOTO("j_020", 19),
    PHOTO("j_021", 20), PHOTO("j_006", 21), PHOTO("j_023", 22), PHOTO("d_022", 23),
    PHOTO("d_023", 24), PHOTO("j_026", 25), PHOTO("j_027", 26), PHOTO("j_028", 27),
    PHOTO("j_029", 28), PHOTO("j_030", 29), PHOTO("j_015", 30), PHOTO("j_032", 31),
    PHOTO("j_033", 32), PHOTO("j_034", 33), PHOTO("j_035", 34), PHOTO("j_036", 35),
    PHOTO("d_001", 36), PHOTO("d_005", 37), PHOTO("d_006", 38), PHOTO("d_007", 39),
    PHOTO("d_008", 40), PHOTO("d_015", 41), PHOTO("d_016", 42), PHOTO("d_017", 43),
    PHOTO("d_018", 44), PHOTO("d_019", 45), PHOTO("l_001", 46), PHOTO("l_015", 47),
    PLAIN("data/f_001.jpg", 0, tex_f[0]), PLAIN("data/f_002.jpg", 0, tex_f[1]),
    PLAIN("data/f_003.jpg", 0, tex_f[2]), PLAIN("data/f_004.jpg", 0, tex_f[3]),
    PLAIN("data/f_005.jpg", 0, tex_f[4]), PLAIN("data/f_006.jpg", 0, tex_f[5]),
    PLAIN("data/ff_001.jpg", 0, tex_ff[0]), PLAIN("data/ff_002.jpg", 0, tex_ff[1]),
    PLAIN("data/ff_003.jpg", 0, tex_ff[2]), PLAIN("data/ff_004.jpg", 0, tex_ff[3]),
    PLAIN("data/ff_005.jpg", 0, tex_ff[4]), PLAIN("data/ff_006.jpg", 0, tex_ff[5]),
    PLAIN("data/ff_007.jpg", 0, tex_ff[6]), PLAIN("data/ff_008.jpg", 0, tex_ff[7]),
    PLAIN("data/ani00_01.jpg", 0, tex_ani0[0]), PLAIN("data/ani00_02.jpg", 0, tex_ani0[1]),
    PLAIN("data/ani01_01.jpg", 0, tex_ani1[0]), PLAIN("data/ani01_02.jpg", 0, tex_ani1[1]),
    PLAIN("data/ani01_03.jpg", 0, tex_ani1[2]), PLAIN("data/ani01_04.jpg", 0, tex_ani1[3]),
    PLAIN("data/ani02_01.jpg", 0, tex_ani2[0]), PLAIN("data/ani02_02.jpg", 0, tex_ani2[1]),
};

#undef ONE
#undef PLAIN
#undef ALPHA
#undef ATLAS
#undef ALIEN
#undef PAIR
#undef PHOTO

Texture *asset_create_picture(const AssetPicture *row) {
    return row->kind == PICTURE_ATLAS
               ? varnTextureBokehAtlas(row->path, row->alpha_path, nullptr, row->flags)
               : varnTextureFromJpeg(row->path, row->alpha_path, nullptr, row->sx, row->sy, row->sz, row->flags);
}

// --- pictures prepared ahead on the worker thread ---------------------------------

// The loading picture is job 0, the table's rows jobs 1 ... 123.
enum { PICTURE_JOBS = 1 + ASSET_PICTURE_COUNT };
// How many prepared pictures may wait for the main thread (bounds memory).
enum { PICTURES_AHEAD = 12 };

static const AssetPicture *picture_row(int job) { return job == 0 ? &asset_loaderscreen : &asset_pictures[job - 1]; }

struct PictureLoad {
    PictureRequest requests[PICTURE_JOBS];
    PreparedPicture prepared[PICTURE_JOBS];
    Worker worker;
};

static void prepare_job(void *ctx, int job) {
    PictureLoad *load = static_cast<PictureLoad *>(ctx);
    varnPreparePicture(&load->requests[job], &load->prepared[job]);
}

// Decoding and mipmaps run ahead on the worker, in table order; textures are
// made here, in the same order, each with its loading step.
static PictureLoad *start_pictures() {
    PictureLoad *load = new PictureLoad;
    for (int job = 0; job < PICTURE_JOBS; job++) {
        const AssetPicture *row = picture_row(job);
        load->requests[job] = {row->path, row->alpha_path, nullptr, row->sx, row->sy, row->sz, row->flags,
                               row->kind == PICTURE_ATLAS};
    }
    varnWorkerStart(&load->worker, prepare_job, load, PICTURE_JOBS, PICTURES_AHEAD);
    return load;
}

// A picture that failed ends the program here, after the textures before it
// and before anything after it.
static void make_picture(PictureLoad *load, int job) {
    varnWorkerTake(&load->worker, job);
    const AssetPicture *row = picture_row(job);
    Texture *tex = varnTextureFromPrepared(&load->prepared[job]);
    *row->global = tex;
    if (row->alias) *row->alias = tex;
}

static void finish_pictures(PictureLoad *load) {
    varnWorkerJoin(&load->worker);
    delete load;
}

// --- the loading sequence ------------------------------------------------------

static void cloud_step() { varnLoadingStep(); }

void load_assets() {
    PictureLoad *pictures = start_pictures();

    // 1. The loading-screen picture: its own creation draws the first frame,
    // which therefore shows only the bar.
    make_picture(pictures, 0);

    // 2. The built-in models.
    varnMeshLogo(RF_FLAT);
    for (int part = 1; part <= 11; part++) varnMeshChrome(part, RF_FLAT);

    // 3. The pictures, in table order.
    for (int job = 1; job < PICTURE_JOBS; job++) make_picture(pictures, job);
    finish_pictures(pictures);

    // 4. The card-zoom scene's two cards start as the first picture pair.
    tex_pair_a = tex_tf32;
    tex_pair_b = tex_tf32_inv;

    // 5. Generated textures and render targets.
    tex_grain = varnGrainTexture(256, 256, TEX_NO_MIPMAP);
    rt_chain = varnCreateRenderChain();
    rt_frame = varnCreateRenderTexture();

    // 6. Generated meshes.
    Vec3 cell;
    mesh_quad = varnMeshGrid(1, 1, *varnVec3Set(&cell, 1, -1, 1), RF_FLAT);
    mesh_cube = varnMeshCube(1.0f, RF_FLAT);
    mesh_tube = varnMeshTube(24, 8, 0);

    // 7. The cloud's own random sequence.
    random_seed = CLOUD_SEED;
    for (int i = 0; i < CLOUD_SEED_SKIP; i++) varnRandomByte();
    varnLoadingStep();

    // 8. The grown cloud and its light.
    cloud_points = static_cast<float(*)[3]>(malloc(sizeof(float[3]) * CLOUD_CAPACITY));
    cloud_count = cloud_grow(cloud_points, CLOUD_CAPACITY, CLOUD_SEARCH_GRID, cloud_step);
    const float light[3] = {0, 30, 100};
    cloud_light = ps_occlusion(&cloud_points[0][0], cloud_count, &cloud_points[0][0], cloud_count, light,
                               0.45f, 0.97f);
    varnLoadingStep();
    varnLoadingEnd();  // the last step's frame, if its time had not come

    // Loading ends when its frames are drawn: a driver that queues frames
    // (an offscreen surface's swap does not flush) would otherwise still
    // owe them when the show starts.
    glFinish();
}
