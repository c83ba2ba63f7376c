// flash_check: photosensitivity analysis of a video or of the show's own
// frames (flash_analysis.h has the definitions).
//
//   flash_check --size WxH [--fps N] [--every S | --sections T1,T2,...] [--tiles] [FILE]
//       raw RGB frames, 8 bits a channel, rows top to bottom (ffmpeg -f
//       rawvideo -pix_fmt rgb24), from FILE or the standard input ("-")
//   flash_check --bmp DIR [--fps N] [...]
//       the show's frame capture: DIR/prk00000.bmp, prk00001.bmp ... in turn
//
// Prints a table by time (every S seconds, default 1, or by sections
// starting at the given seconds): the highest general and red flash rates
// over a quarter of the picture, a second's transitions halved, the same
// (general) over a quarter of the busiest of its 3 x 3 tiles with --tiles,
// and the failures in that stretch; then each failing stretch and the
// verdict. --tiles judges each tile as a screen too.
// Exit code 0 when nothing fails, 1 on any failure, 2 for a bad command line
// or unreadable input.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "flash_analysis.h"

namespace {

void usage(FILE *out) {
    fprintf(out,
            "Usage: flash_check --size WxH [--fps N] [--every S | --sections T1,T2,...] [--tiles] [FILE|-]\n"
            "       flash_check --bmp DIR [--fps N] [--every S | --sections T1,T2,...] [--tiles]\n"
            "Raw RGB frames (ffmpeg -f rawvideo -pix_fmt rgb24) or the show's prk*.bmp frames;\n"
            "the frame rate defaults to 60. --tiles judges each of 3 x 3 tiles as a screen too.\n");
}

// Frames from a raw stream or a numbered BMP capture.
struct FrameSource {
    FILE *raw = nullptr;
    std::string bmp_dir;
    int bmp_number = 0;
    int width = 0, height = 0;
};

// The size of the first BMP file, 0 when there is none.
int bmp_size(const char *path, int *width, int *height) {
    FILE *f = fopen(path, "rb");
    if (!f) return 0;
    unsigned char h[54];
    int ok = fread(h, 1, sizeof h, f) == sizeof h && h[0] == 'B' && h[1] == 'M' && h[28] == 24;
    fclose(f);
    if (!ok) return 0;
    auto word = [&](int at) {
        return static_cast<int32_t>(h[at] | h[at + 1] << 8 | h[at + 2] << 16 | static_cast<uint32_t>(h[at + 3]) << 24);
    };
    *width = word(18);
    int32_t hh = word(22);
    *height = hh < 0 ? -hh : hh;
    return *width > 0 && *height > 0;
}

// The next frame into rgb (rows top to bottom); 0 at the end.
int read_frame(FrameSource *s, std::vector<uint8_t> *rgb) {
    size_t row = 3 * static_cast<size_t>(s->width);
    if (s->raw) return fread(rgb->data(), 1, rgb->size(), s->raw) == rgb->size();
    char path[4200];
    snprintf(path, sizeof path, "%s/prk%05d.bmp", s->bmp_dir.c_str(), s->bmp_number);
    FILE *f = fopen(path, "rb");
    if (!f) return 0;
    s->bmp_number++;
    unsigned char header[54];
    size_t padded = (row + 3) / 4 * 4;
    std::vector<uint8_t> line(padded);
    int ok = fread(header, 1, sizeof header, f) == sizeof header;
    // Bottom-up BGR rows; the analysis takes rows in either order.
    for (int y = 0; ok && y < s->height; y++) {
        ok = fread(line.data(), 1, padded, f) == padded;
        uint8_t *out = rgb->data() + row * y;
        for (int x = 0; ok && x < s->width; x++) {
            out[3 * x] = line[3 * x + 2];
            out[3 * x + 1] = line[3 * x + 1];
            out[3 * x + 2] = line[3 * x];
        }
    }
    fclose(f);
    return ok;
}

// "m:ss.s"
std::string clock_text(double seconds) {
    char text[32];
    int m = static_cast<int>(seconds / 60);
    snprintf(text, sizeof text, "%d:%04.1f", m, seconds - 60 * m);
    return text;
}

std::string failure_names(int failures) {
    std::string s;
    if (failures & FLASH_GENERAL) s += "general flash";
    if (failures & FLASH_RED) s += std::string(s.empty() ? "" : ", ") + "red flash";
    if (failures & FLASH_EXTENDED) s += std::string(s.empty() ? "" : ", ") + "extended flashing";
    if (failures & FLASH_IN_TILE) s += " in a tile";
    return s;
}

// One row of the table: the frames [from, to).
void print_row(const FlashVerdict &v, const std::vector<FlashFrame> &frames, uint32_t from, uint32_t to) {
    int peak = 0, red_peak = 0, tile_peak = 0, failures = 0;
    uint32_t failed = 0;
    for (uint32_t f = from; f < to && f < frames.size(); f++) {
        if (frames[f].transitions > peak) peak = frames[f].transitions;
        if (frames[f].red_transitions > red_peak) red_peak = frames[f].red_transitions;
        for (int t = 0; v.tiles && t < FLASH_TILES; t++) {
            if (frames[f].tile_transitions[t] > tile_peak) tile_peak = frames[f].tile_transitions[t];
        }
        int bits = flash_verdict_frame(&v, f);
        failures |= bits;
        failed += bits != 0;
    }
    if (to > frames.size()) to = static_cast<uint32_t>(frames.size());
    if (to <= from) return;
    printf("%8s %8s %8.1f %8.1f %8.1f %7.0f%%  %s\n", clock_text(from / double(v.fps)).c_str(),
           clock_text(to / double(v.fps)).c_str(), peak / 2.0, red_peak / 2.0, tile_peak / 2.0,
           100.0 * failed / (to - from),
           failures ? failure_names(failures).c_str() : "pass");
}

// Each stretch of frames failing in `bit` (gaps under a second joined), with
// its peak rate.
void print_stretches(const FlashVerdict &v, const std::vector<FlashFrame> &frames, int bit, const char *name) {
    uint32_t n = static_cast<uint32_t>(frames.size());
    for (uint32_t f = 0; f < n;) {
        if (!(flash_verdict_frame(&v, f) & bit)) {
            f++;
            continue;
        }
        uint32_t start = f, end = f;
        int peak = 0;
        for (; f < n && f - end <= static_cast<uint32_t>(v.fps); f++) {
            if (!(flash_verdict_frame(&v, f) & bit)) continue;
            end = f + 1;
            int t = bit == FLASH_RED ? frames[f].red_transitions : frames[f].transitions;
            for (int k = 0; v.tiles && k < FLASH_TILES; k++) {
                int tile = bit == FLASH_RED ? frames[f].tile_red_transitions[k] : frames[f].tile_transitions[k];
                if (tile > t) t = tile;
            }
            if (t > peak) peak = t;
        }
        f = end;
        printf("%s failure %s - %s, up to %.1f flashes a second\n", name, clock_text(start / double(v.fps)).c_str(),
               clock_text(end / double(v.fps)).c_str(), peak / 2.0);
    }
}

}  // namespace

