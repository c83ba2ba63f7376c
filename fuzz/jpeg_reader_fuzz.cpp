// Fuzz target: a colour picture and its alpha partner through
// varnPreparePicture, everything the loader's worker does with a data file
// before the GL upload: varnDecodeRgba (the JPEG reader twice, the size check,
// alpha from a partner or a callback), then the padding and inversion of a
// plain picture or the depth-of-field atlas, and the mipmap chain.
//
// Input: a mode byte, then the pictures.
//   bit 0 set: an alpha partner. Four bytes (little-endian) give the colour
//              picture's length; the colour picture follows, and the alpha
//              picture is the rest. Clear: the rest is the colour picture.
//   bit 1: without a partner, alpha from a callback of the colour (else 0)
//   bit 2: a depth-of-field atlas instead of a plain picture
//   bit 3: TEX_NO_MIPMAP (level 0 only)
//   bit 4: TEX_INVERT
// The pictures reach the reader as files (memory files opened through their
// /proc/self/fd names), the way the loader hands it data/.
//
// A refused picture is a handled outcome: the loader reports the message and
// ends the program. Findings are crashes, sanitizer reports, leaks, hangs
// (-timeout), allocations over -malloc_limit_mb, a refusal whose message
// does not name the file, and an accepted picture with an impossible size.
// The program's own messages (libjpeg's warnings) are silenced;
// QUARRYMOTH_FUZZ_VERBOSE=1 keeps them, for reproducing an input. Sanitizer
// and libFuzzer reports are never silenced.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx/picture_prepare.h"

// The loading screen is not part of the preparation; texture creation,
// linked in with it, refers to its step.
int varnLoadingStep() { return 0; }

namespace {

int colour_fd = -1, alpha_fd = -1;
char colour_path[64], alpha_path[64];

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

[[noreturn]] void finding(const char *what, const PreparedPicture &p) {
    fprintf(stdout, "%s: %dx%d, %d levels, \"%s\"\n", what, p.width, p.height, p.levels, p.error);
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    colour_fd = memory_file("colour", colour_path, sizeof colour_path);
    alpha_fd = memory_file("alpha", alpha_path, sizeof alpha_path);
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

    const PictureRequest request = {colour_path, partner ? alpha_path : nullptr,
                                    !partner && (mode & 2) ? alpha_of : nullptr,
                                    1, -1, 1,
                                    (mode & 8 ? TEX_NO_MIPMAP : 0) | (mode & 16 ? TEX_INVERT : 0),
                                    (mode & 4) != 0};
    PreparedPicture prepared;
    varnPreparePicture(&request, &prepared);
    if (!prepared.ok) {
        if (!strstr(prepared.error, colour_path) && !(partner && strstr(prepared.error, alpha_path)))
            finding("refused without naming the file", prepared);
        return 0;
    }
    if (prepared.width < 1 || prepared.height < 1 || prepared.width > 16384 || prepared.height > 16384 ||
        prepared.levels < 1 || prepared.levels > PREPARED_MAX_LEVELS)
        finding("accepted with an impossible size", prepared);
    // Every byte each level promises must be there (ASan checks the reads).
    unsigned sum = 0;
    for (int level = 0; level < prepared.levels; level++) {
        const size_t bytes = static_cast<size_t>(prepared.level_w[level]) * prepared.level_h[level] * 4;
        for (size_t i = 0; i < bytes; i++) sum += prepared.pixels[level][i];
    }
    varnFreePrepared(&prepared);
    return static_cast<int>(sum & 0);
}
