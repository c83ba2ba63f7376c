// Frame capture: the stepping, the BMP headers, a known picture read back
// through varnDumpFrame, and a file that cannot be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/fatal.h"
#include "devtools/devtools_test_env.h"
#include "devtools/frame_capture.h"
#include "devtools/output_dir.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "sound/show_clock.h"
#include "support/gl_context.h"

namespace {

// Least significant byte first: 36 10 0e 00 in hex reads as 0x0e1036 = 921654. The top byte is
// cast before the shift because 0x80 or more, moved up 24 bits, does not fit a signed int.
uint32_t le32(const std::vector<unsigned char> &b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
unsigned le16(const std::vector<unsigned char> &b, size_t at) { return b[at] | b[at + 1] << 8; }

// The capture settings are globals shared by the whole process. Resetting both counters makes a
// test's first file prk00000.bmp whatever ran before it. music_tempo is not reset here, so a test
// that steps in patterns sets it itself.
struct CaptureState : ::testing::Test {
    void SetUp() override {
        capture_mode = CAPTURE_BMP;
        capture_frame = dump_number = 0;
        capture_fps = CAPTURE_DEFAULT_FPS;
        capture_start_ms = capture_end_ms = 0;
    }
    void TearDown() override { capture_mode = CAPTURE_OFF; }
};

TEST(CaptureStepping, FrameOffsetsTruncateThousandNOverFps) {
    struct Case { int frame, fps, ms; } cases[] = {
        {0, 25, 0}, {1, 25, 40}, {250, 25, 10000},  // 25 fps: file n at 40 n ms
        {1, 60, 16}, {2, 60, 33}, {3, 60, 50},       // truncated, never rounded
        {1, 24, 41}, {119, 120, 991},
        {16680, 60, 278000},                          // the whole show without overflow
    };
    // The offset is 1000 n / fps with the fraction dropped: frame 119 at 120 fps is 991.67 ms and
    // gives 991, frame 1 at 24 fps is 41.67 ms and gives 41.
    for (const Case &c : cases) EXPECT_EQ(varnCaptureFrameMs(c.frame, c.fps), c.ms) << c.frame << "@" << c.fps;
}

TEST(CaptureStepping, FrameCountCoversEveryOffsetBelowTheLength) {
    // The count is duration times fps / 1000 rounded up. At 25 fps a length of 40 ms holds only
    // the frame at 0, since a frame exactly at the end is outside; 41 ms also holds the one at 40.
    // For 13913 ms at 60 fps, 834.78 becomes 835.
    struct Case { int duration_ms, fps, frames; } cases[] = {
        {0, 25, 0}, {1, 25, 1}, {40, 25, 1}, {41, 25, 2}, {1000, 25, 25},
        {13913, 60, 835},  // two patterns at 60 fps
        {278260, 60, 16696},
    };
    for (const Case &c : cases) {
        int n = varnCaptureFrameCount(c.duration_ms, c.fps);
        EXPECT_EQ(n, c.frames) << c.duration_ms << "@" << c.fps;
        // The last frame falls inside, the next one outside.
        if (n > 0) {
            EXPECT_LT(varnCaptureFrameMs(n - 1, c.fps), c.duration_ms);
        }
        // Checked for a count of 0 too: frame 0 at 0 ms is then already outside a length of 0.
        // Together with the check above, this leaves n as the one possible count.
        EXPECT_GE(varnCaptureFrameMs(n, c.fps), c.duration_ms);
    }
}

TEST_F(CaptureState, StepGivesFrameNAtFortyNMillisecondsInPatterns) {
    music_tempo = 138.0f;
    for (int n = 0; n < 5; n++) {
        // A step returns the time of the current frame and then moves the counter on, so the first
        // call gives 0 and leaves capture_frame at 1.
        float t = varnCaptureStep();
        EXPECT_FLOAT_EQ(t, varnMsToPatterns(40 * n, 138.0f)) << n;
        EXPECT_EQ(capture_frame, n + 1);
    }
    // 6956.52 ms per pattern: frame 174 (6960 ms) is the first past pattern 1.
    capture_frame = 174;
    EXPECT_GT(varnCaptureStep(), 1.0f);
}

TEST_F(CaptureState, StepStartsAtTheStretchAndFinishesAtItsEnd) {
    music_tempo = 138.0f;
    capture_fps = 60;
    capture_start_ms = 1000;
    capture_end_ms = 1050;  // frames at 1000, 1016, 1033 and 1050 (not drawn)
    EXPECT_FLOAT_EQ(varnCaptureStep(), varnMsToPatterns(1000, 138.0f));
    // One step has been taken, so the next frame would be at 1000 + 16 = 1016 ms, still before the
    // end.
    EXPECT_FALSE(varnCaptureFinished());
    varnCaptureStep();
    varnCaptureStep();
    // After three steps the next frame would be at 1000 + 50 = 1050 ms. That equals the end and
    // already counts as finished, so 1050 is never drawn.
    EXPECT_TRUE(varnCaptureFinished());
    capture_end_ms = 0;  // no end: never finished
    EXPECT_FALSE(varnCaptureFinished());
}

TEST(BmpHeader, FieldsOfA640x480File) {
    // Filled with a non-zero byte so that a field the function leaves unwritten, such as a
    // reserved one, fails its check for 0.
    std::vector<unsigned char> h(BMP_HEADER_SIZE, 0xcc);
    varnBmpHeader(h.data(), 640, 480);
    EXPECT_EQ(h[0], 'B');
    EXPECT_EQ(h[1], 'M');
    // For 640 x 480 a row is 640 * 3 = 1920 bytes, the image 1920 * 480 = 921600, and the file 54
    // more for the header.
    struct Field { size_t at; int size; uint32_t value; const char *name; } fields[] = {
        {2, 4, 921654, "file size"}, {6, 2, 0, "reserved"}, {8, 2, 0, "reserved"},
        {10, 4, 54, "pixel offset"}, {14, 4, 40, "header size"}, {18, 4, 640, "width"},
        {22, 4, 480, "height"}, {26, 2, 1, "planes"}, {28, 2, 24, "bits"},
        {30, 4, 0, "compression"}, {34, 4, 921600, "image size"}, {38, 4, 0, "x resolution"},
        {42, 4, 0, "y resolution"}, {46, 4, 0, "colours"}, {50, 4, 0, "important colours"},
    };
    for (const Field &f : fields)
        EXPECT_EQ(f.size == 4 ? le32(h, f.at) : le16(h, f.at), f.value) << f.name;
}

TEST(BmpHeader, SizesOfTheOtherModes) {
    std::vector<unsigned char> h(BMP_HEADER_SIZE);
    varnBmpHeader(h.data(), 1024, 768);
    EXPECT_EQ(le32(h, 2), 54u + 1024 * 768 * 3);
    EXPECT_EQ(le32(h, 18), 1024u);
    EXPECT_EQ(le32(h, 22), 768u);
    varnBmpHeader(h.data(), 800, 600);
    EXPECT_EQ(le32(h, 34), 800u * 600 * 3);
}

// Rows are padded to four bytes whatever the width; the sizes count the padding.
TEST(BmpHeader, RowsPadToFourBytes) {
    // The row is three bytes per pixel rounded up to a multiple of four: 1366 * 3 = 4098 becomes
    // 4100, 1365 * 3 = 4095 becomes 4096, and 640 * 3 = 1920 stays as it is.
    struct Case { int width, height, row; } cases[] = {
        {640, 480, 1920}, {1366, 768, 4100}, {1365, 767, 4096}, {1, 1, 4}, {2, 5, 8}, {3, 2, 12}, {5, 3, 16},
    };
    std::vector<unsigned char> h(BMP_HEADER_SIZE);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(varnBmpRowBytes(c.width), c.row);
        varnBmpHeader(h.data(), c.width, c.height);
        EXPECT_EQ(le32(h, 2), 54u + (uint32_t)c.row * c.height);
        EXPECT_EQ(le32(h, 34), (uint32_t)c.row * c.height);
        EXPECT_EQ(le32(h, 18), (uint32_t)c.width);
        EXPECT_EQ(le32(h, 22), (uint32_t)c.height);
    }
}

// A 5 x 3 picture of known pixels: each row of 15 bytes is written as BGR
// and padded with a zero byte, and ImageMagick reads the same picture back.
TEST_F(CaptureState, OddWidthRowsArePaddedAndReadBack) {
    std::string dir = varnTestScratchDir("odd");
    ASSERT_TRUE(varnSetOutputDir(dir.c_str()));
    const int w = 5, h = 3;
    unsigned char rgb[w * h * 3];
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            unsigned char *p = rgb + (y * w + x) * 3;
            // Red follows the column, green the row and blue both, and no pixel has two equal
            // channels, so swapped channels, rows or columns would each show up.
            p[0] = (unsigned char)(10 * x + 1), p[1] = (unsigned char)(50 * y + 2), p[2] = (unsigned char)(x * y + 3);
        }
    // The checks compare with a copy taken before the call, so they hold even if the writer
    // reorders the bytes of rgb in place.
    std::vector<unsigned char> original(rgb, rgb + sizeof rgb);
    varnWriteBmpFile(rgb, w, h);
    std::vector<unsigned char> f = varnTestReadFile(dir + "/prk00000.bmp");
    ASSERT_EQ(f.size(), 54u + 16 * 3);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const unsigned char *want = &original[(y * w + x) * 3];
            // Rows start 16 bytes apart, not 15, and row y of the buffer is row y of the file: the
            // writer does not flip the picture.
            size_t at = 54 + (size_t)y * 16 + x * 3;
            EXPECT_EQ(f[at], want[2]) << x << "," << y;
            EXPECT_EQ(f[at + 1], want[1]) << x << "," << y;
            EXPECT_EQ(f[at + 2], want[0]) << x << "," << y;
        }
        EXPECT_EQ(f[54 + (size_t)y * 16 + 15], 0) << "padding of row " << y;
    }
    // ImageMagick's reading, top row first, as raw RGB.
    std::string raw = dir + "/back.rgb";
    // An outside check of the header and padding: a wrong row size would shift the pixels
    // ImageMagick reads. The "rgb:" prefix asks for bare bytes without a header, 45 for this
    // picture.
    ASSERT_EQ(varnTestRun("convert '" + dir + "/prk00000.bmp' -depth 8 'rgb:" + raw + "'"), 0);
    std::vector<unsigned char> back = varnTestReadFile(raw);
    ASSERT_EQ(back.size(), original.size());
    // The file's first row is the bottom of the picture while the raw output starts at the top, so
    // buffer row 0 is compared with row 2 of what came back.
    for (int y = 0; y < h; y++)
        for (int i = 0; i < w * 3; i++)
            EXPECT_EQ(back[(size_t)(h - 1 - y) * w * 3 + i], original[(size_t)y * w * 3 + i]) << "row " << y;
}

