// The three classic display modes draw exactly the frames they always drew.
//
// At 640x480, 800x600 and 1024x768 a fixed sequence of frames (the loading
// screen, then frames from every section of the show, on the offscreen
// context of the test support) is drawn in a child process of its own, since
// a context is opened once per process, and every frame is summed over the
// whole window (bars included) with a 64-bit FNV-1a hash of its RGB bytes.
// The real program's --capture path is checked the same way: two BMP files of
// a glow section, hashed whole.
//
// The reference (screens/frames_WxH.inc) was recorded with the build of
// commit dee4796, before the frame's size was taken from the letterbox
// rectangle and the render-target rule, by running this test with
// QUARRYMOTH_RECORD_FRAMES set to this directory:
//   QUARRYMOTH_RECORD_FRAMES=$PWD/tests/screens build/test_screens
// Record again only from a build known to draw the old frames.
//
// Hashes are exact, and llvmpipe's rounding depends on the Mesa release and
// on the processor's vector features (FMA, AVX2 and AVX-512 change the
// generated code). The reference therefore carries the renderer it was made
// on (GL_RENDERER, GL_VERSION and those processor features) and, per frame,
// the mean colour of an 8 x 6 grid of blocks. On the same renderer every
// frame must match byte for byte. On another renderer a frame whose hash
// differs is compared block by block instead (BLOCK_TOLERANCE), and the test
// says so on its output: it then catches gross changes (a letterbox moved by
// more than a few pixels, a lost glow, a wrong size), not a changed rounding
// and not a shift by a pixel (which moves a block's mean by one or two).
#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/random.h"
#include "gfx/loading_screen.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "show/frame_plan.h"
#include "show/timeline.h"
#include "sound/music_player.h"
#include "sound/show_clock.h"
#include "sound/sound_device.h"
#include "support/gl_context.h"
#include "support/show_assets.h"

