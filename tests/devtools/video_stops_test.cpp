// How a video ends when something goes wrong, with fake encoders (a script
// named ffmpeg first on PATH that stalls, fails, works slowly or copies its
// input): the old file stays unless a good new one replaces it, a stalled
// encoder or a fatal error kills the encoder and removes its file while an
// encoder at work is waited for, a failure is never reported as success, a
// helper's own error reaches the user, and an error starts on its own line
// after the progress bar; a killed program leaves neither file nor encoder;
// and frames of any size reach the file whole and in order, through the
// limiter's thread and from helpers that finish out of turn.
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/fatal.h"
#include "devtools/devtools_test_env.h"
#include "devtools/frame_capture.h"
#include "devtools/output_dir.h"
#include "devtools/render_progress.h"
#include "devtools/video_export.h"
#include "devtools/video_quality.h"
#include "platform/display.h"

namespace {

const char old_video[] = "yesterday's good video";

struct FakeEncoder : ::testing::Test {
    std::string dir, target, saved_path;

    void SetUp() override {
        dir = varnTestScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        target = dir + "/show.mp4";
        write_file(target, old_video);
        mkdir((dir + "/bin").c_str(), 0755);
        const char *path = getenv("PATH");
        saved_path = path ? path : "/usr/bin:/bin";
        setenv("PATH", (dir + "/bin:" + saved_path).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", saved_path.c_str(), 1); }

    static void write_file(const std::string &path, const std::string &text) {
        FILE *f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr) << path;
        fputs(text.c_str(), f);
        fclose(f);
    }

    // An ffmpeg that records its process id, sets $out to the file it was
    // asked to write, and runs `body`.
    void fake_ffmpeg(const std::string &body) {
        std::string script =
            "#!/bin/sh\necho $$ > '" + dir + "/ffmpeg.pid'\nfor out; do :; done\n" + body + "\n";
        write_file(dir + "/bin/ffmpeg", script);
        chmod((dir + "/bin/ffmpeg").c_str(), 0755);
    }

    std::string contents(const std::string &path) {
        std::vector<unsigned char> bytes = varnTestReadFile(path);
        return std::string(bytes.begin(), bytes.end());
    }

    // The files of the directory besides the fake's.
    std::vector<std::string> files() {
        std::vector<std::string> names;
        DIR *d = opendir(dir.c_str());
        while (struct dirent *e = d ? readdir(d) : nullptr) {
            std::string name = e->d_name;
            if (name != "." && name != ".." && name != "bin" && name != "ffmpeg.pid" && name != "stderr")
                names.push_back(name);
        }
        if (d) closedir(d);
        return names;
    }

    // The directory holds the old video alone, as it was.
    void expect_old_file_alone(const std::string &when) {
        EXPECT_EQ(contents(target), old_video) << when;
        EXPECT_EQ(files(), std::vector<std::string>{"show.mp4"}) << when << ": no temporary file left";
    }

    // 1 while the fake encoder's process lives (a zombie counts as gone).
    bool encoder_alive() {
        std::string pid = contents(dir + "/ffmpeg.pid");
        if (pid.empty()) return false;
        std::string stat = contents("/proc/" + std::to_string(atoi(pid.c_str())) + "/stat");
        size_t paren = stat.rfind(')');
        return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
    }

    void kill_encoder() {
        std::string pid = contents(dir + "/ffmpeg.pid");
        if (!pid.empty()) kill(atoi(pid.c_str()), SIGKILL);
    }

    // Runs `body` in a child process (the way the program runs it), its
    // stderr into *err; the exit code, or 128 + the signal that ended it.
    // A child still running after a minute is ended by SIGALRM: a hang fails
    // the test instead of holding it up.
    int in_child(const std::function<void()> &body, std::string *err) {
        std::string log = dir + "/stderr";
        fflush(nullptr);  // nothing buffered here comes out twice
        pid_t pid = fork();
        if (pid == 0) {
            FILE *f = fopen(log.c_str(), "w");
            if (f) dup2(fileno(f), 2);
            alarm(60);
            body();
            exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        *err = contents(log);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

enum { SMALL_W = 64, SMALL_H = 48 };

// Starts a video of `total` frames into target and sends it `frames` frames,
// fewer when a helper stops it (as the program's frame loop does).
void start_video(const std::string &target, int total, int width = SMALL_W, int height = SMALL_H) {
    VideoJob job = {target.c_str(), "/dev/null", VIDEO_MP4, width, height, 24, 0, 1000, VIDEO_QUALITY_SHARE};
    varnVideoStart(&job, total);
}

void write_frames(int frames, int width = SMALL_W, int height = SMALL_H) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * video_bytes_per_pixel, 0x55);
    for (int i = 0; i < frames && !varnVideoStopped(); i++) varnVideoWriteFrame(pixels.data(), width, height);
}

void render(const std::string &target, int frames, int total, int width = SMALL_W, int height = SMALL_H) {
    start_video(target, total, width, height);
    write_frames(frames, width, height);
}

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

TEST_F(FakeEncoder, AGoodEncodeReplacesTheFileWithTheModeOfANewOne) {
    fake_ffmpeg("cat > \"$out\"");
    std::string err;
    EXPECT_EQ(in_child([&] {
        umask(027);
        render(target, 3, 3);
        varnVideoFinish();
    }, &err), 0) << err;
    EXPECT_TRUE(has(err, "quarrymoth: video: " + target + " written, 3 frames")) << err;
    EXPECT_EQ(contents(target).size(), 3u * SMALL_W * SMALL_H * video_bytes_per_pixel)
        << "the encoder's file";
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "0666 less the umask, not the temporary file's 0600";
    EXPECT_EQ(files(), std::vector<std::string>{"show.mp4"}) << "no temporary file left";
}

// The encoder writes a temporary file beside the target, which keeps the
// extension (ffmpeg picks the container by it).
TEST_F(FakeEncoder, TheEncoderWritesATemporaryFileBesideTheTarget) {
    fake_ffmpeg("echo \"$out\" > '" + dir + "/told'; cat > \"$out\"");
    std::string err;
    EXPECT_EQ(in_child([&] {
        render(target, 1, 1);
        varnVideoFinish();
    }, &err), 0) << err;
    std::string told = contents(dir + "/told");
    EXPECT_EQ(told.rfind(dir + "/show.part-", 0), 0u) << told;
    EXPECT_EQ(told.substr(told.size() - 5), ".mp4\n") << told;
    unlink((dir + "/told").c_str());
}

// Nothing rendered (Ctrl+C while loading, or a video stopped before its
// first frame): no encoder, and the file there stays as it was.
TEST_F(FakeEncoder, CtrlCWhileLoadingStartsNoEncoder) {
    fake_ffmpeg("cat > \"$out\"");
    struct Case { bool old_file; const char *says; } cases[] = {
        {true, " left as it was"},
        {false, " not written"},
    };
    for (const Case &c : cases) {
        if (!c.old_file) unlink(target.c_str());
        std::string err;
        EXPECT_EQ(in_child([&] {
            varnVideoInterrupt();  // the first Ctrl+C, before the encoder would start
            render(target, 0, 10);
            varnVideoFinish();
        }, &err), 0) << err;
        EXPECT_TRUE(has(err, "quarrymoth: video: stopped before the first frame; " + target + c.says)) << err;
        EXPECT_EQ(contents(dir + "/ffmpeg.pid"), "") << "no encoder started";
        EXPECT_EQ(contents(target), c.old_file ? old_video : "");
        EXPECT_EQ(files().size(), c.old_file ? 1u : 0u);
    }
}

// The encoder failed, or ended well with no frame: the file stays. A parent
// that ignores SIGCHLD (its children reaped unseen, every wait failing) does
// not turn a failure into a success.
TEST_F(FakeEncoder, AFailedOrEmptyEncodeLeavesTheOldFile) {
    struct Case {
        const char *encoder;
        int frames;
        bool sigchld_ignored;
        int code;
        const char *says;
    } cases[] = {
        {": > \"$out\"; cat > /dev/null; exit 1", 2, false, VARN_EXIT_FATAL,
         "ffmpeg failed writing " /* target */},
        {": > \"$out\"; cat > /dev/null; exit 1", 2, true, VARN_EXIT_FATAL, "ffmpeg failed writing "},
        {"cat > /dev/null; exit 3", 1, true, VARN_EXIT_FATAL, "ffmpeg failed writing "},
        {"cat > /dev/null; exit 3", 0, false, 0, "quarrymoth: video: stopped before the first frame; "},
        {"cat > \"$out\"", 0, false, 0, "quarrymoth: video: stopped before the first frame; "},
    };
    for (const Case &c : cases) {
        fake_ffmpeg(c.encoder);
        std::string err;
        EXPECT_EQ(in_child([&] {
            if (c.sigchld_ignored) signal(SIGCHLD, SIG_IGN);
            render(target, c.frames, 10);
            varnVideoFinish();
        }, &err), c.code) << c.encoder << ": " << err;
        EXPECT_TRUE(has(err, c.says + target)) << err;
        EXPECT_TRUE(has(err, target + " left as it was")) << err;
        expect_old_file_alone(c.encoder);
    }
}

// Stopped at once, by an encoder that takes nothing for the stall limit (a
// frame larger than the pipe holds blocks the first write) or by a fatal
// error of the program mid-video (a GL error, say): the encoder is killed,
// not left writing in the background, and its file removed.
TEST_F(FakeEncoder, StoppedAtOnceTheEncoderIsKilledAndItsFileRemoved) {
    struct Case {
        const char *encoder;
        std::function<void(const std::string &)> run;
        std::string says;
    } cases[] = {
        {": > \"$out\"; exec sleep 600",
         [](const std::string &t) {
             video_stall_seconds = 1;
             render(t, 3, 10, 1024, 768);
             varnVideoFinish();
         },
         "quarrymoth: ffmpeg stalled writing " + target +
             ": no frame taken and no work done for 1 s\n"
             "quarrymoth: video: stopped before the first frame; " +
             target + " left as it was\n"},
        // Every frame taken, then no work and no end.
        {"cat > \"$out\"; exec sleep 600",
         [](const std::string &t) {
             video_stall_seconds = 1;
             render(t, 2, 2);
             varnVideoFinish();
         },
         "quarrymoth: ffmpeg stalled finishing " + target +
             ": no work done for 1 s\n"
             "quarrymoth: video: stopped after 2 of 2 frames; " +
             target + " left as it was\n"},
        {"cat > \"$out\"; exec sleep 600",
         [](const std::string &t) {
             render(t, 2, 10);
             varnFatal("GL error 0x0502 at the end of a frame");
         },
         "GL error 0x0502 at the end of a frame\n"
         "quarrymoth: video: stopped after 2 of 10 frames; " +
             target + " left as it was\n"},
    };
    for (const Case &c : cases) {
        fake_ffmpeg(c.encoder);
        std::string err;
        EXPECT_EQ(in_child([&] { c.run(target); }, &err), VARN_EXIT_FATAL) << err;
        EXPECT_TRUE(has(err, c.says)) << err;
        EXPECT_FALSE(encoder_alive()) << c.encoder;
        expect_old_file_alone(c.encoder);
        kill_encoder();
    }
}

// A crash of the program (the allocator's abort on a damaged heap, a fault,
// with the limiter's thread at work or not) stops the video as a fatal
// error does: the encoder is killed, its temporary file removed, the old file
// left as it was, and the process still ends by its signal.
TEST_F(FakeEncoder, ACrashRemovesTheTemporaryFile) {
    struct Case {
        const char *name;
        int reduce;
        void (*crash)();
        int signal;
    } cases[] = {
        {"abort", 0, [] { abort(); }, SIGABRT},
        {"abort with the limiter's thread", 1, [] { abort(); }, SIGABRT},
        {"fault", 0, [] { raise(SIGSEGV); }, SIGSEGV},
        {"bus error with the limiter's thread", 1, [] { raise(SIGBUS); }, SIGBUS},
    };
    for (const Case &c : cases) {
        fake_ffmpeg("cat > \"$out\"");
        std::string err;
        int status = in_child([&] {
            reduce_flashing = c.reduce;
            render(target, 2, 10);
            c.crash();
        }, &err);
        EXPECT_GT(status, 128) << c.name << ": " << err;  // ended by a signal (a sanitizer's may differ)
        EXPECT_TRUE(has(err, "quarrymoth: video: crashed (signal " + std::to_string(c.signal) + ")\n")) << err;
        // (Frames still with the limiter were never written.)
        const char *stopped =
            c.reduce ? "quarrymoth: video: stopped " : "quarrymoth: video: stopped after 2 of 10 frames; ";
        EXPECT_TRUE(has(err, stopped)) << err;
        EXPECT_TRUE(has(err, target + " left as it was\n")) << err;
        EXPECT_FALSE(encoder_alive()) << c.name;
        expect_old_file_alone(c.name);
        kill_encoder();
    }
}

// 1 while any process of group `group` lives (zombies do not count).
bool group_alive(pid_t group) {
    bool alive = false;
    DIR *d = opendir("/proc");
    while (struct dirent *e = d ? readdir(d) : nullptr) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        std::vector<unsigned char> bytes = varnTestReadFile(std::string("/proc/") + e->d_name + "/stat");
        std::string stat(bytes.begin(), bytes.end());
        size_t paren = stat.rfind(')');
        char state = 0;
        int parent = 0, pgrp = 0;
        if (paren == std::string::npos || sscanf(stat.c_str() + paren + 1, " %c %d %d", &state, &parent, &pgrp) != 3)
            continue;
        if (pgrp == group && state != 'Z') alive = true;
    }
    if (d) closedir(d);
    return alive;
}

// A program killed outright (SIGKILL, the out-of-memory killer) can clean up
// nothing itself: its guard process kills the encoder and removes the
// temporary file, at any point of the video (with the limiter's thread and
// with helpers too), and the old file stays as it was.
TEST_F(FakeEncoder, AKilledExportLeavesNoTemporaryFileAndNoEncoder) {
    // The second encoder goes on after its input ends (as ffmpeg moving a
    // long file's index): only the guard's kill ends it.
    const char *copies = "cat > \"$out\"", *lingers = "cat > \"$out\"; exec sleep 600";
    struct Case {
        const char *name;
        int reduce, jobs, frames;
        const char *encoder;
    } cases[] = {
        {"before the first frame", 0, 1, 0, copies},
        {"mid-video", 0, 1, 3, copies},
        {"mid-video, the encoder finishing its file", 0, 1, 3, lingers},
        {"with the limiter's thread", 1, 1, 3, lingers},
        {"with a helper", 0, 2, 2, copies},
        {"with a helper and the limiter's thread", 1, 2, 2, lingers},
    };
    for (const Case &c : cases) {
        fake_ffmpeg(c.encoder);
        unlink((dir + "/ffmpeg.pid").c_str());
        std::string err;
        int status = in_child([&] {
            reduce_flashing = c.reduce;
            varnVideoStartWorkers(c.jobs);
            int helper_frames = c.jobs > 1 ? c.frames / 2 : 0;  // frame 1 of the two
            if (video_worker > 0) {
                render(target, helper_frames, 10);
                pause();  // killed with worker 0
                _exit(0);
            }
            start_video(target, 10);
            // The encoder has started and made its file before the kill.
            for (int i = 0; i < 2000 && contents(dir + "/ffmpeg.pid").empty(); i++) usleep(5000);
            write_frames(c.frames - helper_frames);
            raise(SIGKILL);
        }, &err);
        EXPECT_EQ(status, 128 + SIGKILL) << c.name << ": " << err;
        pid_t group = atoi(contents(dir + "/ffmpeg.pid").c_str());
        ASSERT_GT(group, 0) << c.name << ": the encoder never started: " << err;
        // A couple of seconds is plenty; the limit only catches a guard that never acts.
        bool tidy = false;
        for (int i = 0; i < 400 && !tidy; i++) {
            tidy = files() == std::vector<std::string>{"show.mp4"} && !group_alive(group);
            if (!tidy) usleep(50000);
        }
        EXPECT_FALSE(group_alive(group)) << c.name << ": the encoder outlived the program";
        expect_old_file_alone(c.name);
        kill(-group, SIGKILL);
    }
}

// A reduced video's frames at sizes no grid divides (1080 rows in 12 cells
// of 90, 48 samples of 22.5; 1081 and 1921 in none; a row or a column
// alone): full frames of black and white by turns, so that the limiter
// spends the budget and dims over the whole picture. Every byte of every
// frame reaches the file, rows top first; the sanitizer build sees any
// sample, cell or blend reaching past a frame, a slot or the history.
TEST_F(FakeEncoder, ReducedFramesOfAnySizeReachTheFileWhole) {
    struct Size {
        int width, height;
    } sizes[] = {{1920, 1080}, {1366, 768}, {1921, 1081}, {2, 2}, {1, 1}, {641, 1}, {1, 481}};
    enum { FRAMES = 14 };
    for (const Size &z : sizes) {
        fake_ffmpeg("cat > \"$out\"");
        std::string label = std::to_string(z.width) + "x" + std::to_string(z.height), err;
        size_t frame = static_cast<size_t>(z.width) * z.height * video_bytes_per_pixel;
        EXPECT_EQ(in_child([&] {
            reduce_flashing = 1;
            start_video(target, FRAMES, z.width, z.height);
            std::vector<unsigned char> pixels(frame);
            for (int n = 0; n < FRAMES; n++) {
                std::fill(pixels.begin(), pixels.end(), n % 2 ? 255 : 0);
                varnVideoWriteFrame(pixels.data(), z.width, z.height);
            }
            varnVideoFinish();
        }, &err), 0) << label << ": " << err;
        std::string video = contents(target);
        ASSERT_EQ(video.size(), FRAMES * frame) << label << ": " << err;
        int dimmed = 0;
        for (int n = 0; n < FRAMES; n++) {
            const unsigned char *f = reinterpret_cast<const unsigned char *>(video.data()) + n * frame;
            if (n % 2 && f[frame - 2] != 255) dimmed++;  // a white frame's last red (alpha is kept)
        }
        if (frame >= 4 * 64 * 48) {
            EXPECT_GT(dimmed, 0) << label << ": the limiter never acted";
        }
        write_file(target, old_video);
    }
}

// A frame of another size than the video's is refused, before it reaches a
// slot sized for the video's.
TEST_F(FakeEncoder, AFrameOfAnotherSizeIsRefused) {
    fake_ffmpeg("cat > \"$out\"");
    for (int reduce = 0; reduce < 2; reduce++) {
        std::string err;
        EXPECT_EQ(in_child([&] {
            reduce_flashing = reduce;
            start_video(target, 10);
            write_frames(1);
            write_frames(1, SMALL_W + 1, SMALL_H + 1);
        }, &err), VARN_EXIT_FATAL) << err;
        EXPECT_TRUE(has(err, "quarrymoth: a frame of 65x49 in a 64x48 video\n")) << err;
        expect_old_file_alone(reduce ? "reduced" : "as made");
    }
}

// Frames from three processes reach the file in their order whatever order
// the processes finish them in (helper 1 draws slowly, helper 2 is ahead),
// as made and through the limiter's thread, where frames that flash
// nowhere go out byte for byte; small frames, and frames eight times the
// pipes' room, which every read and write takes in parts.
TEST_F(FakeEncoder, HelpersFramesReachTheFileInOrder) {
    enum { JOBS = 3 };
    struct Case {
        int width, height, frames;
    } cases[] = {{96, 54, 20}, {1921, 1081, 7}};
    for (const Case &c : cases)
        for (int reduce = 0; reduce < 2; reduce++) {
            fake_ffmpeg("cat > \"$out\"");
            std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                (reduce ? ", reduced" : ", as made"), err;
            size_t row = static_cast<size_t>(c.width) * video_bytes_per_pixel, frame = row * c.height;
            EXPECT_EQ(in_child([&] {
                reduce_flashing = reduce;
                varnVideoStartWorkers(JOBS);
                start_video(target, c.frames, c.width, c.height);
                std::vector<unsigned char> pixels(frame);
                for (int n = video_worker; n < c.frames && !varnVideoStopped(); n += JOBS) {
                    if (video_worker == 1) usleep(20000);
                    std::fill(pixels.begin(), pixels.end(), 90);
                    pixels[frame - row] = static_cast<unsigned char>(n);  // the frame's number in its first pixel
                    varnVideoWriteFrame(pixels.data(), c.width, c.height);
                }
                if (video_worker > 0) _exit(0);
                varnVideoFinish();
            }, &err), 0) << label << ": " << err;
            std::string video = contents(target);
            ASSERT_EQ(video.size(), c.frames * frame) << label << ": " << err;
            for (int n = 0; n < c.frames; n++)
                EXPECT_EQ(static_cast<unsigned char>(video[n * frame]), n) << label;
            EXPECT_EQ(static_cast<unsigned char>(video[frame - 1]), 90) << label << ": the rest of frame 0";
            write_file(target, old_video);
        }
}

// An encoder that takes no frame, or has not ended, for longer than the
// stall limit but works meanwhile (its file grows, it uses processor time:
// the faststart rewrite of a long video on a slow disk) is waited for, and
// its file kept.
TEST_F(FakeEncoder, AnEncoderAtWorkIsWaitedForPastTheStallLimit) {
    const std::string grows = "for i in 1 2 3 4 5 6; do sleep 0.5; echo >> \"$out\"; done";
    const std::string busy = "end=$(($(date +%s) + 3)); while [ $(date +%s) -lt $end ]; do :; done";
    const size_t small = SMALL_W * SMALL_H * video_bytes_per_pixel, large = 1024 * 768 * video_bytes_per_pixel;
    struct Case {
        std::string encoder;
        int width, height;
        size_t size;
    } cases[] = {
        // after the last frame: the file grows, or the processor time
        {"cat > \"$out\"; " + grows, SMALL_W, SMALL_H, 2 * small + 6},
        {"cat > \"$out\"; " + busy, SMALL_W, SMALL_H, 2 * small},
        // before the first frame (larger than the pipe holds): the file grows
        {": > \"$out\"; " + grows + "; cat >> \"$out\"", 1024, 768, 6 + 2 * large},
    };
    for (const Case &c : cases) {
        fake_ffmpeg(c.encoder);
        std::string err;
        EXPECT_EQ(in_child([&] {
            video_stall_seconds = 1;
            render(target, 2, 2, c.width, c.height);
            varnVideoFinish();
        }, &err), 0) << c.encoder << ": " << err;
        EXPECT_TRUE(has(err, "quarrymoth: video: " + target + " written, 2 frames")) << err;
        EXPECT_EQ(contents(target).size(), c.size) << c.encoder;
        EXPECT_EQ(files(), std::vector<std::string>{"show.mp4"}) << "no temporary file left";
    }
}

// Stopped by Ctrl+C while a helper is stuck in a frame: the file is finished
// with what was rendered, the stuck helper (which would never notice its
// closed pipe) does not hold anything up.
TEST_F(FakeEncoder, AStuckHelperDoesNotHoldUpTheFile) {
    fake_ffmpeg("cat > \"$out\"");
    std::string err;
    EXPECT_EQ(in_child([&] {
        varnVideoStartWorkers(2);
        if (video_worker == 1) {
            render(target, 1, 10);  // frame 1, then stuck before frame 3
            pause();
            _exit(0);
        }
        render(target, 1, 10);  // frame 0, and frame 1 passed on
        varnVideoFinish();      // the main loop's end after Ctrl+C
    }, &err), 0) << err;
    EXPECT_TRUE(has(err, "quarrymoth: video: stopped after 2 of 10 frames; " + target + " holds")) << err;
    EXPECT_EQ(contents(target).size(), 2u * SMALL_W * SMALL_H * video_bytes_per_pixel);
}

// A helper that fails has its own last lines printed with the failure, once;
// what it said before drawing (worker 0 says it too) is not repeated.
TEST_F(FakeEncoder, AHelpersOwnErrorReachesTheUser) {
    fake_ffmpeg("cat > \"$out\"");
    struct Case {
        const char *when;
        std::function<void(const std::string &)> helper;
        const char *failure, *said;
    };
    Case cases[] = {
        {"before drawing",
         [](const std::string &) { varnFatalf("out of memory for the frame capture"); },
         "(exit status 1)", "quarrymoth: helper process 1: out of memory for the frame capture\n"},
        {"while drawing",
         [](const std::string &t) {
             fputs("a warning worker 0 gives too\n", stderr);
             render(t, 0, 10);
             varnFatal("GL error 0x0505 at the end of a frame");
         },
         "(exit status 1)", "quarrymoth: helper process 1: GL error 0x0505 at the end of a frame\n"},
        {"hung", [](const std::string &) { pause(); }, "(drew nothing for 1 s)", ""},
    };
    for (const Case &c : cases) {
        std::string err;
        EXPECT_EQ(in_child([&] {
            video_stall_seconds = 1;
            varnVideoStartWorkers(2);
            if (video_worker == 1) {
                c.helper(target);
                _exit(0);
            }
            render(target, 3, 10);
            varnVideoFinish();
        }, &err), VARN_EXIT_FATAL) << c.when << ": " << err;
        EXPECT_TRUE(has(err, c.said)) << c.when << ": " << err;
        EXPECT_TRUE(has(err, "quarrymoth: a helper process drawing the video failed " +
                                 std::string(c.failure) + "; " + target + " holds the frames before it"))
            << c.when << ": " << err;
        EXPECT_FALSE(has(err, "worker 0 gives too")) << err;
        EXPECT_EQ(contents(target).size(), 1u * SMALL_W * SMALL_H * video_bytes_per_pixel)
            << c.when << ": frame 0 was drawn, frame 1 never came";
        write_file(target, old_video);
    }
}

// Any fatal error while the progress bar is drawn on a terminal (its line
// still open) starts on a line of its own, and what follows it too.
TEST_F(FakeEncoder, AFatalErrorStartsOnItsOwnLineAfterTheBar) {
    // The bar as a terminal shows it, after `done` frames.
    static auto bar = [](int done) {
        render_progress.terminal = 1;
        varnProgressReport(done, 1);
    };
    struct Case {
        const char *encoder;
        std::function<void(const std::string &)> run;
        std::string says;  // right after the bar's text
    } cases[] = {
        {"cat > \"$out\"; exec sleep 600",
         [](const std::string &t) {
             render(t, 2, 10);
             bar(2);
             varnFatal("GL error 0x0502 at the end of a frame");
         },
         "GL error 0x0502 at the end of a frame\nquarrymoth: video: stopped after 2 of 10 frames; "},
        {": > \"$out\"; exec sleep 600",
         [](const std::string &t) {
             video_stall_seconds = 1;
             start_video(t, 10, 1024, 768);
             bar(0);
             write_frames(3, 1024, 768);
         },
         "quarrymoth: ffmpeg stalled writing "},
        {"exit 3",
         [](const std::string &t) {
             start_video(t, 10);
             bar(0);
             sleep(1);  // the encoder has gone: the next frame finds no reader
             write_frames(1);
         },
         "quarrymoth: ffmpeg failed writing "},
        {"exit 3",
         [](const std::string &t) {
             capture_mode = CAPTURE_BMP;
             varnSetOutputDir((t + ".missing").c_str());
             varnCaptureStart(0, 1000);
             bar(0);
             unsigned char rgb[4 * 2 * 3] = {};
             varnWriteBmpFile(rgb, 4, 2);
         },
         "quarrymoth: cannot create "},
    };
    for (const Case &c : cases) {
        fake_ffmpeg(c.encoder);
        std::string err;
        EXPECT_EQ(in_child([&] { c.run(target); }, &err), VARN_EXIT_FATAL) << err;
        EXPECT_TRUE(has(err, " left \n" + c.says)) << err;
        EXPECT_FALSE(has(err, "\n\n")) << "no empty line: " << err;
        kill_encoder();
        write_file(target, old_video);
    }
}

}  // namespace
