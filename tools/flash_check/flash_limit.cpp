// flash_limit: the flash limiter's video path over raw frames, to see what
// it does on its own.
//
//   flash_limit --size WxH [--fps N] < IN > OUT
//       raw RGB frames in (ffmpeg -f rawvideo -pix_fmt rgb24), the limited
//       frames out; on the standard error, the frames it changed and by how
//       much (the share of their pixels, the mean and largest byte change).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/flash_limiter.h"

int main(int argc, char **argv) {
    int width = 0, height = 0, fps = 60;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--size") == 0) {
            if (sscanf(argv[i + 1], "%dx%d", &width, &height) != 2) width = 0;
        } else if (strcmp(argv[i], "--fps") == 0) {
            fps = atoi(argv[i + 1]);
        } else {
            width = 0;
        }
    }
    if (width <= 0 || height <= 0 || fps < 1 || argc % 2 == 0) {
        fprintf(stderr, "Usage: flash_limit --size WxH [--fps N] < IN > OUT\n");
        return 2;
    }
    size_t bytes = 3 * static_cast<size_t>(width) * height;
    std::vector<unsigned char> frame(bytes), before(bytes);
    long frames = 0, changed = 0, largest = 0;
    double pixel_share = 0, mean_change = 0;
    varnFlashLimiterReset();
    while (fread(frame.data(), 1, bytes, stdin) == bytes) {
        before = frame;
        varnFlashLimitPixels(frame.data(), width, height, 3, 0, 1.0f / fps);
        long pixels = 0, sum = 0;
        for (size_t p = 0; p < bytes; p += 3) {
            int d = 0;
            for (int k = 0; k < 3; k++) {
                int c = abs(int(frame[p + k]) - int(before[p + k]));
                sum += c;
                if (c > d) d = c;
            }
            pixels += d > 0;
            if (d > largest) largest = d;
        }
        frames++;
        if (pixels) {
            changed++;
            pixel_share += double(pixels) / (width * height);
            mean_change += double(sum) / (3.0 * pixels);
        }
        if (fwrite(frame.data(), 1, bytes, stdout) != bytes) return 1;
    }
    fprintf(stderr,
            "flash_limit: %ld frames, %ld changed (%.2f%%); in those, %.1f%% of the pixels on average, "
            "by %.1f on average (largest %ld)\n",
            frames, changed, frames ? 100.0 * changed / frames : 0.0, changed ? 100.0 * pixel_share / changed : 0.0,
            changed ? mean_change / changed : 0.0, largest);
    return 0;
}
