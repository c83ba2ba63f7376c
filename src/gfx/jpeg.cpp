// JPEG reader: libjpeg's 6b decompression API, stdio source, one scanline at a time.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "core/fatal.h"
#include "gfx/texture.h"
#include "platform/data_dir.h"

namespace {

// A side longer than this is refused before the pixels are allocated: no
// texture can hold it (16384 is the largest texture side of Mesa's llvmpipe
// and of most drivers), and the size a damaged header declares (up to 65500 a
// side) would otherwise ask for gigabytes before the decoder finds the data
// missing.
#define JPEG_MAX_SIDE 16384

// libjpeg's standard error manager with the exits routed back to the reader
// (longjmp), so a bad picture becomes a message that names the file.
struct JpegErrors {
    jpeg_error_mgr mgr;  // first member: libjpeg hands back a jpeg_error_mgr *
    const char *path;
    void (*std_emit_message)(j_common_ptr cinfo, int level);
    jmp_buf fail;
    char text[JMSG_LENGTH_MAX + 1024];
};

[[noreturn]] void jpeg_fail(j_common_ptr cinfo) {
    JpegErrors *errors = reinterpret_cast<JpegErrors *>(cinfo->err);
    char reason[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, reason);
    varnOwnMessagef(errors->text, sizeof errors->text, "cannot decode %s: %s", errors->path, reason);
    longjmp(errors->fail, 1);
}

// Warnings that mean the picture itself is damaged: a file that ends before
// its picture, or compressed data that does not decode. libjpeg would fill
// what it cannot read with grey or garbage and carry on; these are failures.
// Other warnings (an unknown JFIF revision, a bad ICC marker, stray bytes
// between markers) leave the pixels intact and stay warnings.
const int damaged_picture_warnings[] = {
    JWRN_JPEG_EOF, JWRN_HIT_MARKER, JWRN_HUFF_BAD_CODE, JWRN_ARITH_BAD_CODE,
    JWRN_MUST_RESYNC, JWRN_NOT_SEQUENTIAL, JWRN_BOGUS_PROGRESSION,
};

void jpeg_message(j_common_ptr cinfo, int level) {
    if (level < 0)
        for (int code : damaged_picture_warnings)
            if (cinfo->err->msg_code == code) jpeg_fail(cinfo);
    reinterpret_cast<JpegErrors *>(cinfo->err)->std_emit_message(cinfo, level);
}

}  // namespace

unsigned char *varnDecodeJpeg(const char *path, int *width, int *height, char *error, size_t error_size) {
    FILE *file = varnOpenDataFile(path);  // a directory in its place counts as missing
    if (!file) {
        snprintf(error, error_size, "%s not found", path);
        return nullptr;
    }

    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    unsigned char *volatile rgb = nullptr;  // freed if decoding fails half-way
    cinfo.err = jpeg_std_error(&errors.mgr);
    errors.path = path;
    errors.std_emit_message = errors.mgr.emit_message;
    errors.mgr.error_exit = jpeg_fail;
    errors.mgr.emit_message = jpeg_message;
    jpeg_create_decompress(&cinfo);
    if (setjmp(errors.fail)) {
        jpeg_destroy_decompress(&cinfo);
        fclose(file);
        free(rgb);
        snprintf(error, error_size, "%s", errors.text);
        return nullptr;
    }
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width > JPEG_MAX_SIDE || cinfo.image_height > JPEG_MAX_SIDE) {
        varnOwnMessagef(errors.text, sizeof errors.text, "%s is %ux%u: a picture may be at most %d pixels a side",
                        path, cinfo.image_width, cinfo.image_height, JPEG_MAX_SIDE);
        longjmp(errors.fail, 1);
    }
    // Grayscale (and YCbCr) pictures come out as RGB; anything else that
    // cannot be converted is reported through jpeg_fail.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);

    const int w = static_cast<int>(cinfo.output_width);
    const int h = static_cast<int>(cinfo.output_height);
    const size_t row_bytes = static_cast<size_t>(w) * 3;
    JSAMPARRAY scanline = (*cinfo.mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
        cinfo.output_width * cinfo.output_components, 1);
    rgb = static_cast<unsigned char *>(malloc(row_bytes * h));
    if (!rgb) {
        varnOwnMessagef(errors.text, sizeof errors.text, "%s: not enough memory for a %dx%d picture", path, w,
                        h);
        longjmp(errors.fail, 1);
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        const size_t y = cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, scanline, 1);
        memcpy(rgb + y * row_bytes, scanline[0], row_bytes);
    }

    *width = w;
    *height = h;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    fclose(file);
    return rgb;
}

unsigned char *varnLoadJpeg(const char *path, int *width, int *height) {
    char error[JMSG_LENGTH_MAX + 1024];
    unsigned char *rgb = varnDecodeJpeg(path, width, height, error, sizeof error);
    if (!rgb) varnFatal(error);
    return rgb;
}
