// Pictures prepared off the GL thread: the box chain against
// gluBuild2DMipmaps, prepared textures against the plain creators, level by
// level, and failures kept as the plain creators' messages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "core/fatal.h"
#include "core/random.h"
#include "gfx/loading_screen.h"
#include "gfx/picture_prepare.h"
#include "texture_fixtures.h"
#include "texture_readback.h"

namespace {

// Each picture is written to disk as a JPEG, described by a PictureRequest and handed to
// varnPreparePicture on a worker thread, which is joined before its PreparedPicture is read. The
// test's own thread then passes the result to varnTextureFromPrepared and compares level pixels
// with a texture made directly from the same files. The box chain is also checked by itself, with
// no file involved. A failed preparation only stores its message; the program ends when a texture
// is made from it.
typedef std::vector<unsigned char> Bytes;

struct PicturePrepare : ::testing::Test {
    static void SetUpTestSuite() { texture_test_context(); }
};

// Setting the global random_seed first makes the bytes depend only on the seed and the size, so a
// failing shape fails again with the same picture.
Bytes random_picture(int w, int h, uint32_t seed) {
    random_seed = seed;
    Bytes p(static_cast<size_t>(w) * h * 4);
    for (unsigned char &b : p) b = static_cast<unsigned char>(varnRandomByte());
    return p;
}

// Ignores the level number and appends in call order, so entry 0 is mipmap level 1. The pixels are
// copied, so the list does not depend on the caller's buffer afterwards.
void keep(void *ctx, int, int w, int h, const unsigned char *rgba) {
    static_cast<std::vector<Bytes> *>(ctx)->push_back(Bytes(rgba, rgba + static_cast<size_t>(w) * h * 4));
}

TEST_F(PicturePrepare, BoxChainEqualsGluBuild2DMipmaps) {
    // All sides are powers of two, because GLU rescales other sizes first. The shapes share one
    // texture, and in this order their level counts never fall (2, 3, 3, 4, 5, 7, 9, 11), so each
    // build replaces every level left by the one before.
    const int shapes[][2] = {{2, 2}, {4, 1}, {1, 4}, {8, 2}, {2, 16}, {64, 64}, {256, 128}, {1024, 512}};
    GLuint tex;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    for (const auto &s : shapes) {
        const int w = s[0], h = s[1];
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        const Bytes p = random_picture(w, h, w * 7 + h);
        Bytes work = p;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE, work.data());
        std::vector<Bytes> levels;
        // The chain takes a writable buffer, so it gets a fresh copy and p stays the common
        // source.
        work = p;
        varnBoxMipmapChain(w, h, work.data(), keep, &levels);
        Texture probe = {tex, 1, 1, 1, w, h, 0};
        // The chain hands over only the reduced levels, hence the 1 for level 0: 8x2 gives 4x1,
        // 2x1 and 1x1, three kept out of four.
        ASSERT_EQ(texture_level_count(&probe), static_cast<int>(levels.size()) + 1);
        for (size_t l = 0; l < levels.size(); l++)
            ASSERT_EQ(texture_level_pixels(&probe, static_cast<int>(l + 1)), levels[l]) << "level " << l + 1;
    }
    glDeleteTextures(1, &tex);
}

unsigned char half_red(unsigned char r, unsigned char, unsigned char) { return r / 2; }

struct MakeCase {
    const char *name;
    int w, h;
    bool alpha_file;
    VarnAlphaFn fn;
    float sx, sy, sz;
    int flags;
    // Selects varnTextureBokehAtlas, whose call takes no scales, so atlas rows keep sx, sy and sz
    // at 1.
    bool atlas;
};

// 100x60 and 33x17 cover sides that are not powers of two. Atlas rows must be square with a
// power-of-two side, or preparation fails.
const MakeCase make_cases[] = {
    {"prep_plain.jpg", 256, 256, false, nullptr, 1, 1, 1, 0, false},
    {"prep_padded.jpg", 100, 60, false, nullptr, 1, -1, 1, 0, false},
    {"prep_inverted.jpg", 64, 64, false, nullptr, 1, 1, 1, TEX_NEAREST | TEX_INVERT, false},
    {"prep_alpha.jpg", 64, 32, true, nullptr, -1, 1, 1, TEX_NO_MIPMAP, false},
    {"prep_callback.jpg", 33, 17, false, half_red, 2, 3, 4, TEX_REFLECT, false},
    {"prep_atlas.jpg", 64, 64, true, nullptr, 1, 1, 1, 0, true},
    {"prep_atlas_flat.jpg", 32, 32, false, half_red, 1, 1, 1, TEX_NO_MIPMAP | TEX_INVERT, true},
};

// The ids differ by nature and are not compared. The level count is asserted because the loop
// relies on it; that assertion leaves only this helper, not the calling test.
void expect_same_texture(const Texture *made, const Texture *plain) {
    EXPECT_EQ(made->width, plain->width);
    EXPECT_EQ(made->height, plain->height);
    EXPECT_EQ(made->scale_s, plain->scale_s);
    EXPECT_EQ(made->scale_t, plain->scale_t);
    EXPECT_EQ(made->scale_r, plain->scale_r);
    EXPECT_EQ(made->flags, plain->flags);
    const int levels = texture_level_count(plain);
    ASSERT_EQ(texture_level_count(made), levels);
    for (int l = 0; l < levels; l++)
        EXPECT_EQ(texture_level_pixels(made, l), texture_level_pixels(plain, l)) << "level " << l;
}

