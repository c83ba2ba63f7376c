// JPEG reader: libjpeg's 6b decompression API, stdio source, one scanline at a time.
#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "core/fatal.h"
#include "gfx/texture.h"

namespace {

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
    snprintf(errors->text, sizeof errors->text, "cannot decode %s: %s", errors->path, reason);
    longjmp(errors->fail, 1);
}

// Warnings stay warnings, except a file that ends before its picture: libjpeg
// would fill the missing rows with grey and carry on.
void jpeg_message(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) jpeg_fail(cinfo);
    reinterpret_cast<JpegErrors *>(cinfo->err)->std_emit_message(cinfo, level);
}

// The file for reading, or null when there is none to read (a directory in
// its place counts as missing).
FILE *open_picture(const char *path) {
    FILE *file = fopen(path, "rb");
    if (!file) return nullptr;
    struct stat st;
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        fclose(file);
        return nullptr;
    }
    return file;
}

}  // namespace

unsigned char *varnDecodeJpeg(const char *path, int *width, int *height, char *error, size_t error_size) {
    FILE *file = open_picture(path);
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
