// The video export's decisions: the container by extension, the encoder's
// command line, and the checks before rendering.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/fatal.h"
#include "devtools/devtools_test_env.h"
#include "devtools/video_export.h"
#include "devtools/video_quality.h"

namespace {

// Only the last extension of the last path component decides. A dot in a directory name does not
// count, so "dir.mp4/show" is unknown, and neither does an inner one, so "show.mp4.txt" is unknown
// too. A bare ".mp4" still passes.
TEST(VideoContainer, ByExtensionIgnoringCase) {
    struct Case { const char *path; int container; } cases[] = {
        {"show.mp4", VIDEO_MP4}, {"/a/b/Show.MP4", VIDEO_MP4}, {"x.webm", VIDEO_WEBM}, {"x.WebM", VIDEO_WEBM},
        {"show.mkv", VIDEO_UNKNOWN}, {"show", VIDEO_UNKNOWN}, {"dir.mp4/show", VIDEO_UNKNOWN},
        {"show.mp4.txt", VIDEO_UNKNOWN}, {".mp4", VIDEO_MP4}, {"show.", VIDEO_UNKNOWN},
    };
    for (const Case &c : cases) EXPECT_EQ(varnVideoContainer(c.path), c.container) << c.path;
}

// The value following `option` in the argument list, or "" when absent.
std::string after(const std::vector<std::string> &args, const std::string &option, int nth = 0) {
    // `nth` counts down on matches only, since && skips the decrement otherwise: with nth = 1 the
    // first match takes it to 0 and the second returns. Writing i + 1 < size keeps an empty list
    // from wrapping around and an option in last place from reading past the end.
    for (size_t i = 0; i + 1 < args.size(); i++)
        if (args[i] == option && nth-- == 0) return args[i + 1];
    return "";
}

TEST(VideoArguments, RawFramesInTheSoundtrackStretchOutAtTheJobsSize) {
    // Start and length are in milliseconds. The length is deliberately no whole number of frames:
    // 13913 ms at 50 fps is 695.65 frames, which makes 696.
    VideoJob job = {"/out/show.mp4", "/data/soundtrack.ogg", VIDEO_MP4, 800, 600, 50, 40347, 13913,
                    VIDEO_QUALITY_ARCHIVE};
    std::vector<std::string> a = varnVideoArguments(&job);
    EXPECT_EQ(a.front(), "ffmpeg");
    EXPECT_EQ(a.back(), "/out/show.mp4");
    EXPECT_EQ(after(a, "-f"), "rawvideo");
    EXPECT_EQ(after(a, "-pix_fmt"), "bgra") << "the frames as they are read back";
    EXPECT_EQ(after(a, "-video_size"), "800x600");
    EXPECT_EQ(after(a, "-framerate"), "50");
    EXPECT_EQ(after(a, "-i"), "pipe:0");
    EXPECT_EQ(after(a, "-ss"), "40.347") << "milliseconds exactly";
    EXPECT_EQ(after(a, "-t"), "13.913");
    EXPECT_EQ(after(a, "-i", 1), "/data/soundtrack.ogg");
    // The stretch is given for the soundtrack input, before its -i.
    auto at = [&](const std::string &s) { return std::find(a.begin(), a.end(), s) - a.begin(); };
    // ffmpeg applies an option to the next file named, so -ss and -t must stand between the two
    // inputs. After the soundtrack they would cut the output instead. An absent option gives the
    // list's size and fails here.
    EXPECT_LT(at("-ss"), at("/data/soundtrack.ogg"));
    EXPECT_LT(at("-t"), at("/data/soundtrack.ogg"));
    EXPECT_GT(at("-ss"), at("pipe:0"));
    EXPECT_EQ(after(a, "-c:v"), "libx264");
    // The first -pix_fmt describes the raw input, the second the encoded output, so their order
    // matters.
    EXPECT_EQ(after(a, "-pix_fmt", 1), "yuv420p");
    EXPECT_EQ(after(a, "-crf"), "18") << "archive: the settings videos were always made with";
    EXPECT_EQ(after(a, "-preset"), "superfast");
    EXPECT_EQ(after(a, "-c:a"), "aac");
    EXPECT_EQ(after(a, "-b:a"), "192k");
    // This flag takes no value, so it is searched for directly.
    EXPECT_NE(std::find(a.begin(), a.end(), "-shortest"), a.end());
    // 696 frames at 50 fps: the sound padded to their 13.92 s, or -shortest
    // cuts the last frame that ends after it.
    EXPECT_EQ(after(a, "-af"), "apad=whole_dur=13920000us");
}

// Each level's settings reach the encoder for both containers; smaller levels
// ask for fewer bits (a higher CRF, a lower audio rate), and the archive is
// the settings videos were always made with.
TEST(VideoArguments, QualityLevelsChooseTheRates) {
    struct Case {
        const char *name;
        // The two CRF columns are on different scales (x264 ends at 51, VP9 at 63), so compare
        // them down a column, not across.
        const char *x264_preset, *x264_crf, *aac, *vp9_crf, *opus;
    } cases[] = {
        {"archive", "superfast", "18", "192k", "24", "160k"},
        {"share", "veryfast", "24", "160k", "34", "128k"},
        {"small", "veryfast", "30", "128k", "42", "96k"},
    };
    for (const Case &c : cases) {
        int level = varnVideoQualityByName(c.name);
        // Stops the test here, because an unknown name gives -1 and that must not go into a job as
        // its level.
        ASSERT_GE(level, 0) << c.name;
        VideoJob mp4 = {"x.mp4", "s.ogg", VIDEO_MP4, 640, 480, 60, 0, 1000, level};
        std::vector<std::string> a = varnVideoArguments(&mp4);
        EXPECT_EQ(after(a, "-preset"), c.x264_preset) << c.name;
        EXPECT_EQ(after(a, "-crf"), c.x264_crf) << c.name;
        EXPECT_EQ(after(a, "-b:a"), c.aac) << c.name;
        VideoJob webm = {"x.webm", "s.ogg", VIDEO_WEBM, 640, 480, 60, 0, 1000, level};
        a = varnVideoArguments(&webm);
        EXPECT_EQ(after(a, "-crf"), c.vp9_crf) << c.name;
        // With a bit rate above 0, libvpx would take the CRF as a limit within that rate.
        EXPECT_EQ(after(a, "-b:v"), "0") << c.name << ": constant quality";
        EXPECT_EQ(after(a, "-b:a"), c.opus) << c.name;
    }
    // An initializer that leaves out the last member sets it to 0, so this level has to keep that
    // value.
    EXPECT_EQ(VIDEO_QUALITY_SHARE, 0) << "a job that names no level shares";
    // Level names are matched by exact case, unlike file extensions.
    EXPECT_EQ(varnVideoQualityByName("Share"), -1);
    EXPECT_EQ(varnVideoQualityByName(""), -1);
}

TEST(VideoArguments, WebmIsVp9WithOpus) {
    // 1005 ms at 60 fps is 60.3 frames, so 61 are made, lasting 1016666.7 us. The 5 ms also show
    // that the fraction keeps its zeros: 1.005, not 1.5.
    VideoJob job = {"x.webm", "s.ogg", VIDEO_WEBM, 640, 480, 60, 0, 1005, VIDEO_QUALITY_SHARE};
    std::vector<std::string> a = varnVideoArguments(&job);
    EXPECT_EQ(after(a, "-c:v"), "libvpx-vp9");
    EXPECT_EQ(after(a, "-c:a"), "libopus");
    EXPECT_EQ(after(a, "-ss"), "0.000");
    EXPECT_EQ(after(a, "-t"), "1.005");
    EXPECT_EQ(after(a, "-af"), "apad=whole_dur=1016667us") << "61 frames at 60 fps, rounded up";
    EXPECT_EQ(after(a, "-pix_fmt", 1), "yuv420p");
}

TEST(VideoCheck, AWritableFileIsNotLeftBehind) {
    std::string dir = varnTestScratchDir("check");
    std::string path = dir + "/show.mp4";
    // A failed check exits the process, so returning at all is part of the test. It needs an
    // ffmpeg on PATH.
    varnVideoCheck(path.c_str());
    EXPECT_TRUE(varnTestReadFile(path).empty());
    // An empty file would read as empty too; only this tells it from no file.
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "the check made no file";
}

TEST(VideoCheck, FailuresNameTheFileOrThePackage) {
    std::string dir = varnTestScratchDir("check_fail");
    // EXPECT_EXIT runs the call in a child process and matches the pattern against its stderr, so
    // the exit does not end the test run.
    EXPECT_EXIT(varnVideoCheck((dir + "/no/such/show.mp4").c_str()), ::testing::ExitedWithCode(VARN_EXIT_FATAL),
                "quarrymoth: cannot write .*/no/such/show.mp4: No such file or directory");
    EXPECT_EXIT(varnVideoCheck((dir + "/show.avi").c_str()), ::testing::ExitedWithCode(VARN_EXIT_FATAL),
                "must end in .mp4 or .webm");
    // PATH is changed in the child only, so later tests keep theirs. The file name is a good one,
    // which leaves the missing encoder as the cause.
    EXPECT_EXIT((setenv("PATH", "/nonexistent", 1), varnVideoCheck((dir + "/show.mp4").c_str())),
                ::testing::ExitedWithCode(VARN_EXIT_FATAL), "install the package ffmpeg");
}

}  // namespace
