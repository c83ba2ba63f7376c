// Offline renders at sizes other than the classic modes: a 1920x1080 video,
// a 1366x768 capture whose padded rows ImageMagick reads as the program
// wrote them, the bars of a frame wider than 16:9, and the render target of
// a driver without non-power-of-two textures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "devtools/devtools_test_env.h"

namespace {

// A picture as rows of RGB bytes, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char *at(int x, int y) const { return &rgb[((size_t)y * width + x) * 3]; }
    bool black(int x, int y) const { return at(x, y)[0] == 0 && at(x, y)[1] == 0 && at(x, y)[2] == 0; }
};

// The picture of any file ImageMagick reads (a BMP here).
Picture read_with_imagemagick(const std::string &file, int width, int height) {
    Picture p;
    std::string raw = file + ".rgb";
    if (varnTestRun("convert '" + file + "' -depth 8 'rgb:" + raw + "'") != 0) return p;
    p.rgb = varnTestReadFile(raw);
    if (p.rgb.size() == (size_t)width * height * 3) p.width = width, p.height = height;
    return p;
}

// One captured frame at the size, its BMP file's path (empty on failure).
std::string capture_frame(const char *size, const char *name, std::string *out, const std::string &environment = "") {
    std::string dir = varnTestScratchDir(name);
    int code = varnTestRunProgram(std::string("--capture '") + dir + "' --mode " + size + " --from 7.2 --to 7.201 --stats",
                                  out, "", environment);
    EXPECT_EQ(code, 0) << *out;
    return code == 0 ? dir + "/prk00000.bmp" : "";
}

// Whether any pixel of the column (or, with row, of the row) is lit.
bool column_lit(const Picture &p, int x) {
    for (int y = 0; y < p.height; y++)
        if (!p.black(x, y)) return true;
    return false;
}
bool row_lit(const Picture &p, int y) {
    for (int x = 0; x < p.width; x++)
        if (!p.black(x, y)) return true;
    return false;
}

TEST(OfflineSizes, VideoAt1920x1080) {
    std::string file = varnTestScratchDir("video_1080") + "/show.mp4";
    std::string out;
    // A quarter pattern over the drop's first kick, at 24 frames a second.
    ASSERT_EQ(varnTestRunProgram("--video '" + file + "' --mode 1920x1080 --fps 24 --from 5.9 --to 6.15", &out), 0)
        << out;
    std::string probe;
    varnTestRun("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height -of csv=p=0 '" +
                    file + "'",
                &probe);
    EXPECT_EQ(probe, "h264,1920,1080\n");
    EXPECT_EQ(varnTestVideoFrames(file), varnTestReportedFrames(out)) << out;
    // A frame of it is 16:9 through and through: no bars above or below.
    std::string raw = file + ".rgb";
    ASSERT_EQ(varnTestRun("ffmpeg -v error -ss 1 -i '" + file + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -y '" + raw + "'"),
              0);
    Picture p;
    p.width = 1920, p.height = 1080, p.rgb = varnTestReadFile(raw);
    ASSERT_EQ(p.rgb.size(), (size_t)1920 * 1080 * 3);
    EXPECT_TRUE(row_lit(p, 0) && row_lit(p, 1079) && row_lit(p, 60) && row_lit(p, 1020));
}

// 1366 pixels are 4098 bytes, padded to 4100: ImageMagick reads the file
// as the frame was drawn, its letterbox (1365 wide) leaving the last column
// black on every row. Rows written without their padding would shear the
// picture by two bytes a row and carry it into that column.
TEST(OfflineSizes, CaptureAt1366x768ReadsBackRowForRow) {
    std::string out;
    std::string bmp = capture_frame("1366x768", "capture_1366", &out);
    ASSERT_FALSE(bmp.empty());
    EXPECT_NE(out.find("quarrymoth: rendering at 1366x768, render target 1096x616"), std::string::npos) << out;
    std::vector<unsigned char> file = varnTestReadFile(bmp);
    ASSERT_EQ(file.size(), 54u + 4100 * 768);
    std::string size;
    varnTestRun("identify -format '%wx%h' '" + bmp + "'", &size);
    EXPECT_EQ(size, "1366x768");
    Picture p = read_with_imagemagick(bmp, 1366, 768);
    ASSERT_EQ(p.width, 1366);
    // ImageMagick's pixels are the file's rows, bottom-up and BGR.
    int differing = 0;
    for (int y = 0; y < 768; y++)
        for (int x = 0; x < 1366; x++)
            for (int c = 0; c < 3; c++)
                differing += p.at(x, 767 - y)[c] != file[54 + (size_t)y * 4100 + x * 3 + 2 - c];
    EXPECT_EQ(differing, 0);
    EXPECT_FALSE(column_lit(p, 1365)) << "outside the letterbox";
    EXPECT_TRUE(column_lit(p, 1364) && column_lit(p, 0));
    EXPECT_TRUE(row_lit(p, 0) && row_lit(p, 767));
}

// 21:9: the picture is 1920x1080 in the middle, black bars at the sides
// (the render target, 1536x864 at the lower left, lies partly under the left
// bar and is cleared away).
TEST(OfflineSizes, WiderThanSixteenByNineHasBarsAtTheSides) {
    std::string out;
    std::string bmp = capture_frame("2560x1080", "capture_wide", &out);
    ASSERT_FALSE(bmp.empty());
    Picture p = read_with_imagemagick(bmp, 2560, 1080);
    ASSERT_EQ(p.width, 2560);
    for (int x : {0, 160, 319, 2240, 2400, 2559}) EXPECT_FALSE(column_lit(p, x)) << "bar column " << x;
    for (int x : {320, 1280, 2239}) EXPECT_TRUE(column_lit(p, x)) << "picture column " << x;
}

// The driver's non-power-of-two textures decide the region: 1024x576 with
// them, powers of two (1024x512) without (a GL 1.5 driver without the
// extension); the frame is drawn either way.
TEST(OfflineSizes, RenderTargetWithAndWithoutNpotTextures) {
    std::string with_npot, without_npot;
    std::string a = capture_frame("1280x720", "npot", &with_npot);
    std::string b = capture_frame("1280x720", "pot", &without_npot,
                                  "LD_PRELOAD='" + varnTestShimPreload() +
                                      "' QUARRYMOTH_SHIM_GL_VERSION='1.5 Mesa' "
                                      "QUARRYMOTH_SHIM_HIDE_EXTENSIONS=GL_ARB_texture_non_power_of_two");
    EXPECT_NE(with_npot.find("render target 1024x576"), std::string::npos) << with_npot;
    EXPECT_NE(without_npot.find("render target 1024x512"), std::string::npos) << without_npot;
    for (const std::string &bmp : {a, b}) {
        ASSERT_FALSE(bmp.empty());
        Picture p = read_with_imagemagick(bmp, 1280, 720);
        ASSERT_EQ(p.width, 1280) << bmp;
        EXPECT_TRUE(row_lit(p, 0) && row_lit(p, 719) && column_lit(p, 0) && column_lit(p, 1279)) << bmp;
    }
}

}  // namespace
