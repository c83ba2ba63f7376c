// Fuzz target: a colour picture and its alpha partner through varnLoadRgba,
// the reading half of varnTextureFromJpeg and of the depth-of-field atlas.
//
// Input: a mode byte, then the pictures.
//   mode bit 0 set: an alpha partner. Four bytes (little-endian) give the
//                   colour picture's length; the colour picture follows,
//                   and the alpha picture is the rest.
//   mode bit 0 clear: the rest is the colour picture; mode bit 1 takes the
//                   alpha from a callback of the colour, else alpha is 0.
// The pictures reach the reader as files (memory files opened through their
// /proc/self/fd names), the way the loader hands it data/.
//
// The reader ends the program through varnFatal on a damaged picture. Here
// that is a handled outcome: the report hook jumps back to the target, and
// the reader has released what it held (a pair's colour picture is decoded
// alone first, see below). Findings are crashes, sanitizer
// reports, leaks, hangs (-timeout) and allocations over -malloc_limit_mb.
// The program's own messages are silenced (QUARRYMOTH_FUZZ_VERBOSE=1 keeps
// them, for reproducing an input); sanitizer and libFuzzer reports are not.
#include <sys/mman.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/fatal.h"
#include "gfx/texture.h"

// The loading screen is not part of the reader; texture creation, linked in
// with it, refers to its step.
int varnLoadingStep() { return 0; }

namespace {

std::jmp_buf fatal_return;
int colour_fd = -1, alpha_fd = -1;
char colour_path[64], alpha_path[64];

void jump_back_on_fatal(int fatal, const char *) {
    if (fatal) std::longjmp(fatal_return, 1);
}

unsigned char alpha_of(unsigned char r, unsigned char g, unsigned char b) {
    return static_cast<unsigned char>((r + 2 * g + b) / 4);
}

int memory_file(const char *name, char *path, size_t path_size) {
    int fd = memfd_create(name, 0);
    if (fd < 0) {
        perror("memfd_create");
        abort();
    }
    snprintf(path, path_size, "/proc/self/fd/%d", fd);
    return fd;
}

void fill(int fd, const uint8_t *data, size_t size) {
    if (ftruncate(fd, 0) != 0 || (size && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))) {
        perror("memory file");
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    colour_fd = memory_file("colour", colour_path, sizeof colour_path);
    alpha_fd = memory_file("alpha", alpha_path, sizeof alpha_path);
    varnSetReportHooks(jump_back_on_fatal, nullptr);
    // The program's stream only: sanitizers and libFuzzer write to fd 2 directly.
    if (!getenv("QUARRYMOTH_FUZZ_VERBOSE")) stderr = fopen("/dev/null", "w");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    const int mode = data[0];
    data++;
    size--;
    const bool partner = mode & 1;
    size_t colour_size = size;
    if (partner) {
        if (size < 4) return 0;
        uint32_t n;
        memcpy(&n, data, 4);  // little-endian on every machine we build on
        data += 4;
        size -= 4;
        colour_size = n < size ? n : size;
        fill(alpha_fd, data + colour_size, size - colour_size);
    }
    fill(colour_fd, data, colour_size);

    if (setjmp(fatal_return) != 0) return 0;  // a clean fatal report
    int w = 0, h = 0;
    if (partner) {
        // The reader holds the alpha picture while it reads the colour one;
        // a fatal report there would abandon it, which only the end of the
        // process makes harmless. A colour picture that decodes on its own
        // leaves the alpha picture (read first) as the only one that can fail.
        free(varnLoadJpeg(colour_path, &w, &h));
    }
    unsigned char *rgba = varnLoadRgba(colour_path, partner ? alpha_path : nullptr,
                                       !partner && (mode & 2) ? alpha_of : nullptr, &w, &h);
    if (w < 1 || h < 1 || w > 16384 || h > 16384) {
        fprintf(stdout, "picture of %dx%d accepted\n", w, h);
        abort();
    }
    // Every byte the size promises must be there (ASan checks the reads).
    unsigned sum = 0;
    for (size_t i = 0; i < static_cast<size_t>(w) * h * 4; i++) sum += rgba[i];
    free(rgba);
    return static_cast<int>(sum & 0);
}