namespace {

enum { BLOCKS_X = 8, BLOCKS_Y = 6 };
// How far a block's mean channel may move on another renderer.
const int BLOCK_TOLERANCE = 6;

struct ReferenceFrame {
    const char *what;    // "loading", "t=7.2", "capture 0"
    uint64_t hash;       // FNV-1a of the RGB bytes (of the whole file for a capture)
    const char *blocks;  // BLOCKS_Y x BLOCKS_X x RGB mean bytes, hex, bottom row first
};

struct Reference {
    int width, height;
    const char *renderer;  // GL_RENDERER | GL_VERSION | processor features
    const ReferenceFrame *frames;
    int count;
};

#include "screens/frames_640x480.inc"
#include "screens/frames_800x600.inc"
#include "screens/frames_1024x768.inc"

// Show times in every section: quiet frames, the flashes on beats one and
// nine, the zoom glow, the strobes, the cloud's grids, the end card and the
// last fade.
const float frame_times[] = {
    0.01f, 0.3f,   1.9f,  3.8f,  4.2f,  5.3f,  5.95f, 6.55f, 7.2f,  9.3f,  10.1f,
    10.3f, 11.0f,  12.625f, 14.3f, 14.6f, 16.6f, 19.6f, 20.6f, 21.4f, 22.7f, 23.6f,
    25.6f, 27.9f,  28.6f, 30.3f, 33.55f, 35.9f, 36.6f, 37.9f, 39.1f, 39.4f, 40.6f,
};
// The stretch the program captures: two frames of the cloud's zoom glow.
const char *const capture_stretch = "--from 21.4 --to 21.41";

uint64_t fnv1a(const unsigned char *p, size_t n) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

// Mean RGB of each block of a bottom-up RGB picture, as hex.
std::string block_means(const unsigned char *rgb, int width, int height, int row_bytes) {
    std::string out;
    for (int by = 0; by < BLOCKS_Y; by++) {
        for (int bx = 0; bx < BLOCKS_X; bx++) {
            int x0 = bx * width / BLOCKS_X, x1 = (bx + 1) * width / BLOCKS_X;
            int y0 = by * height / BLOCKS_Y, y1 = (by + 1) * height / BLOCKS_Y;
            for (int c = 0; c < 3; c++) {
                double sum = 0;
                for (int y = y0; y < y1; y++)
                    for (int x = x0; x < x1; x++) sum += rgb[(size_t)y * row_bytes + x * 3 + c];
                char hex[3];
                snprintf(hex, sizeof hex, "%02x", (int)lround(sum / ((double)(x1 - x0) * (y1 - y0))));
                out += hex;
            }
        }
    }
    return out;
}

// What the frames were drawn on: the GL renderer, its version, and the
// processor features that change llvmpipe's code.
std::string renderer_name() {
    std::string name = std::string((const char *)glGetString(GL_RENDERER)) + " | " +
                       (const char *)glGetString(GL_VERSION) + " |";
    FILE *f = fopen("/proc/cpuinfo", "r");
    char line[8192];
    std::string flags;
    while (f && fgets(line, sizeof line, f))
        if (strncmp(line, "flags", 5) == 0) {
            flags = std::string(" ") + line;
            break;
        }
    if (f) fclose(f);
    for (const char *feature : {"sse4_1", "avx", "avx2", "fma", "avx512f"})
        if (flags.find(std::string(" ") + feature + " ") != std::string::npos ||
            flags.find(std::string(" ") + feature + "\n") != std::string::npos)
            name += std::string(" ") + feature;
    return name;
}

// One line per frame of the window: "<what> <hash> <blocks>".
void emit_window(FILE *out, const char *what) {
    std::vector<unsigned char> rgb((size_t)screen_width * screen_height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screen_width, screen_height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    fprintf(out, "%s %016llx %s\n", what, (unsigned long long)fnv1a(rgb.data(), rgb.size()),
            block_means(rgb.data(), screen_width, screen_height, screen_width * 3).c_str());
}

// The child: the context at width x height, the assets, the loading screen at
// a fixed progress and the frames, written to `out`; the first line names the
// renderer.
void draw_frames(int width, int height, FILE *out) {
    SDL_setenv_unsafe("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_setenv_unsafe("SDL_AUDIODRIVER", "dummy", 1);
    music_output = SOUND_OUTPUT_MANUAL;  // the spectrum follows the seeks alone
    varnTestOpenContext(width, height);
    varnTestLoadShowAssets();
    fprintf(out, "renderer %s\n", renderer_name().c_str());

    // The loading screen, half way up (its frame is presented by a swap that
    // leaves the offscreen surface as drawn; a step that comes too soon after
    // the last frame holds its frame back for the end of loading to draw).
    loading_done = 0;
    loading_progress = 8.0f;
    varnLoadingStep();
    varnLoadingEnd();
    emit_window(out, "loading");
    loading_done = 1;

    varnMusicOpen("data/soundtrack.ogg", 138.0f, 0);
    // As the show's frames come: the star fields are built on their scenes'
    // first frames, and the first clears of the show also wipe the bars.
    for (int s = 0; s < show_section_count; s++) {
        varnSeekMs(varnPatternsToMs(show_sections[s].from + 0.01f, music_tempo));
        show_timeline_at(show_sections[s].from + 0.01f);
    }
    for (int i = 0; i < 8; i++) show_timeline_at(0.5f);
    for (float t : frame_times) {
        varnSeekMs(varnPatternsToMs(t, music_tempo));
        random_seed = 0x5eed;
        show_timeline_at(t);
        char what[32];
        snprintf(what, sizeof what, "t=%g", t);
        emit_window(out, what);
    }
    fflush(out);
}

struct DrawnFrame {
    std::string what;
    uint64_t hash;
    std::string blocks;
};

struct Drawn {
    std::string renderer;
    std::vector<DrawnFrame> frames;
};

void parse_line(const std::string &line, Drawn *d) {
    if (line.compare(0, 9, "renderer ") == 0) {
        d->renderer = line.substr(9);
        return;
    }
    char what[64], blocks[1024];
    unsigned long long hash;
    if (sscanf(line.c_str(), "%63s %llx %1023s", what, &hash, blocks) == 3) d->frames.push_back({what, hash, blocks});
}

// Draws the frames in a child process and reads them back.
Drawn draw_in_child(int width, int height) {
    Drawn d;
    int fd[2];
    if (pipe(fd) != 0) return d;
    pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        FILE *out = fdopen(fd[1], "w");
        draw_frames(width, height, out);
        fclose(out);
        _exit(0);
    }
    close(fd[1]);
    FILE *in = fdopen(fd[0], "r");
    char line[2048];
    while (fgets(line, sizeof line, in)) {
        std::string s = line;
        if (!s.empty() && s.back() == '\n') s.pop_back();
        parse_line(s, &d);
    }
    fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the drawing process failed";
    return d;
}

std::vector<unsigned char> read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The program's own --capture at width x height: its files hashed whole, the
// blocks taken from their pixels.
void capture_with_program(int width, int height, Drawn *d) {
    char dir[] = "/tmp/quarrymoth_frames_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen "
                                      "SDL_AUDIODRIVER=dummy QUARRYMOTH_NO_MESSAGE_BOXES=1 '") +
                          QUARRYMOTH_BINARY_DIR + "/quarrymoth' --capture '" + dir + "' --mode " +
                          std::to_string(width) + "x" + std::to_string(height) + " " + capture_stretch +
                          " >/dev/null 2>&1";
    EXPECT_EQ(system(command.c_str()), 0) << command;
    for (int n = 0;; n++) {
        char name[64];
        snprintf(name, sizeof name, "/prk%05d.bmp", n);
        std::string path = std::string(dir) + name;
        std::vector<unsigned char> bmp = read_file(path);
        if (bmp.empty()) break;
        unlink(path.c_str());
        if (bmp.size() < 54) continue;
        int row_bytes = (width * 3 + 3) / 4 * 4;
        std::string blocks = bmp.size() >= 54 + (size_t)row_bytes * height
                                 ? block_means(bmp.data() + 54, width, height, row_bytes)
                                 : std::string("short");
        // The blocks of a BMP are in BGR; the hash is of the whole file.
        d->frames.push_back({"capture_" + std::to_string(n), fnv1a(bmp.data(), bmp.size()), blocks});
    }
    rmdir(dir);
}

// Writes the reference of one mode as an include file.
void record(const char *directory, int width, int height, const Drawn &d) {
    std::string path = std::string(directory) + "/frames_" + std::to_string(width) + "x" + std::to_string(height) + ".inc";
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    fprintf(f, "// Frames of the %dx%d mode, recorded by classic_frames_test.cpp (see there).\n", width, height);
    fprintf(f, "const ReferenceFrame frames_%dx%d[] = {\n", width, height);
    for (const DrawnFrame &frame : d.frames)
        fprintf(f, "    {\"%s\", 0x%016llxull,\n     \"%s\"},\n", frame.what.c_str(), (unsigned long long)frame.hash,
                frame.blocks.c_str());
    fprintf(f, "};\n");
    fprintf(f, "const Reference reference_%dx%d = {%d, %d, \"%s\", frames_%dx%d,\n", width, height, width, height,
            d.renderer.c_str(), width, height);
    fprintf(f, "    (int)(sizeof frames_%dx%d / sizeof frames_%dx%d[0])};\n", width, height, width, height);
    fclose(f);
}

// The largest difference of one block's channel between two block strings.
int worst_block_difference(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return 255;
    int worst = 0;
    for (size_t i = 0; i + 1 < a.size(); i += 2) {
        int x = (int)strtol(a.substr(i, 2).c_str(), nullptr, 16), y = (int)strtol(b.substr(i, 2).c_str(), nullptr, 16);
        worst = std::max(worst, std::abs(x - y));
    }
    return worst;
}

void expect_reference_frames(const Reference &ref) {
    Drawn d = draw_in_child(ref.width, ref.height);
    capture_with_program(ref.width, ref.height, &d);
    if (const char *directory = getenv("QUARRYMOTH_RECORD_FRAMES")) {
        record(directory, ref.width, ref.height, d);
        GTEST_SKIP() << "recorded the frames into " << directory;
    }
    ASSERT_EQ((int)d.frames.size(), ref.count) << "frames drawn";
    bool same_renderer = d.renderer == ref.renderer;
    int rounded = 0;
    for (int i = 0; i < ref.count; i++) {
        const ReferenceFrame &want = ref.frames[i];
        const DrawnFrame &got = d.frames[i];
        SCOPED_TRACE(want.what);
        ASSERT_EQ(got.what, want.what);
        if (got.hash == want.hash) continue;
        if (same_renderer) {
            ADD_FAILURE() << "the frame differs from the reference (same renderer: the picture changed); worst block "
                          << worst_block_difference(got.blocks, want.blocks);
            continue;
        }
        int worst = worst_block_difference(got.blocks, want.blocks);
        EXPECT_LE(worst, BLOCK_TOLERANCE) << "the frame differs from the reference beyond another renderer's rounding";
        rounded++;
    }
    if (rounded)
        printf("NOTE: %d of %d frames differ from the reference's bytes but not in their blocks: the reference was "
               "made on\n  %s\nand this is\n  %s\n",
               rounded, ref.count, ref.renderer, d.renderer.c_str());
}

TEST(ClassicFrames, SameFramesAt640x480) { expect_reference_frames(reference_640x480); }

TEST(ClassicFrames, SameFramesAt800x600) { expect_reference_frames(reference_800x600); }

TEST(ClassicFrames, SameFramesAt1024x768) { expect_reference_frames(reference_1024x768); }

}  // namespace
