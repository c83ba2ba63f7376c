/*
 * Encodes and decodes JPEG files through libjpeg one scanline at a time, converting between bytes
 * and the Image's interleaved float components. The writer treats the result of closing the file
 * as part of success. The reader replaces libjpeg's error exit with a jump back into jpeg_read, so
 * a damaged file ends in a false return with its handle closed.
 */
#include "jpeg_file.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

bool jpeg_write(const std::string &path, const Image &img, int quality) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = img.w;
    cinfo.image_height = img.h;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo); // baseline, sequential
    // TRUE keeps the quantiser steps within 8 bits, as baseline files need at low qualities.
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Full-resolution chroma (4:4:4): the pixel art, lettering and laser
    // lines keep their colour edges.
    cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
    cinfo.dct_method = JDCT_ISLOW; // the exact integer transform on every machine
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row((size_t)img.w * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const float *p = &img.px[(size_t)cinfo.next_scanline * img.w * 3];
        for (int i = 0; i < img.w * 3; i++) {
            // Adding 0.5 before truncating rounds to the nearest byte: 0.5 becomes 128.0, hence
            // 128.
            float v = p[i] * 255.0f + 0.5f;
            row[i] = (JSAMPLE)(v < 0 ? 0 : v > 255 ? 255 : (int)v);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here.
    bool ok = std::fclose(f) == 0;
    if (!ok) std::perror(path.c_str());
    return ok;
}

// mgr must stay the first member, because read_error_exit casts libjpeg's pointer to it back to a
// ReadError.
struct ReadError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

static void read_error_exit(j_common_ptr cinfo) {
    std::longjmp(((ReadError *)cinfo->err)->jump, 1);
}

bool jpeg_read(const std::string &path, Image &img) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    jpeg_decompress_struct cinfo;
    ReadError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = read_error_exit;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(f);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    img = image_new(cinfo.output_width, cinfo.output_height, {0, 0, 0});
    std::vector<JSAMPLE> row((size_t)cinfo.output_width * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, which advances output_scanline.
        int y = cinfo.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (int i = 0; i < img.w * 3; i++) img.px[(size_t)y * img.w * 3 + i] = row[i] / 255.0f;
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return true;
}
