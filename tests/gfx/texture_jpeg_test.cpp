// JPEG reader: colour and grayscale pictures, and every way a file can be bad.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/texture.h"
#include "core/fatal.h"
#include "texture_fixtures.h"

namespace {

// Quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
void quadrants(int x, int y, unsigned char *out) {
    static const unsigned char colours[4][3] = {
        {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    const unsigned char *c = colours[(y >= 16) * 2 + (x >= 32)];
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
}

TEST(TextureJpeg, ColourPictureRowsTopToBottom) {
    const std::string path = write_jpeg_fixture("quadrants.jpg", 64, 32, 3, quadrants);
    int w = 0, h = 0;
    unsigned char *rgb = varnLoadJpeg(path.c_str(), &w, &h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 32);
    // One pixel well inside each quadrant.
    const int probes[4][2] = {{8, 4}, {56, 4}, {8, 28}, {56, 28}};
    for (int q = 0; q < 4; q++) {
        unsigned char expected[3];
        quadrants(probes[q][0], probes[q][1], expected);
        const unsigned char *p = rgb + (probes[q][1] * w + probes[q][0]) * 3;
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(p[c], expected[c], 2) << "quadrant " << q << " channel " << c;
    }
    free(rgb);
}

// A grayscale file has one byte per pixel; it must come back as RGB triples.
TEST(TextureJpeg, GrayscalePictureComesBackAsRgb) {
    const std::string path = write_jpeg_fixture(
        "gray.jpg", 40, 24, 1,
        [](int, int y, unsigned char *out) { *out = static_cast<unsigned char>(y * 10); });
    int w = 0, h = 0;
    unsigned char *rgb = varnLoadJpeg(path.c_str(), &w, &h);
    ASSERT_EQ(w, 40);
    ASSERT_EQ(h, 24);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x += 13) {
            const unsigned char *p = rgb + (y * w + x) * 3;
            EXPECT_NEAR(p[0], y * 10, 3) << "at " << x << "," << y;
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[0], p[2]);
        }
    free(rgb);
}

// Noisy content makes the entropy-coded data long, so cuts land inside it.
std::string noisy_jpeg() {
    return write_jpeg_fixture("noisy.jpg", 64, 64, 3, [](int x, int y, unsigned char *out) {
        const unsigned v = (x * 7919u + y * 104729u) * 2654435761u;
        out[0] = static_cast<unsigned char>(v >> 24);
        out[1] = static_cast<unsigned char>(v >> 16);
        out[2] = static_cast<unsigned char>(v >> 8);
    });
}

struct BadFile {
    const char *name;
    std::vector<unsigned char> (*bytes)();
    const char *reason;  // regex of libjpeg's text after the file name
};

std::vector<unsigned char> not_a_jpeg() {
    const char text[] = "this is a text file, not a picture\n";
    return std::vector<unsigned char>(text, text + sizeof text - 1);
}
std::vector<unsigned char> empty_file() { return {}; }
std::vector<unsigned char> cut_in_header() {
    std::vector<unsigned char> b = read_file_bytes(noisy_jpeg());
    b.resize(30);
    return b;
}
std::vector<unsigned char> cut_in_scan() {
    std::vector<unsigned char> b = read_file_bytes(noisy_jpeg());
    b.resize(b.size() * 6 / 10);
    return b;
}
// The frame header claims a sample precision of 12 bits.
std::vector<unsigned char> bad_frame_header() {
    std::vector<unsigned char> b = read_file_bytes(noisy_jpeg());
    for (size_t i = 0; i + 4 < b.size(); i++)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            b[i + 4] = 12;
            break;
        }
    return b;
}

// A marker where compressed data belongs, halfway through the scan: libjpeg
// would warn and fill the rest of the picture with grey.
std::vector<unsigned char> marker_in_scan() {
    std::vector<unsigned char> b = read_file_bytes(noisy_jpeg());
    b[b.size() / 2] = 0xFF;
    b[b.size() / 2 + 1] = 0xD9;
    return b;
}
// The frame header declares 65535 x 65535 pixels.
std::vector<unsigned char> absurd_size() {
    std::vector<unsigned char> b = read_file_bytes(noisy_jpeg());
    for (size_t i = 0; i + 8 < b.size(); i++)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            for (int k = 5; k < 9; k++) b[i + k] = 0xFF;
            break;
        }
    return b;
}

const BadFile bad_files[] = {
    {"not_a_jpeg.jpg", not_a_jpeg, "Not a JPEG file"},
    {"empty.jpg", empty_file, "Empty input file"},
    {"cut_in_header.jpg", cut_in_header, "Premature end of JPEG file"},
    {"cut_in_scan.jpg", cut_in_scan, "Premature end of JPEG file"},
    {"bad_precision.jpg", bad_frame_header, "Unsupported JPEG data precision 12"},
    {"marker_in_scan.jpg", marker_in_scan, "Corrupt JPEG data"},
    {"absurd_size.jpg", absurd_size, "Maximum supported image dimension is 65500 pixels"},
};

