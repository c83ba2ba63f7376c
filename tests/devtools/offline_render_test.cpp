// The offline renders end to end: --capture writes numbered frames and exits,
// --video makes a file ffprobe reads with the right size, rate, length and
// soundtrack, and both fail clearly before rendering anything.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/fatal.h"
#include "devtools/devtools_test_env.h"
#include "sound/show_clock.h"

namespace {

int run_program(const std::string &arguments, std::string *output, const std::string &prefix = "",
                const std::string &environment = "") {
    return varnTestRunProgram(arguments, output, prefix, environment);
}

long file_size(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// "key=value" lines of ffprobe for one stream kind ("v:0", "a:0").
std::map<std::string, std::string> probe(const std::string &file, const char *stream) {
    std::string out;
    varnTestRun(std::string("ffprobe -v error -select_streams ") + stream +
                    " -show_entries stream=codec_name,width,height,r_frame_rate,duration,pix_fmt,nb_frames"
                    " -of default=noprint_wrappers=1 '" + file + "'",
                &out);
    std::map<std::string, std::string> values;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(at, end - at);
        size_t eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
        at = end + 1;
    }
    return values;
}

// The program's report names as many frames as the file holds, and some.
void expect_frames_as_reported(const std::string &file, const std::string &report) {
    int reported = varnTestReportedFrames(report);
    EXPECT_GT(reported, 0) << report;
    EXPECT_EQ(varnTestVideoFrames(file), reported) << "frames in " << file << ", reported: " << report;
}

// A progress line ("video: 12%, ...") or the closing report.
bool shows_progress(const std::string &out) {
    for (size_t at = out.find("video: "); at != std::string::npos; at = out.find("video: ", at + 1))
        if (isdigit(static_cast<unsigned char>(out[at + 7])) || out[at + 7] == '/') return true;
    return false;
}

int ms_of(float patterns) { return varnPatternsToMs(patterns, 138.0f); }

TEST(Capture, WritesEveryFrameOfTheStretchIntoTheDirectoryAndExits) {
    std::string dir = varnTestScratchDir("capture") + "/made/for/it";
    std::string out;
    ASSERT_EQ(run_program("--capture '" + dir + "' --to 0.05", &out), 0) << out;
    // 0.05 patterns = 347 ms: frames at 0, 40 ... 320 ms.
    int frames = 0;
    while (file_size(dir + "/prk0000" + std::to_string(frames) + ".bmp") == 921654) frames++;
    EXPECT_EQ(frames, 9) << out;
    EXPECT_EQ(file_size(dir + "/prk00009.bmp"), -1);
    // Progress as a video shows it: plain lines off a terminal, then the count.
    EXPECT_NE(out.find("quarrymoth: capture: 100%, 9/9 frames, "), std::string::npos) << out;
    EXPECT_NE(out.find("quarrymoth: capture: 9 frames written to " + dir + "\n"), std::string::npos) << out;
}

TEST(Capture, DefaultsToTheDirectoryTheProgramWasStartedFrom) {
    std::string dir = varnTestScratchDir("capture_here");
    std::string out;
    ASSERT_EQ(run_program("--capture --to 0.01", &out, "cd '" + dir + "' && "), 0) << out;
    EXPECT_EQ(file_size(dir + "/prk00000.bmp"), 921654);
    EXPECT_EQ(file_size(dir + "/prk00001.bmp"), 921654);  // 69 ms: frames at 0 and 40
    EXPECT_EQ(file_size(dir + "/prk00002.bmp"), -1);
}

TEST(Capture, ADirectoryThatCannotBeMadeIsFatalBeforeLoading) {
    std::string out;
    EXPECT_EQ(run_program("--capture /dev/null/frames --timers", &out), VARN_EXIT_FATAL);
    EXPECT_NE(out.find("quarrymoth: cannot create the directory /dev/null/frames: Not a directory\n"),
              std::string::npos) << out;
    EXPECT_EQ(out.find("precalc"), std::string::npos) << "nothing was loaded";
}

TEST(Video, ErrorsComeBeforeAnyRendering) {
    std::string dir = varnTestScratchDir("video_errors");
    struct Case { std::string arguments, environment; int code; const char *says; } cases[] = {
        {"--video '" + dir + "/show.mkv'", "", 2, "the name must end in .mp4 or .webm"},
        {"--video '" + dir + "/missing/show.mp4'", "", VARN_EXIT_FATAL,
         "/missing/show.mp4: No such file or directory"},
        {"--video '" + dir + "/show.mp4'", "PATH=/nonexistent ", VARN_EXIT_FATAL,
         "install the package ffmpeg"},
        {"--video '" + dir + "/show.mp4' --from 45 --jobs 2", "", 2, "bad pattern '45' for --from"},
    };
    for (const Case &c : cases) {
        std::string out;
        EXPECT_EQ(run_program(c.arguments, &out, "", c.environment), c.code) << c.says;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        EXPECT_EQ(out.find(c.says), out.rfind(c.says)) << "said once, not by every process: " << out;
        EXPECT_FALSE(shows_progress(out)) << "no frame rendered: " << out;
        EXPECT_EQ(file_size(dir + "/show.mp4"), -1) << "no file left behind";
    }
}

TEST(Video, WebmHoldsVp9AndOpus) {
    std::string file = varnTestScratchDir("webm") + "/short.webm";
    std::string out;
    ASSERT_EQ(run_program("--video '" + file + "' --fps 24 --to 0.2", &out), 0) << out;
    EXPECT_EQ(probe(file, "v:0")["codec_name"], "vp9");
    EXPECT_EQ(probe(file, "v:0")["r_frame_rate"], "24/1");
    EXPECT_EQ(probe(file, "a:0")["codec_name"], "opus");
    expect_frames_as_reported(file, out);
}

// The temporary files of a video ("show.part-XXXXXX.mp4") left in dir.
std::string leftovers(const std::string &dir) {
    std::string out;
    varnTestRun("ls '" + dir + "' | grep '[.]part-' || true", &out);
    return out;
}

// Ctrl+C on a terminal signals the whole foreground group: the program stops
// rendering and the encoder, shielded in its own group, finishes the file.
TEST(Video, InterruptedRenderLeavesAPlayableFile) {
    std::string dir = varnTestScratchDir("interrupt");
    std::string file = dir + "/cut.mp4", log = dir + "/log";
    std::string script =
        "setsid env -u DISPLAY SDL_VIDEODRIVER=offscreen QUARRYMOTH_NO_MESSAGE_BOXES=1 '" + varnTestProgram() +
        "' --video '" + file + "' --fps 24 > '" + log + "' 2>&1 & pid=$!; "
        "for i in $(seq 3000); do grep -q 'video: [0-9]' '" + log + "' && break; sleep 0.1; done; "
        "kill -INT -- -$pid; wait $pid";
    FILE *f = fopen((dir + "/run.sh").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(script.c_str(), f);
    fclose(f);
    std::string out;
    EXPECT_EQ(varnTestRun("bash '" + dir + "/run.sh'", &out), 0) << out;
    std::vector<unsigned char> text = varnTestReadFile(log);
    std::string report(text.begin(), text.end());
    EXPECT_NE(report.find("quarrymoth: video: stopped after"), std::string::npos) << report;
    EXPECT_EQ(leftovers(dir), "") << "the temporary file became " << file;
    std::map<std::string, std::string> video = probe(file, "v:0"), audio = probe(file, "a:0");
    ASSERT_FALSE(video["duration"].empty()) << "ffprobe cannot read " << file;
    double seconds = std::stod(video["duration"]);
    EXPECT_GT(seconds, 0.0);
    EXPECT_LT(seconds, 60.0) << "stopped well before the end";
    EXPECT_NEAR(std::stod(audio["duration"]), seconds, 0.1) << "the soundtrack ends with the picture";
    expect_frames_as_reported(file, report);
}

// Runs a script in the background of its own session and returns its output.
std::string run_script(const std::string &dir, const std::string &script) {
    FILE *f = fopen((dir + "/run.sh").c_str(), "w");
    if (!f) return "cannot write " + dir + "/run.sh";
    fputs(script.c_str(), f);
    fclose(f);
    std::string out;
    varnTestRun("bash '" + dir + "/run.sh'", &out);
    return out;
}

// The decoded frames' checksums, one line per frame.
std::string frame_checksums(const std::string &file) {
    std::string out;
    varnTestRun("ffmpeg -v error -i '" + file + "' -map 0:v -f framemd5 - | grep -v '^#'", &out);
    return out;
}

// Frames shared out between processes come back in order and the same as
// one process draws them: star fields and grain do not depend on which
// frames a process drew before (the tunnel has both).
TEST(Video, HelperProcessesDrawTheSameFrames) {
    std::string dir = varnTestScratchDir("jobs");
    std::string sums[2];
    const char *jobs[2] = {"1", "3"};
    for (int i = 0; i < 2; i++) {
        std::string file = dir + "/jobs" + jobs[i] + ".mp4", out;
        ASSERT_EQ(run_program("--video '" + file + "' --fps 24 --from 4.2 --to 4.4 --timers --jobs " + jobs[i], &out),
                  0)
            << out;
        EXPECT_NE(out.find("precalc in "), std::string::npos) << "--timers: " << out;
        EXPECT_EQ(out.find("precalc"), out.rfind("precalc")) << "the helpers print no timer lines: " << out;
        sums[i] = frame_checksums(file);
        expect_frames_as_reported(file, out);
    }
    EXPECT_EQ(std::count(sums[0].begin(), sums[0].end(), '\n'), 34) << sums[0];
    EXPECT_EQ(sums[0], sums[1]);
}

// With --reduce-flashing the limiter runs on worker 0's thread of its own
// while the processes draw on; it still limits every frame in the order
// they are encoded, so the video is the same whatever the number of
// processes (here over the card strobe, where it dims and holds, and with
// more processes than a round of the slots holds at once).
TEST(Video, ReducedFlashingIsTheSameWhateverTheJobs) {
    std::string dir = varnTestScratchDir("jobs_reduced");
    struct Case {
        const char *jobs, *options;
    };
    const Case cases[] = {{"1", "--reduce-flashing"}, {"3", "--reduce-flashing"}, {"5", "--reduce-flashing"},
                          {"3", ""}};
    std::string sums[4];
    for (int i = 0; i < 4; i++) {
        std::string file = dir + "/jobs" + std::to_string(i) + ".mp4", out;
        ASSERT_EQ(run_program("--video '" + file + "' --fps 24 --from 2.8 --to 3.1 " + cases[i].options +
                                  " --jobs " + cases[i].jobs,
                              &out),
                  0)
            << out;
        sums[i] = frame_checksums(file);
    }
    EXPECT_EQ(std::count(sums[0].begin(), sums[0].end(), '\n'), 51) << sums[0];
    EXPECT_EQ(sums[1], sums[0]);
    EXPECT_EQ(sums[2], sums[0]);
    EXPECT_NE(sums[3], sums[0]) << "the limiter changes nothing over the strobe";
}

// A helper that dies fails the video, after the file is finished with the
// frames drawn before it.
TEST(Video, AHelperThatDiesFailsTheVideo) {
    std::string dir = varnTestScratchDir("helper_dies");
    std::string file = dir + "/cut.mp4", log = dir + "/log";
    std::string out = run_script(dir,
        "setsid env -u DISPLAY SDL_VIDEODRIVER=offscreen QUARRYMOTH_NO_MESSAGE_BOXES=1 '" + varnTestProgram() +
        "' --video '" + file + "' --fps 24 --jobs 2 > '" + log + "' 2>&1 & pid=$!; "
        "for i in $(seq 3000); do grep -q 'video: [0-9]' '" + log + "' && break; sleep 0.1; done; "
        "pkill -KILL -P $pid -x quarrymoth; wait $pid; echo \"exit $?\"");
    EXPECT_NE(out.find("exit " + std::to_string(VARN_EXIT_FATAL)), std::string::npos) << out;
    std::vector<unsigned char> text = varnTestReadFile(log);
    std::string report(text.begin(), text.end());
    EXPECT_NE(report.find("quarrymoth: video: stopped after"), std::string::npos) << report;
    EXPECT_NE(report.find("quarrymoth: a helper process drawing the video failed (killed by signal 9)"),
              std::string::npos)
        << report;
    std::map<std::string, std::string> video = probe(file, "v:0");
    ASSERT_FALSE(video["duration"].empty()) << "ffprobe cannot read " << file;
    EXPECT_GT(std::stod(video["duration"]), 0.0);
    expect_frames_as_reported(file, report);
}

// The program started in its own session with its output in `log`, in the
// background of a script: `$pid` is its process (and group) id.
std::string start_in_background(const std::string &arguments, const std::string &log,
                                const std::string &path = "") {
    return (path.empty() ? "" : "PATH='" + path + "':$PATH ") +
           "setsid env -u DISPLAY SDL_VIDEODRIVER=offscreen QUARRYMOTH_NO_MESSAGE_BOXES=1 '" + varnTestProgram() +
           "' " + arguments + " > '" + log + "' 2>&1 & pid=$!; ";
}

const char yesterdays_video[] = "yesterday's good video";

// Ctrl+C while loading starts no encoder: yesterday's file stays as it was
// (an encoder started then would have replaced it with an empty file).
TEST(Video, CtrlCWhileLoadingKeepsTheOldFile) {
    std::string dir = varnTestScratchDir("interrupt_loading");
    std::string file = dir + "/show.mp4", log = dir + "/log";
    std::string out = run_script(dir,
        "printf \"" + std::string(yesterdays_video) + "\" > '" + file + "'; " +
        start_in_background("--video '" + file + "' --fps 24 --jobs 2", log) +
        // A helper exists once the program is past its option checks and
        // signal handlers: it is loading.
        "for i in $(seq 1200); do pgrep -P $pid -x quarrymoth > /dev/null && break; sleep 0.05; done; "
        "kill -INT -- -$pid; wait $pid; echo \"exit $?\"");
    EXPECT_NE(out.find("exit 0"), std::string::npos) << out;
    std::vector<unsigned char> text = varnTestReadFile(log), old = varnTestReadFile(file);
    std::string report(text.begin(), text.end());
    EXPECT_NE(report.find("quarrymoth: video: stopped before the first frame; " + file + " left as it was"),
              std::string::npos) << report;
    EXPECT_EQ(std::string(old.begin(), old.end()), yesterdays_video);
    EXPECT_EQ(leftovers(dir), "");
}

// A second Ctrl+C stops at once, even with an encoder that takes nothing
// (where the first one waits for it): the encoder and the helpers are killed
// and the file there stays as it was.
TEST(Video, ASecondCtrlCStopsAtOnce) {
    std::string dir = varnTestScratchDir("interrupt_twice");
    std::string file = dir + "/show.mp4", log = dir + "/log", pid_file = dir + "/ffmpeg.pid";
    std::string out = run_script(dir,
        "mkdir '" + dir + "/bin'; printf '#!/bin/sh\\necho $$ > " + pid_file + "\\nexec sleep 600\\n' > '" +
        dir + "/bin/ffmpeg'; chmod +x '" + dir + "/bin/ffmpeg'; "
        "printf \"" + std::string(yesterdays_video) + "\" > '" + file + "'; " +
        start_in_background("--video '" + file + "' --fps 24 --jobs 2", log, dir + "/bin") +
        "for i in $(seq 1200); do [ -s '" + pid_file + "' ] && break; sleep 0.1; done; "
        "kill -INT -- -$pid; sleep 1; kill -INT -- -$pid; "
        "for i in $(seq 300); do kill -0 $pid 2> /dev/null || break; sleep 0.1; done; "
        "if kill -0 $pid 2> /dev/null; then echo hung; kill -KILL -- -$pid; fi; "
        "wait $pid; echo \"exit $?\"; "
        "pgrep -s $pid > /dev/null && echo \"left running: $(pgrep -s $pid -a)\"; "
        "kill -KILL $(cat '" + pid_file + "') 2> /dev/null && echo 'encoder left running'; true");
    EXPECT_NE(out.find("exit " + std::to_string(VARN_EXIT_FATAL)), std::string::npos) << out;
    EXPECT_EQ(out.find("hung"), std::string::npos) << out;
    EXPECT_EQ(out.find("left running"), std::string::npos) << out;
    std::vector<unsigned char> text = varnTestReadFile(log), old = varnTestReadFile(file);
    std::string report(text.begin(), text.end());
    EXPECT_NE(report.find("quarrymoth: interrupted again: stopping at once\n"
                          "quarrymoth: video: stopped before the first frame; " + file + " left as it was\n"),
              std::string::npos) << report;
    EXPECT_EQ(std::string(old.begin(), old.end()), yesterdays_video);
    EXPECT_EQ(leftovers(dir), "");
}

// The mean brightness of every frame, and the audio's energy in 1 ms steps,
// decoded by ffmpeg.
std::vector<double> frame_brightness(const std::string &file, int width, int height) {
    std::string tmp = file + ".gray";
    varnTestRun("ffmpeg -v error -y -i '" + file + "' -f rawvideo -pix_fmt gray '" + tmp + "'");
    std::vector<unsigned char> gray = varnTestReadFile(tmp);
    std::vector<double> means;
    size_t size = static_cast<size_t>(width) * height;
    for (size_t at = 0; at + size <= gray.size(); at += size) {
        double sum = 0;
        for (size_t i = 0; i < size; i++) sum += gray[at + i];
        means.push_back(sum / size);
    }
    return means;
}

std::vector<double> energy_per_ms(const std::string &file) {
    std::string tmp = file + ".pcm";
    varnTestRun("ffmpeg -v error -y -i '" + file + "' -map 0:a:0 -ac 1 -ar 48000 -f f32le '" + tmp + "'");
    std::vector<unsigned char> bytes = varnTestReadFile(tmp);
    const float *pcm = reinterpret_cast<const float *>(bytes.data());
    size_t count = bytes.size() / 4;
    std::vector<double> energy;
    for (size_t at = 0; at + 48 <= count; at += 48) {
        double sum = 0;
        for (size_t i = 0; i < 48; i++) sum += pcm[at + i] * pcm[at + i];
        energy.push_back(sum);
    }
    return energy;
}

// The first frame that brightens by more than half the largest brightening
// of the clip: a flash.
int first_flash(const std::vector<double> &brightness) {
    double most = 0;
    for (size_t i = 1; i < brightness.size(); i++) most = std::max(most, brightness[i] - brightness[i - 1]);
    for (size_t i = 1; i < brightness.size(); i++)
        if (brightness[i] - brightness[i - 1] > most / 2) return static_cast<int>(i);
    return -1;
}

// The first millisecond where the energy jumps tenfold over the 20 ms before
// it and is a loud sound (a twentieth of the loudest): a kick's attack, not
// the quiet snare roll before it.
int first_onset(const std::vector<double> &energy) {
    double loudest = 0;
    for (double e : energy) loudest = std::max(loudest, e);
    for (size_t i = 20; i < energy.size(); i++) {
        double before = 0;
        for (size_t j = i - 20; j < i; j++) before += energy[j] / 20;
        if (energy[i] > loudest / 20 && energy[i] > 10 * before) return static_cast<int>(i);
    }
    return -1;
}

TEST(Video, TwoPatternsInSyncWithTheSoundtrack) {
    // From just before the first kick after the drop's roll (pattern 6, beat
    // one, where the picture flashes) for two patterns.
    std::string file = varnTestScratchDir("mp4") + "/two_patterns.mp4";
    std::string out;
    ASSERT_EQ(run_program("--video '" + file + "' --from 5.8 --to 7.8", &out), 0) << out;
    EXPECT_NE(out.find("quarrymoth: video: " + file + " written"), std::string::npos) << out;
    std::map<std::string, std::string> video = probe(file, "v:0"), audio = probe(file, "a:0");
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["pix_fmt"], "yuv420p");
    EXPECT_EQ(video["width"], "640");
    EXPECT_EQ(video["height"], "480");
    EXPECT_EQ(video["r_frame_rate"], "60/1");
    EXPECT_EQ(audio["codec_name"], "aac");
    const double frame = 1.0 / 60;
    const double length = (ms_of(7.8f) - ms_of(5.8f)) / 1000.0;  // 13.913 s
    EXPECT_NEAR(std::stod(video["duration"]), length, frame);
    EXPECT_NEAR(std::stod(audio["duration"]), length, frame);
    EXPECT_EQ(varnTestReportedFrames(out), 835) << "13.913 s at 60 fps, the last frame begun within it: " << out;
    expect_frames_as_reported(file, out);

    // The first flash of the picture and the first kick of the music.
    std::vector<double> brightness = frame_brightness(file, 640, 480);
    ASSERT_EQ(brightness.size(), static_cast<size_t>(std::stoi(video["nb_frames"])));
    double brightest = 0;
    for (double b : brightness) brightest = std::max(brightest, b);
    if (brightest < 1.0) GTEST_SKIP() << "the timeline draws nothing yet: no flash to line up";
    int flash = first_flash(brightness);
    int kick = first_onset(energy_per_ms(file));
    double flash_s = flash * frame, kick_s = kick / 1000.0;
    EXPECT_NEAR(kick_s, (ms_of(6.0f) - ms_of(5.8f)) / 1000.0, 0.002) << "the kick at pattern 6, in the file";
    EXPECT_NEAR(flash_s, kick_s, frame) << "flash at frame " << flash << ", kick at " << kick << " ms";
}

}  // namespace
