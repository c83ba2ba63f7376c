// flash_fidelity: how much of the show as made a changed version keeps
// (picture_fidelity.h has the measures).
//
//   flash_fidelity --size WxH [--fps N] [--sections T1,T2,...] MADE CHANGED
//       two raw RGB streams of the same frames (ffmpeg -f rawvideo -pix_fmt
//       rgb24), files or "-" for the standard input (one of them)
//
// Prints, by section (starting at the given seconds; the whole stream when
// none are given) and for the whole stream: the mean relative luminance,
// L*, spatial contrast (sd of L*) and colourfulness of each version, the
// changed one's share of the first, and the frames left byte-identical.
// Exit code 0, or 2 for a bad command line, unreadable input or streams of
// different lengths.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "flash_analysis.h"
#include "picture_fidelity.h"

namespace {

void usage(FILE *out) {
    fprintf(out, "Usage: flash_fidelity --size WxH [--fps N] [--sections T1,T2,...] MADE CHANGED\n");
}

FILE *open_stream(const char *name) { return strcmp(name, "-") == 0 ? stdin : fopen(name, "rb"); }

double share(double changed, double made) { return made > 0 ? 100.0 * changed / made : 100.0; }

void print_row(const char *from, const char *to, const FidelitySum &s) {
    if (s.frames == 0) return;
    double n = s.frames;
    printf("%7s %7s %6d  %5.3f %5.3f %4.0f%%  %5.1f %5.1f  %5.1f %5.1f %4.0f%%  %5.1f %5.1f %4.0f%%  %5.1f%% %6.2f\n",
           from, to, s.frames, s.made.luminance / n, s.changed.luminance / n,
           share(s.changed.luminance, s.made.luminance), s.made.lightness / n, s.changed.lightness / n,
           s.made.contrast / n, s.changed.contrast / n, share(s.changed.contrast, s.made.contrast),
           s.made.colourfulness / n, s.changed.colourfulness / n,
           share(s.changed.colourfulness, s.made.colourfulness), 100.0 * s.identical / n, s.mean_difference / n);
}

// "m:ss"
const char *clock_text(double seconds, char *text) {
    int m = static_cast<int>(seconds / 60);
    snprintf(text, 16, "%d:%02d", m, static_cast<int>(seconds - 60 * m));
    return text;
}

}  // namespace

int main(int argc, char **argv) {
    int width = 0, height = 0, fps = 60;
    std::vector<double> sections;
    std::vector<const char *> files;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            usage(stdout);
            return 0;
        } else if (strcmp(a, "--size") == 0 && value) {
            if (sscanf(value, "%dx%d", &width, &height) != 2) width = 0;
            i++;
        } else if (strcmp(a, "--fps") == 0 && value) {
            fps = atoi(value);
            i++;
        } else if (strcmp(a, "--sections") == 0 && value) {
            sections = flash_section_starts(value);
            i++;
        } else if (a[0] != '-' || strcmp(a, "-") == 0) {
            files.push_back(a);
        } else {
            fprintf(stderr, "flash_fidelity: unknown option or missing value: %s\n", a);
            usage(stderr);
            return 2;
        }
    }
    if (width <= 0 || height <= 0 || fps < 1 || files.size() != 2) {
        usage(stderr);
        return 2;
    }
    FILE *made = open_stream(files[0]), *changed = open_stream(files[1]);
    if (!made || !changed) {
        fprintf(stderr, "flash_fidelity: cannot open %s\n", made ? files[1] : files[0]);
        return 2;
    }
    if (sections.empty()) sections.push_back(0);
    size_t frame_bytes = 3 * static_cast<size_t>(width) * height;
    std::vector<uint8_t> a(frame_bytes), b(frame_bytes);
    std::vector<FidelitySum> sums(sections.size(), FidelitySum{});
    long frame = 0;
    size_t section = 0;
    for (;; frame++) {
        size_t got_a = fread(a.data(), 1, frame_bytes, made), got_b = fread(b.data(), 1, frame_bytes, changed);
        if (got_a != frame_bytes || got_b != frame_bytes) {
            if (got_a != got_b) {
                fprintf(stderr, "flash_fidelity: the streams differ in length (at frame %ld)\n", frame);
                return 2;
            }
            break;
        }
        while (section + 1 < sections.size() && frame >= static_cast<long>(sections[section + 1] * fps + 0.5))
            section++;
        fidelity_add(&sums[section], a.data(), b.data(), width * height);
    }
    if (frame == 0) {
        fprintf(stderr, "flash_fidelity: no frames\n");
        return 2;
    }
    printf("%dx%d, %d fps, %ld frames: as made, changed and the changed one's share\n", width, height, fps, frame);
    printf("%7s %7s %6s  %-17s  %-11s  %-16s  %-16s  %-7s %6s\n", "from", "to", "frames", "luminance", "L*",
           "contrast (sd L*)", "colourfulness", "same", "diff");
    FidelitySum whole = {};
    char from[16], to[16];
    for (size_t k = 0; k < sums.size(); k++) {
        double end = k + 1 < sections.size() ? sections[k + 1] : frame / double(fps);
        print_row(clock_text(sections[k], from), clock_text(end, to), sums[k]);
        fidelity_merge(&whole, sums[k]);
    }
    if (sums.size() > 1) print_row("whole", "", whole);
    return 0;
}
