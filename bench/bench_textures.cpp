// Texture benchmark: the engine's gamma-2 mipmap builder and the
// depth-of-field atlas on 256x256 and 512x512 pictures, each beside
// gluBuild2DMipmaps on the same picture, as medians of several runs and their
// ratio to the GLU builder. The atlas time includes decoding its JPEG.
// Runs on the offscreen GL context.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/gl_api.h"
#include "app/shell.h"
#include "platform/display.h"
#include "gfx/texture.h"
#include "support/gl_context.h"

// Times three ways of turning one synthetic picture into GL texture data and prints their medians
// side by side. For each size, main builds the RGBA picture in memory and also writes it out as a
// JPEG, because the atlas function takes a file path while the two mipmap builders take pixels.
// Each run then times GLU, the engine's builder and the atlas in turn, so a slow spell of the
// machine tends to touch all three. The timings are kept in seconds and become milliseconds only
// when printed.
static const int RUNS = 7;

static double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Takes its own copy, so sorting leaves the caller's run order alone. The list must not be empty;
// with 7 runs the result is element 3 of the sorted times.
static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A picture with smooth gradients and some detail, like a photograph.
static std::vector<unsigned char> test_picture(int side) {
    std::vector<unsigned char> rgba(static_cast<size_t>(side) * side * 4);
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            unsigned char *p = &rgba[(static_cast<size_t>(y) * side + x) * 4];
            p[0] = static_cast<unsigned char>(x * 255 / side);
            p[1] = static_cast<unsigned char>(y * 255 / side);
            // A checkerboard of 8-pixel cells adds hard edges to the ramps: (8, 0) gives 1 ^ 0 = 1
            // and so 220, while (8, 8) gives 1 ^ 1 = 0 and so 40.
            p[2] = static_cast<unsigned char>(((x / 8) ^ (y / 8)) & 1 ? 220 : 40);
            p[3] = 255;
        }
    return rgba;
}

static std::string write_jpeg(const std::vector<unsigned char> &rgba, int side) {
    const std::string path = "/tmp/bench_textures_" + std::to_string(getpid()) + "_" +
                             std::to_string(side) + ".jpg";
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) {
        perror(path.c_str());
        exit(1);
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = side;
    cinfo.image_height = side;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set first; the quality follows because this
    // call would overwrite it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(side) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const unsigned char *src = &rgba[static_cast<size_t>(cinfo.next_scanline) * side * 4];
        // JPEG has no alpha here, so each 4-byte pixel is packed down to its 3 colour bytes.
        for (int x = 0; x < side; x++) memcpy(&row[x * 3], &src[x * 4], 3);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    fclose(file);
    return path;
}

static unsigned char opaque(unsigned char, unsigned char, unsigned char) { return 255; }

int main() {
    varnTestOpenContext(640, 480);
    loading_done = 1;  // no loading frames in the timings
    printf("%-8s %12s %14s %8s %14s %8s\n", "picture", "glu ms", "mipmaps ms", "ratio",
           "atlas ms", "ratio");
    for (int side : {256, 512}) {
        const std::vector<unsigned char> picture = test_picture(side);
        const std::string jpeg = write_jpeg(picture, side);
        std::vector<unsigned char> work;
        GLuint tex;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);

        std::vector<double> glu, own, atlas;
        for (int run = 0; run < RUNS; run++) {
            // The copy is made before the clock starts, so it costs the builder nothing, and each
            // builder gets untouched pixels.
            work = picture;
            glFinish();
            double t = now();
            gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, side, side, GL_RGBA, GL_UNSIGNED_BYTE,
                              work.data());
            // GL calls may return before their work is done; finishing inside the timed span
            // charges that work to this builder and not to the next.
            glFinish();
            glu.push_back(now() - t);

            work = picture;
            t = now();
            varnUploadMipmaps(side, side, work.data());
            glFinish();
            own.push_back(now() - t);

            t = now();
            varnTextureBokehAtlas(jpeg.c_str(), nullptr, opaque, 0);
            glFinish();
            atlas.push_back(now() - t);
        }
        unlink(jpeg.c_str());
        const double g = median(glu), m = median(own), a = median(atlas);
        // A ratio above 1 means slower than GLU: 6 ms against 4 ms prints 1.5.
        printf("%4dx%-3d %12.2f %14.2f %8.1f %14.2f %8.1f\n", side, side, g * 1e3, m * 1e3, m / g,
               a * 1e3, a / g);
    }
    printf("(medians of %d runs; ratio = time / gluBuild2DMipmaps on the same picture)\n", RUNS);
    return 0;
}