// Clears a window rectangle to exact byte colours.
void fill(int x, int y, int w, int h, int r, int g, int b) {
    // glClear ignores the viewport and is limited only by the scissor box, whose origin is the
    // bottom-left corner of the window. That is how a single pixel can be set without drawing
    // anything.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

TEST_F(CaptureState, DumpedFrameIsTheBackBufferBottomUpInBgr) {
    varnTestOpenContext();
    std::string dir = varnTestScratchDir("dump");
    ASSERT_TRUE(varnSetOutputDir(dir.c_str()));
    // A known picture: grey, a red pixel at the bottom-left corner, a green one
    // at the top-left, a blue one at the bottom-right.
    glViewport(0, 0, screen_width, screen_height);
    // The grey goes first because it covers the whole window and would wipe out the three corner
    // pixels.
    fill(0, 0, 640, 480, 10, 20, 30);
    fill(0, 0, 1, 1, 255, 0, 0);
    fill(0, 479, 1, 1, 0, 255, 0);
    fill(639, 0, 1, 1, 0, 0, 255);
    varnDumpFrame();
    // A different colour for the second dump shows that each call reads the picture as it is then
    // and writes it to a file of its own.
    fill(0, 0, 640, 480, 200, 100, 50);
    varnDumpFrame();
    EXPECT_EQ(dump_number, 2);

    std::vector<unsigned char> first = varnTestReadFile(dir + "/prk00000.bmp");
    ASSERT_EQ(first.size(), 921654u);
    EXPECT_EQ(le32(first, 2), 921654u);
    // file_row counts from the start of the file, so 0 is the bottom of the window. Plain pixel
    // indexing works here because rows of 1920 bytes have no padding.
    auto pixel = [&](const std::vector<unsigned char> &f, int x, int file_row) {
        size_t at = 54 + (static_cast<size_t>(file_row) * 640 + x) * 3;
        return std::vector<int>{f[at], f[at + 1], f[at + 2]};
    };
    EXPECT_EQ(pixel(first, 0, 0), (std::vector<int>{0, 0, 255})) << "first row is the bottom: red as BGR";
    EXPECT_EQ(pixel(first, 639, 0), (std::vector<int>{255, 0, 0})) << "blue at the bottom right";
    EXPECT_EQ(pixel(first, 0, 479), (std::vector<int>{0, 255, 0})) << "last row is the top";
    EXPECT_EQ(pixel(first, 320, 240), (std::vector<int>{30, 20, 10}));

    std::vector<unsigned char> second = varnTestReadFile(dir + "/prk00001.bmp");
    ASSERT_EQ(second.size(), 921654u);
    EXPECT_EQ(pixel(second, 0, 0), (std::vector<int>{50, 100, 200}));
    // An empty read stands for no file: two dumps must not leave a third.
    EXPECT_TRUE(varnTestReadFile(dir + "/prk00002.bmp").empty());
}

TEST_F(CaptureState, FileNumbersHaveFiveDigits) {
    std::string dir = varnTestScratchDir("numbers");
    ASSERT_TRUE(varnSetOutputDir(dir.c_str()));
    unsigned char rgb[4 * 2 * 3] = {};
    // The file's number is taken from dump_number, which the writer raises by one afterwards.
    dump_number = 12345;
    varnWriteBmpFile(rgb, 4, 2);
    std::vector<unsigned char> f = varnTestReadFile(dir + "/prk12345.bmp");
    // Four pixels make a row of 12 bytes, which needs no padding, so two rows are 24 bytes after
    // the header.
    ASSERT_EQ(f.size(), 54u + 24);
    EXPECT_EQ(dump_number, 12346);
}

TEST_F(CaptureState, AFileThatCannotBeCreatedIsFatalAndNamed) {
    std::string dir = varnTestScratchDir("missing") + "/not/there";
    // Setting the directory succeeds although it does not exist; the failure comes only when the
    // first file is created.
    ASSERT_TRUE(varnSetOutputDir(dir.c_str()));
    unsigned char rgb[4 * 2 * 3] = {};
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run, and
    // matches the pattern against the child's stderr.
    EXPECT_EXIT(varnWriteBmpFile(rgb, 4, 2), ::testing::ExitedWithCode(VARN_EXIT_FATAL),
                "quarrymoth: cannot create .*/not/there/prk00000.bmp");
}

TEST_F(CaptureState, AFileThatCannotBeWrittenIsFatalAndNamedAndLeavesNoPart) {
    // /dev/full, standing at the temporary name, accepts the open and fails
    // every write: a full disk.
    std::string dir = varnTestScratchDir("full");
    // The link has to be there before the write. The writer opens the ".part" name, follows the
    // link to the device and gets the disk-full error from it.
    ASSERT_EQ(symlink("/dev/full", (dir + "/prk00000.bmp.part").c_str()), 0);
    ASSERT_TRUE(varnSetOutputDir(dir.c_str()));
    unsigned char rgb[4 * 2 * 3] = {};
    EXPECT_EXIT(varnWriteBmpFile(rgb, 4, 2), ::testing::ExitedWithCode(VARN_EXIT_FATAL),
                "quarrymoth: cannot write .*prk00000.bmp: No space left on device");
    EXPECT_NE(access((dir + "/prk00000.bmp").c_str(), F_OK), 0) << "no picture, whole or partial";
    // access follows links and /dev/full exists, so a link left behind would be found here.
    EXPECT_NE(access((dir + "/prk00000.bmp.part").c_str(), F_OK), 0) << "the temporary file is gone";
}

TEST_F(CaptureState, AFileOfAnEarlierCaptureIsReplacedWhole) {
    std::string dir = varnTestScratchDir("again");
    ASSERT_TRUE(varnSetOutputDir(dir.c_str()));
    FILE *old = fopen((dir + "/prk00000.bmp").c_str(), "wb");
    ASSERT_NE(old, nullptr);
    fputs("an older, longer picture of another size ..................................", old);
    fclose(old);
    unsigned char rgb[4 * 2 * 3] = {};
    varnWriteBmpFile(rgb, 4, 2);
    // Exactly the new picture's 78 bytes, so it was not appended to the old text.
    EXPECT_EQ(varnTestReadFile(dir + "/prk00000.bmp").size(), 54u + 24);
    // The temporary name is gone after a successful write too; only the final name remains.
    EXPECT_NE(access((dir + "/prk00000.bmp.part").c_str(), F_OK), 0);
}

TEST(CaptureDirectory, WritableIsProbedWithoutLeavingAFile) {
    std::string dir = varnTestScratchDir("probe");
    EXPECT_EQ(varnDirectoryWritable(dir.c_str()), 0);
    EXPECT_TRUE(varnTestReadFile(dir).empty());
    // -A also lists names that begin with a dot, so a hidden probe file would be counted, but not
    // the "." and ".." entries.
    std::string listing = "ls -A '" + dir + "' | wc -l";
    FILE *p = popen(listing.c_str(), "r");
    int count = -1;
    ASSERT_EQ(fscanf(p, "%d", &count), 1);
    pclose(p);
    EXPECT_EQ(count, 0) << "the probe is removed";
    // Not writable for anybody, root included: a file where the folder should
    // be, and the kernel's own process tree.
    FILE *f = fopen((dir + "/file").c_str(), "wb");
    fclose(f);
    // The result is 0 for a writable directory and otherwise an errno value; a path that goes
    // through a plain file gives ENOTDIR. For /proc the test asks only for some error, not a
    // particular one.
    EXPECT_EQ(varnDirectoryWritable((dir + "/file").c_str()), ENOTDIR);
    EXPECT_NE(varnDirectoryWritable("/proc"), 0);
}

}  // namespace
