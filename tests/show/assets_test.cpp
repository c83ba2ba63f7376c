// The asset loader on the offscreen context: the globals after a load, and
// the loading frames drawn on the way.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <SDL3/SDL.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "core/random.h"
#include "core/vecmath.h"
#include "geom/builtin_models.h"
#include "geom/mesh.h"
#include "geom/model_data.h"
#include "geom/occlusion.h"
#include "gfx/loading_screen.h"
#include "gfx/render_target.h"
#include "gfx/texture.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "show/assets.h"
#include "show/assets_cloud.h"
#include "core/fatal.h"
#include "support/gl_context.h"
#include "support/show_assets.h"

// --- every presented frame while loading is recorded -------------------------

namespace {

struct LoadingFrame {
    float progress;       // loading_progress while it was drawn
    bool picture;         // tex_loaderscreen existed
    int pictures_made;    // rows of the picture table whose global was set
    bool models_made;     // mesh_chrome_11 existed
    bool grain_made;      // tex_grain existed
    int bar_end;          // one past the last white column of the bar's row, from column 8
    long picture_light;   // sum of the bytes of the window's middle row
};

std::vector<LoadingFrame> loading_frames;
int print_frames = 0;  // also write "loading frame <n>" on stderr

// Every step of the load draws its frame here, on a clock a second on at every
// reading (the show's loading screen draws at most one per refresh).
int64_t every_step_later() {
    static int64_t ms = 0;
    return ms += 1000;
}
const bool every_step_drawn = (loading_clock = every_step_later, true);

void record_frame() {
    LoadingFrame f;
    f.progress = loading_progress;
    f.picture = tex_loaderscreen != nullptr;
    f.pictures_made = 0;
    for (const AssetPicture &row : asset_pictures) f.pictures_made += *row.global != nullptr;
    f.models_made = mesh_chrome_11 != nullptr;
    f.grain_made = tex_grain != nullptr;
    std::vector<unsigned char> row(screen_width * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 12, screen_width, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
    f.bar_end = 8;
    while (f.bar_end < screen_width && row[f.bar_end * 4] >= 250 && row[f.bar_end * 4 + 1] >= 250 &&
           row[f.bar_end * 4 + 2] >= 250)
        f.bar_end++;
    glReadPixels(0, screen_height / 2, screen_width, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
    f.picture_light = 0;
    for (int x = 0; x < screen_width; x++) f.picture_light += row[x * 4] + row[x * 4 + 1] + row[x * 4 + 2];
    loading_frames.push_back(f);
}

}  // namespace

// Every buffer swap of this test program passes through here (the program
// is linked with --wrap=SDL_GL_SwapWindow): frames presented while loading
// are recorded, then the swap goes on to SDL.
extern "C" bool __real_SDL_GL_SwapWindow(SDL_Window *window);
extern "C" bool __wrap_SDL_GL_SwapWindow(SDL_Window *window) {
    if (!loading_done) {
        if (print_frames) fprintf(stderr, "loading frame %d\n", static_cast<int>(loading_frames.size()));
        record_frame();
    }
    return __real_SDL_GL_SwapWindow(window);
}

namespace {

struct Assets : ::testing::Test {
    void SetUp() override {
        varnTestLoadShowAssets();
        glGetError();
    }
};

int level_width(const Texture *tex, int level) {
    glBindTexture(GL_TEXTURE_2D, tex->id);
    GLint w = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    return w;
}

std::vector<unsigned char> level_pixels(const Texture *tex, int level) {
    glBindTexture(GL_TEXTURE_2D, tex->id);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    std::vector<unsigned char> p(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

// Every row of the picture table: size from its file, scales, kept flags,
// mipmaps or not, one texture each.
TEST_F(Assets, EveryPictureHasItsFileSizeScaleAndFlags) {
    std::set<unsigned> ids;
    std::vector<const AssetPicture *> rows = {&asset_loaderscreen};
    for (const AssetPicture &row : asset_pictures) rows.push_back(&row);
    for (const AssetPicture *row : rows) {
        SCOPED_TRACE(row->path);
        const Texture *tex = *row->global;
        ASSERT_NE(tex, nullptr);
        ids.insert(tex->id);
        int w, h;
        free(varnLoadJpeg(row->path, &w, &h));
        EXPECT_EQ(tex->flags, row->flags & TEX_CREATION_MASK);
        const bool mipmapped = !(row->flags & TEX_NO_MIPMAP);
        EXPECT_EQ(level_width(tex, 1) > 0, mipmapped);
        if (row->kind == PICTURE_ATLAS) {
            EXPECT_EQ(tex->width, 2 * w);
            EXPECT_EQ(tex->height, 2 * h);
            EXPECT_EQ(tex->scale_s, 0.5f);
            EXPECT_EQ(tex->scale_t, 0.5f);
            EXPECT_EQ(tex->scale_r, 0.5f);
        } else {
            EXPECT_EQ(tex->width, varnNextPow2(w));
            EXPECT_EQ(tex->height, varnNextPow2(h));
            EXPECT_EQ(tex->scale_s, static_cast<float>(w) / tex->width * row->sx);
            EXPECT_EQ(tex->scale_t, static_cast<float>(h) / tex->height * row->sy);
            EXPECT_EQ(tex->scale_r, row->sz);
        }
        EXPECT_EQ(level_width(tex, 0), tex->width);
    }
    EXPECT_EQ(ids.size(), 124u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The loader prepares pictures on a worker thread: every texture, every
// level, is the one the plain creation routine makes.
TEST_F(Assets, EveryPictureEqualsThePlainCreatorsTexture) {
    std::vector<const AssetPicture *> rows = {&asset_loaderscreen};
    for (const AssetPicture &row : asset_pictures) rows.push_back(&row);
    for (const AssetPicture *row : rows) {
        SCOPED_TRACE(row->path);
        const Texture *loaded = *row->global;
        Texture *plain = asset_create_picture(row);
        EXPECT_EQ(loaded->width, plain->width);
        EXPECT_EQ(loaded->height, plain->height);
        EXPECT_EQ(loaded->scale_s, plain->scale_s);
        EXPECT_EQ(loaded->scale_t, plain->scale_t);
        EXPECT_EQ(loaded->scale_r, plain->scale_r);
        EXPECT_EQ(loaded->flags, plain->flags);
        for (int level = 0; level_width(plain, level) > 0; level++)
            ASSERT_EQ(level_pixels(loaded, level), level_pixels(plain, level)) << "level " << level;
        EXPECT_EQ(level_width(loaded, 20), 0);
        glDeleteTextures(1, &plain->id);
        free(plain);
    }
}

// A few textures of each kind by name.
TEST_F(Assets, TexturesOfEachKind) {
    // The loading-screen picture is flipped and mipmapped.
    EXPECT_LT(tex_loaderscreen->scale_t, 0);
    EXPECT_GT(tex_loaderscreen->scale_s, 0);
    EXPECT_EQ(tex_loaderscreen->flags, 0);
    // Alpha pictures: their own scales, alpha from the alpha file.
    EXPECT_LT(tex_bbex->scale_t, 0);
    EXPECT_LT(tex_a8tf->scale_s, 0);
    EXPECT_GT(tex_a8tf->scale_t, 0);
    EXPECT_EQ(tex_vinyl->flags, TEX_NO_MIPMAP);
    const auto vinyl = level_pixels(tex_vinyl, 0);
    int alpha_values = 0;
    std::set<int> alphas;
    for (size_t i = 3; i < vinyl.size(); i += 4) alphas.insert(vinyl[i]);
    alpha_values = static_cast<int>(alphas.size());
    EXPECT_GT(alpha_values, 2);
    // The depth-of-field atlases.
    EXPECT_EQ(tex_face->flags, 0);
    EXPECT_GT(level_width(tex_cface, 1), 0);
    // Plain pictures without alpha have alpha 0 inside, white padding outside.
    const auto light = level_pixels(tex_light, 0);
    EXPECT_EQ(light[3], 0);
    // Generated textures and render targets.
    EXPECT_EQ(tex_grain->width, 256);
    EXPECT_EQ(tex_grain->height, 256);
    EXPECT_EQ(tex_grain->flags, TEX_NO_MIPMAP);
    EXPECT_EQ(level_pixels(tex_grain, 0)[3], 12);
    ASSERT_NE(rt_chain, nullptr);
    EXPECT_EQ(rt_chain->count, 8);  // 512 x 256 down to 4 x 2
    EXPECT_EQ(rt_chain->levels[7].width, 4);
    EXPECT_EQ(rt_frame->flags, TEX_CLAMP | TEX_NO_MIPMAP);
    EXPECT_EQ(rt_frame->width, 512);
    EXPECT_EQ(rt_frame->height, 256);
}

// The picture pairs: the _inv texture is its partner with every byte
// inverted, alpha and padding included; nearest filtering is a bind-time flag.
TEST_F(Assets, PairsAreInvertedCopies) {
    const Texture *pairs[][2] = {
        {tex_tf32, tex_tf32_inv}, {tex_mk64, tex_mk64_inv},       {tex_pr64, tex_pr64_inv},
        {tex_ti64, tex_ti64_inv}, {tex_fo64, tex_fo64_inv},       {tex_tf64, tex_tf64_inv},
        {tex_2005_64, tex_2005_64_inv}, {tex_br64, tex_br64_inv}, {tex_plur64, tex_plur64_inv},
        {tex_raveon64, tex_raveon64_inv},
    };
    for (auto &pair : pairs) {
        EXPECT_EQ(pair[0]->flags, 0);
        EXPECT_EQ(pair[1]->flags, TEX_INVERT);
        EXPECT_EQ(pair[0]->width, pair[1]->width);
        const auto plain = level_pixels(pair[0], 0);
        const auto inverted = level_pixels(pair[1], 0);
        ASSERT_EQ(plain.size(), inverted.size());
        size_t mismatches = 0;
        for (size_t i = 0; i < plain.size(); i++) mismatches += plain[i] + inverted[i] != 255;
        EXPECT_EQ(mismatches, 0u);
        EXPECT_GT(level_width(pair[1], 1), 0);
    }
    EXPECT_EQ(tex_pair_a, tex_tf32);
    EXPECT_EQ(tex_pair_b, tex_tf32_inv);
    EXPECT_EQ(tex_alien[0], tex_alien_c64);
    EXPECT_EQ(tex_alien[1], tex_alien_pc);
    EXPECT_EQ(tex_alien[2], tex_alien_amiga);
    // raveon64.jpg is read three times: once plain (no mipmaps), once per pair texture.
    EXPECT_EQ(tex_raveon->flags, TEX_NO_MIPMAP);
    EXPECT_NE(tex_raveon->id, tex_raveon64->id);
}

TEST_F(Assets, MeshCounts) {
    // The built-in models with their own data's counts, and the generated meshes.
    const Mesh *models[12] = {mesh_logo,     mesh_chrome_1, mesh_chrome_2, mesh_chrome_3,
                              mesh_chrome_4, mesh_chrome_5, mesh_chrome_6, mesh_chrome_7,
                              mesh_chrome_8, mesh_chrome_9, mesh_chrome_10, mesh_chrome_11};
    for (int i = 0; i < 12; i++) {
        const ModelData *data = i == 0 ? &model_logo : chrome_models[i - 1];
        ASSERT_NE(models[i], nullptr);
        EXPECT_EQ(models[i]->vertex_count, data->vertex_count);
        EXPECT_EQ(models[i]->face_count, data->face_count);
        EXPECT_EQ(models[i]->vertices, data->vertices);
        EXPECT_TRUE(glIsList(models[i]->list));
    }
    struct Expected {
        const Mesh *mesh;
        int vertices, faces;
    } table[] = {{mesh_quad, 4, 2}, {mesh_cube, 24, 12}, {mesh_tube, 225, 384}};
    for (const Expected &e : table) {
        ASSERT_NE(e.mesh, nullptr);
        EXPECT_EQ(e.mesh->vertex_count, e.vertices);
        EXPECT_EQ(e.mesh->face_count, e.faces);
        EXPECT_TRUE(glIsList(e.mesh->list));
    }
    // The quad lies in the x-z plane, one unit wide.
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(std::fabs(mesh_quad->vertices[i * 3]), 0.5f);
        EXPECT_EQ(mesh_quad->vertices[i * 3 + 1], 0.0f);
    }
}

// The cloud is the one grown after the fixed reseed, and its light the
// occlusion of the cloud by itself.
TEST_F(Assets, CloudAndItsLight) {
    ASSERT_EQ(cloud_count, CLOUD_CAPACITY);
    random_seed = CLOUD_SEED;
    for (int i = 0; i < CLOUD_SEED_SKIP; i++) varnRandomByte();
    std::vector<float> expected(CLOUD_CAPACITY * 3);
    cloud_grow(reinterpret_cast<float(*)[3]>(expected.data()), CLOUD_CAPACITY, CLOUD_SEARCH_LINEAR, nullptr);
    EXPECT_EQ(memcmp(expected.data(), cloud_points, expected.size() * sizeof(float)), 0);

    const float light[3] = {0, 30, 100};
    float *values = ps_occlusion(expected.data(), CLOUD_CAPACITY, expected.data(), CLOUD_CAPACITY, light,
                                 0.45f, 0.97f);
    EXPECT_EQ(memcmp(values, cloud_light, CLOUD_CAPACITY * sizeof(float)), 0);
    int shadowed = 0;
    for (int i = 0; i < CLOUD_CAPACITY; i++) {
        EXPECT_GE(cloud_light[i], 0.0f);
        EXPECT_LE(cloud_light[i], 1.0f);
        shadowed += cloud_light[i] < 1.0f;
    }
    EXPECT_GT(shadowed, 100);
    free(values);
}

// One frame per texture and mesh and after the long computations, in the
// loader's order; the bar grows from frame to frame; the first frame, drawn
// while the loading picture's own texture is made, shows only the bar.
TEST_F(Assets, LoadingFramesFollowTheLoad) {
    if (loading_frames.empty()) GTEST_SKIP() << "the assets were loaded before the recording started";
    // 1 loading picture, 12 models, 123 pictures, grain, frame texture, three
    // meshes, the reseed, 8 while the cloud grows, the light.
    ASSERT_EQ(loading_frames.size(), 1u + 12 + 123 + 2 + 3 + 1 + 8 + 1);
    EXPECT_FALSE(loading_frames[0].picture);
    EXPECT_EQ(loading_frames[0].picture_light, 0);
    for (size_t i = 1; i < loading_frames.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(loading_frames[i].picture);
        EXPECT_GT(loading_frames[i].progress, loading_frames[i - 1].progress);
        EXPECT_GE(loading_frames[i].bar_end, loading_frames[i - 1].bar_end);
    }
    EXPECT_GT(loading_frames.back().bar_end, loading_frames[0].bar_end + 200);
    EXPECT_GT(loading_frames.back().picture_light, 0);
    // The models come before the pictures, each picture in table order with
    // its own frame, then the generated textures.
    EXPECT_FALSE(loading_frames[12].models_made);
    EXPECT_TRUE(loading_frames[13].models_made);
    for (int i = 0; i < ASSET_PICTURE_COUNT; i++) EXPECT_EQ(loading_frames[13 + i].pictures_made, i) << i;
    EXPECT_FALSE(loading_frames[13 + ASSET_PICTURE_COUNT].grain_made);
    EXPECT_TRUE(loading_frames[14 + ASSET_PICTURE_COUNT].grain_made);
}

// A data directory in the build tree whose files link to the build's data,
// but for `missing`, which is left out. Safe to make twice (death-test
// children make it again).
std::string data_copy_without(const char *name, const char *missing) {
    std::string dir = QUARRYMOTH_BINARY_DIR "/test-fixtures";
    mkdir(dir.c_str(), 0755);
    dir += "/assets";
    mkdir(dir.c_str(), 0755);
    dir += std::string("/") + name;
    mkdir(dir.c_str(), 0755);
    mkdir((dir + "/data").c_str(), 0755);
    std::vector<const AssetPicture *> rows = {&asset_loaderscreen};
    for (const AssetPicture &row : asset_pictures) rows.push_back(&row);
    for (const AssetPicture *row : rows)
        for (const char *path : {row->path, row->alpha_path}) {
            if (!path || strcmp(path, missing) == 0) continue;
            const std::string link = dir + "/" + path;
            symlink((std::string(QUARRYMOTH_DATA_DIR) + (path + 4)).c_str(), link.c_str());
        }
    unlink((dir + "/" + missing).c_str());
    return dir;
}

// A missing picture ends the load with its name and the fatal exit code
// before the next step: 101 frames are drawn (the loading picture, twelve
// models, the 53 rows before the photos and photos 0 to 34), and no more.
TEST(AssetsDeathTest, MissingPictureEndsTheLoadBeforeAnyLaterStep) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string dir = data_copy_without("no_j036", "data/j_036.jpg");
    EXPECT_EXIT(
        {
            varnTestOpenContext(640, 480);
            if (chdir(dir.c_str()) != 0) abort();
            loading_done = 0;
            print_frames = 1;
            load_assets();
        },
        ::testing::ExitedWithCode(VARN_EXIT_FATAL), "loading frame 100\ndata/j_036.jpg not found\n$");
}

}  // namespace