// A size libjpeg accepts but no texture can hold is refused before the
// pixels are allocated (gigabytes for a header of a few bytes).
TEST(TextureJpegDeathTest, PictureLargerThanAnyTextureIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<unsigned char> b = read_file_bytes(noisy_jpeg());
    for (size_t i = 0; i + 8 < b.size(); i++)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            b[i + 5] = 60000 >> 8;  // height
            b[i + 6] = 60000 & 255;
            b[i + 7] = 0;  // width 64
            b[i + 8] = 64;
            break;
        }
    const std::string path = write_bytes_fixture("tall.jpg", b);
    int w, h;
    EXPECT_EXIT(varnLoadJpeg(path.c_str(), &w, &h), ::testing::ExitedWithCode(VARN_EXIT_FATAL),
                "^quarrymoth: .*tall\\.jpg is 64x60000: a picture may be at most 16384 pixels a side");
}

TEST(TextureJpegDeathTest, BadFilesAreFatalWithTheirName) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const BadFile &bad : bad_files) {
        const std::string path = write_bytes_fixture(bad.name, bad.bytes());
        int w, h;
        EXPECT_EXIT(varnLoadJpeg(path.c_str(), &w, &h), ::testing::ExitedWithCode(VARN_EXIT_FATAL),
                    std::string("^quarrymoth: cannot decode .*") + bad.name + ": " + bad.reason)
            << bad.name;
    }
}

TEST(TextureJpegDeathTest, MissingFileIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int w, h;
    EXPECT_EXIT(varnLoadJpeg("no/such/picture.jpg", &w, &h), ::testing::ExitedWithCode(VARN_EXIT_FATAL),
                "no/such/picture\\.jpg not found");
}

// A directory where the picture belongs is a missing picture, not an empty one.
TEST(TextureJpegDeathTest, DirectoryInThePicturesPlaceIsNotFound) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = texture_fixture_path("dir_picture.jpg");
    std::remove(path.c_str());
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    int w, h;
    EXPECT_EXIT(varnLoadJpeg(path.c_str(), &w, &h), ::testing::ExitedWithCode(VARN_EXIT_FATAL),
                "dir_picture\\.jpg not found");
    rmdir(path.c_str());
}

// An alpha picture of another size would be read out of bounds: fatal,
// naming both files, for both the loader and the atlas.
TEST(TextureJpegDeathTest, AlphaPictureOfAnotherSizeIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string colour = write_flat_jpeg("mismatch_c.jpg", 64, 64, 10, 20, 30);
    const std::string alpha = write_flat_jpeg("mismatch_a.jpg", 32, 64, 200, 200, 200);
    const char *expected =
        "^quarrymoth: alpha picture .*mismatch_a\\.jpg is 32x64 but its picture .*mismatch_c\\.jpg is 64x64";
    EXPECT_EXIT(varnTextureFromJpeg(colour.c_str(), alpha.c_str(), nullptr, 1, 1, 1, 0),
                ::testing::ExitedWithCode(VARN_EXIT_FATAL), expected);
    EXPECT_EXIT(varnTextureBokehAtlas(colour.c_str(), alpha.c_str(), nullptr, 0),
                ::testing::ExitedWithCode(VARN_EXIT_FATAL), expected);
}

TEST(TextureJpegDeathTest, AtlasPictureMustBeSquarePowerOfTwo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = write_flat_jpeg("atlas_wide.jpg", 64, 32, 10, 20, 30);
    EXPECT_EXIT(varnTextureBokehAtlas(path.c_str(), nullptr, nullptr, 0),
                ::testing::ExitedWithCode(VARN_EXIT_FATAL), "atlas_wide\\.jpg is 64x32: .*square");
}

// Which pictures can make a depth-of-field atlas: square, a power-of-two
// side, at least 4 for the quarter-size levels, at most 8192 so that the atlas
// (twice the side) fits the largest texture.
TEST(TextureAtlasPicture, SizesThatMakeAnAtlas) {
    struct Case {
        int w, h;
        bool ok;
        const char *why;
    } cases[] = {
        {128, 128, true, "the show's own"},
        {4, 4, true, "the smallest with quarter-size levels"},
        {8192, 8192, true, "an atlas of 16384, the largest texture"},
        {2, 2, false, "no room for the quarter-size levels"},
        {128, 64, false, "not square"},
        {96, 96, false, "not a power of two"},
        {16384, 16384, false, "an atlas of 32768 fits no texture"},
    };
    for (const Case &c : cases) {
        char error[256] = "";
        EXPECT_EQ(varnCheckAtlasPicture("data/face_c.jpg", c.w, c.h, error, sizeof error) == 1, c.ok) << c.why;
        if (!c.ok) {
            EXPECT_NE(strstr(error, "data/face_c.jpg is "), nullptr) << error;
        }
    }
}

}  // namespace