// Made from a prepared picture (prepared on another thread), a texture is the
// plain creator's texture, and it takes one loading step.
TEST_F(PicturePrepare, PreparedTexturesEqualThePlainCreators) {
    for (const MakeCase &c : make_cases) {
        SCOPED_TRACE(c.name);
        // Each channel has its own pattern, so swapped channels or flipped rows in one path would
        // show. Values wrap at 256: x = 20, y = 0 gives red 260, stored as 4.
        const std::string path = write_jpeg_fixture(c.name, c.w, c.h, 3, [](int x, int y, unsigned char *o) {
            o[0] = static_cast<unsigned char>(x * 13 + y * 3);
            o[1] = static_cast<unsigned char>((x ^ y) * 9);
            o[2] = static_cast<unsigned char>(y * 17);
        });
        // Declared outside the if so that alpha_path stays valid until both textures are made.
        std::string alpha;
        if (c.alpha_file)
            alpha = write_jpeg_fixture((std::string("a_") + c.name).c_str(), c.w, c.h, 3,
                                       [](int x, int y, unsigned char *o) { o[0] = o[1] = o[2] = (x + y) * 4; });
        const char *alpha_path = c.alpha_file ? alpha.c_str() : nullptr;

        const PictureRequest request = {path.c_str(), alpha_path, c.fn, c.sx, c.sy, c.sz, c.flags, c.atlas};
        PreparedPicture prepared;
        std::thread([&] { varnPreparePicture(&request, &prepared); }).join();
        // Must stop here on failure, since making a texture from a failed picture ends the
        // program.
        ASSERT_TRUE(prepared.ok) << prepared.error;

        Texture *plain = c.atlas ? varnTextureBokehAtlas(path.c_str(), alpha_path, c.fn, c.flags)
                                 : varnTextureFromJpeg(path.c_str(), alpha_path, c.fn, c.sx, c.sy, c.sz, c.flags);
        loading_done = 0;
        // Read after the plain texture is made, so that any step the plain creator takes is not
        // counted.
        const float progress = loading_progress;
        Texture *made = varnTextureFromPrepared(&prepared);
        EXPECT_FLOAT_EQ(loading_progress, progress + 0.1f);
        loading_done = 1;
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), made->id);
        EXPECT_EQ(prepared.levels, 0) << "pixels freed";
        expect_same_texture(made, plain);
    }
}

// The result of mkdir is ignored, so a directory left by an earlier run will do. On Linux fopen
// can open a directory for reading, and only the read fails.
std::string fixture_directory(const char *name) {
    const std::string path = texture_fixture_path(name);
    mkdir(path.c_str(), 0755);
    return path;
}

// Every way a file can be bad gives the plain reader's message, naming it;
// nothing ends the program on the preparing thread.
TEST_F(PicturePrepare, FailuresKeepThePlainMessages) {
    const std::string good = write_flat_jpeg("prep_good.jpg", 16, 16, 1, 2, 3);
    const std::string small = write_flat_jpeg("prep_small.jpg", 8, 16, 1, 2, 3);
    const std::string wide = write_flat_jpeg("prep_wide.jpg", 32, 16, 1, 2, 3);
    const std::string empty = write_bytes_fixture("prep_empty.jpg", {});
    Bytes header = read_file_bytes(good);
    // Half of a good file still begins with the JPEG marker, so it gets past the check that stops
    // the text file.
    header.resize(header.size() / 2);
    const std::string cut = write_bytes_fixture("prep_cut.jpg", header);
    const std::string text = write_bytes_fixture("prep_text.jpg", {'h', 'e', 'l', 'l', 'o'});
    const std::string missing = texture_fixture_path("prep_no_such.jpg");
    const std::string directory = fixture_directory("prep_directory.jpg");
    struct Bad {
        std::string path, alpha;
        bool atlas;
        std::string message;
    } cases[] = {
        {missing, "", false, missing + " not found"},
        {directory, "", false, directory + " not found"},
        {good, missing, false, missing + " not found"},
        {empty, "", false, "quarrymoth: cannot decode " + empty + ": Empty input file"},
        {cut, "", false, "quarrymoth: cannot decode " + cut + ": Premature end of JPEG file"},
        {text, "", true, "quarrymoth: cannot decode " + text + ": Not a JPEG file: starts with 0x68 0x65"},
        {good, small, false, "quarrymoth: alpha picture " + small + " is 8x16 but its picture " + good + " is 16x16"},
        {wide, "", true,
         "quarrymoth: " + wide + " is 32x16: a depth-of-field picture must be square with a power-of-two side from 4 to 8192"},
    };
    for (const Bad &bad : cases) {
        SCOPED_TRACE(bad.message);
        // An empty alpha string stands for no alpha picture and is passed as null, not as an empty
        // path.
        const PictureRequest request = {bad.path.c_str(), bad.alpha.empty() ? nullptr : bad.alpha.c_str(),
                                        nullptr, 1, 1, 1, 0, bad.atlas};
        PreparedPicture prepared;
        std::thread([&] { varnPreparePicture(&request, &prepared); }).join();
        EXPECT_FALSE(prepared.ok);
        EXPECT_EQ(prepared.levels, 0);
        EXPECT_EQ(std::string(prepared.error), bad.message);
    }
}

// The threadsafe style runs the test program again for the child, which repeats the steps up to
// EXPECT_EXIT, so the preparation happens there too.
TEST(PicturePrepareDeathTest, MakingAFailedPictureEndsTheProgramWithItsMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string missing = texture_fixture_path("prep_gone.jpg");
    const PictureRequest request = {missing.c_str(), nullptr, nullptr, 1, 1, 1, 0, 0};
    PreparedPicture prepared;
    varnPreparePicture(&request, &prepared);
    EXPECT_EXIT(varnTextureFromPrepared(&prepared), ::testing::ExitedWithCode(VARN_EXIT_FATAL),
                "prep_gone\\.jpg not found");
}

}  // namespace