int main(int argc, char **argv) {
    FrameSource source;
    int fps = 60;
    double every = 1.0;
    std::vector<double> sections;
    const char *file = nullptr;
    int tiles = 0;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            usage(stdout);
            return 0;
        } else if (strcmp(a, "--size") == 0 && value) {
            if (sscanf(value, "%dx%d", &source.width, &source.height) != 2) source.width = 0;
            i++;
        } else if (strcmp(a, "--fps") == 0 && value) {
            fps = atoi(value);
            i++;
        } else if (strcmp(a, "--every") == 0 && value) {
            every = atof(value);
            i++;
        } else if (strcmp(a, "--sections") == 0 && value) {
            sections = flash_section_starts(value);
            i++;
        } else if (strcmp(a, "--tiles") == 0) {
            tiles = 1;
        } else if (strcmp(a, "--no-tiles") == 0) {
            tiles = 0;
        } else if (strcmp(a, "--bmp") == 0 && value) {
            source.bmp_dir = value;
            i++;
        } else if (a[0] != '-' || strcmp(a, "-") == 0) {
            file = a;
        } else {
            fprintf(stderr, "flash_check: unknown option or missing value: %s\n", a);
            usage(stderr);
            return 2;
        }
    }
    if (!source.bmp_dir.empty()) {
        std::string first = source.bmp_dir + "/prk00000.bmp";
        if (!bmp_size(first.c_str(), &source.width, &source.height)) {
            fprintf(stderr, "flash_check: no 24-bit %s\n", first.c_str());
            return 2;
        }
    } else {
        source.raw = !file || strcmp(file, "-") == 0 ? stdin : fopen(file, "rb");
        if (!source.raw) {
            fprintf(stderr, "flash_check: cannot open %s\n", file);
            return 2;
        }
    }
    if (source.width <= 0 || source.height <= 0 || fps < 1 || fps > 1000 || every <= 0) {
        usage(stderr);
        return 2;
    }

    FlashAnalysis analysis;
    FlashVerdict verdict;
    flash_analysis_start(&analysis, source.width, source.height, fps);
    flash_verdict_start(&verdict, fps, tiles);
    std::vector<uint8_t> rgb(3 * static_cast<size_t>(source.width) * source.height);
    std::vector<FlashFrame> frames;
    while (read_frame(&source, &rgb)) {
        frames.push_back(flash_analysis_add(&analysis, rgb.data()));
        flash_verdict_add(&verdict, frames.back());
    }
    flash_verdict_finish(&verdict);
    if (frames.empty()) {
        fprintf(stderr, "flash_check: no frames\n");
        return 2;
    }

    printf("%dx%d, %d fps, %zu frames (%s)\n", source.width, source.height, fps, frames.size(),
           clock_text(frames.size() / double(fps)).c_str());
    printf("%8s %8s %8s %8s %8s %8s  %s\n", "from", "to", "flash/s", "red/s", "tile/s", "failing", "result");
    uint32_t n = static_cast<uint32_t>(frames.size());
    if (!sections.empty()) {
        for (size_t k = 0; k < sections.size(); k++) {
            uint32_t from = static_cast<uint32_t>(sections[k] * fps + 0.5);
            uint32_t to = k + 1 < sections.size() ? static_cast<uint32_t>(sections[k + 1] * fps + 0.5) : n;
            print_row(verdict, frames, from, to);
        }
    } else {
        uint32_t step = static_cast<uint32_t>(every * fps + 0.5);
        if (step < 1) step = 1;
        for (uint32_t from = 0; from < n; from += step) print_row(verdict, frames, from, from + step);
    }
    print_stretches(verdict, frames, FLASH_GENERAL, "general flash");
    print_stretches(verdict, frames, FLASH_RED, "red flash");
    print_stretches(verdict, frames, FLASH_EXTENDED, "extended flashing");
    printf("peak: %.1f flashes a second, %.1f red\n", verdict.peak_transitions / 2.0,
           verdict.peak_red_transitions / 2.0);
    if (tiles)
        printf("peak in a tile: %.1f flashes a second, %.1f red\n", verdict.peak_tile_transitions / 2.0,
               verdict.peak_tile_red_transitions / 2.0);
    if (verdict.failures == FLASH_PASS) {
        printf("verdict: pass\n");
        return 0;
    }
    printf("verdict: fail (%s) on %u of %u frames (%.0f%%)\n", failure_names(verdict.failures).c_str(),
           verdict.failed_frames, n, 100.0 * verdict.failed_frames / n);
    return 1;
}
