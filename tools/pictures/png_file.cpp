/*
 * Packs a colour image and a grey alpha image of the same size into one 8-bit RGBA buffer, then
 * has libpng write it row by row. Pixels and row pointers are complete before the file is opened;
 * failures print a reason and return false.
 */
#include "png_file.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <png.h>

// Adding 0.5 makes the truncating cast round: 0.5 gives 128.0, hence 128. Clamping comes first so
// that out-of-range values cannot wrap.
static png_byte to_byte(float v) {
    v = v * 255.0f + 0.5f;
    return (png_byte)(v < 0 ? 0 : v > 255 ? 255 : (int)v);
}

bool png_write_rgba(const std::string &path, const Image &img, const Image &alpha) {
    // Every row first, so that nothing but the library's own state lives
    // across its longjmp.
    std::vector<png_byte> pixels((size_t)img.w * img.h * 4);
    for (size_t i = 0; i < (size_t)img.w * img.h; i++) {
        const float *c = &img.px[i * 3], *a = &alpha.px[i * 3];
        pixels[i * 4 + 0] = to_byte(c[0]);
        pixels[i * 4 + 1] = to_byte(c[1]);
        pixels[i * 4 + 2] = to_byte(c[2]);
        pixels[i * 4 + 3] = to_byte((a[0] + a[1] + a[2]) / 3);
    }
    std::vector<png_bytep> rows(img.h);
    for (int y = 0; y < img.h; y++) rows[y] = &pixels[(size_t)y * img.w * 4];

    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null info skips setjmp, since png may be null too. Later libpng errors jump back here with
    // a nonzero result.
    if (!info || setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "%s: cannot write the PNG file\n", path.c_str());
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, img.w, img.h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a failed close is a failed write.
    if (std::fclose(f) != 0) {
        std::perror(path.c_str());
        return false;
    }
    return true;
}
