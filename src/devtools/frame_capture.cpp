// Capture stepping and the BMP writer.
#include "devtools/frame_capture.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/fatal.h"
#include "devtools/output_dir.h"
#include "devtools/render_progress.h"
#include "devtools/video_export.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "platform/process.h"
#include "sound/show_clock.h"

// Steps the show through times computed from a frame index, and reads drawn frames back from GL
// into numbered BMP files or the video writer. varnCaptureStart sets the time range,
// varnCaptureStep seeks and moves the index on, varnDumpFrame stores the picture, and
// varnCaptureFinish sums up a BMP run. The globals carry the state between these calls:
// capture_frame picks the time and dump_number the file name, and they advance separately.
int capture_mode = CAPTURE_OFF;
int capture_frame = 0;
int capture_frame_step = 1;
int dump_number = 0;
int capture_fps = CAPTURE_DEFAULT_FPS;
int capture_start_ms = 0;
int capture_end_ms = 0;

// Computed from the index each time, so rounding never accumulates: at 30 fps, frames 1, 2 and 3
// fall at 33, 66 and 100 ms. The 64-bit product keeps frame * 1000 from overflowing an int.
int varnCaptureFrameMs(int frame, int fps) {
    return static_cast<int>(static_cast<int64_t>(frame) * 1000 / fps);
}

// Rounds up to count the frames that start before the end: at 30 fps, 1000 ms gives 30 and 1001 ms
// gives 31, since frame 30 falls at 1000 ms.
int varnCaptureFrameCount(int duration_ms, int fps) {
    if (duration_ms <= 0) return 0;
    return static_cast<int>((static_cast<int64_t>(duration_ms) * fps + 999) / 1000);
}

void varnCaptureStart(int start_ms, int end_ms) {
    capture_start_ms = start_ms;
    capture_end_ms = end_ms;
    if (capture_mode == CAPTURE_BMP)
        varnProgressStart("capture", varnCaptureFrameCount(end_ms - start_ms, capture_fps));
}

void varnCaptureFinish() {
    if (capture_mode != CAPTURE_BMP || !render_progress.what) return;
    varnProgressReport(dump_number, 1);
    varnProgressEndLine();
    if (dump_number < render_progress.total)
        fprintf(stderr, VARN_MESSAGE_PREFIX "capture: stopped after %d of %d frames in %s\n", dump_number,
                render_progress.total, devtools_output_dir);
    else
        fprintf(stderr, VARN_MESSAGE_PREFIX "capture: %d frames written to %s\n", dump_number,
                devtools_output_dir);
    // Makes a second call return at the top, so the summary is not printed twice.
    render_progress.what = nullptr;
}

float varnCaptureStep() {
    int ms = capture_start_ms + varnCaptureFrameMs(capture_frame, capture_fps);
    varnSeekMs(ms);
    capture_frame += capture_frame_step;
    return varnMsToPatterns(ms, music_tempo);
}

// After varnCaptureStep, capture_frame is already the next frame, so this asks whether that one
// would start at or past the end. An end of 0 or less means no end.
int varnCaptureFinished() {
    return capture_end_ms > 0 &&
           capture_start_ms + varnCaptureFrameMs(capture_frame, capture_fps) >= capture_end_ms;
}

static void put16(unsigned char *p, unsigned v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

static void put32(unsigned char *p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Rounded up to a multiple of four: width 5 has 15 bytes of pixels and a 16-byte row.
int varnBmpRowBytes(int width) { return (width * 3 + 3) / 4 * 4; }

void varnBmpHeader(unsigned char h[BMP_HEADER_SIZE], int width, int height) {
    uint32_t image_size = static_cast<uint32_t>(varnBmpRowBytes(width)) * static_cast<uint32_t>(height);
    memset(h, 0, BMP_HEADER_SIZE);
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, BMP_HEADER_SIZE + image_size);
    put32(h + 10, BMP_HEADER_SIZE);  // pixels follow the two headers
    put32(h + 14, 40);               // information header size
    put32(h + 18, static_cast<uint32_t>(width));
    put32(h + 22, static_cast<uint32_t>(height));  // positive: rows bottom-up
    put16(h + 26, 1);                // planes
    put16(h + 28, 24);               // bits per pixel
    put32(h + 34, image_size);       // compression, resolutions and colour counts stay 0
}

[[noreturn]] static void capture_fatal(const char *what, const char *path, int error) {
    varnFatalf("cannot %s %s: %s", what, path, strerror(error));
}

// Swaps red and blue in place for BMP's BGR order, so the caller's buffer is changed on return.
void varnWriteBmpFile(unsigned char *rgb, int width, int height) {
    size_t pixel_bytes = static_cast<size_t>(width) * height * 3;
    for (size_t i = 0; i < pixel_bytes; i += 3) {
        unsigned char r = rgb[i];
        rgb[i] = rgb[i + 2];
        rgb[i + 2] = r;
    }
    // Written under a temporary name, renamed once whole: a full disk leaves
    // no part of a picture behind.
    char name[32], path[4096 + 32], part[4096 + 40];
    snprintf(name, sizeof name, "prk%05i.bmp", dump_number);
    if (!varnOutputPath(path, sizeof path, name)) capture_fatal("write", name, ENAMETOOLONG);
    snprintf(part, sizeof part, "%s.part", path);
    FILE *file = varnOpenFile(part, "wb");
    if (!file) capture_fatal("create", path, errno);
    unsigned char header[BMP_HEADER_SIZE];
    varnBmpHeader(header, width, height);
    int ok = fwrite(header, 1, sizeof header, file) == sizeof header;
    // Every row is padded with zeros to a multiple of four bytes.
    size_t row = static_cast<size_t>(width) * 3, pad = static_cast<size_t>(varnBmpRowBytes(width)) - row;
    static const unsigned char zeros[3] = {0, 0, 0};
    for (int y = 0; ok && y < height; y++)
        ok = fwrite(rgb + row * y, 1, row, file) == row && fwrite(zeros, 1, pad, file) == pad;
    int error = errno;
    // Buffered data may reach the disk only in fclose, so a full disk can first show here. An
    // earlier write error keeps its own code, saved above before fclose can overwrite errno.
    if (fclose(file) != 0 && ok) {
        ok = 0;
        error = errno;
    }
    if (ok) {
        error = varnReplaceFile(part, path);
        ok = error == 0;
    }
    if (!ok) {
        varnRemoveFile(part);
        capture_fatal("write", path, error ? error : EIO);
    }
    // Advanced only after success, so a failed picture is not counted; the value also names the
    // next file: 7 gives prk00007.bmp.
    dump_number++;
}

void varnDumpFrame() {
    static unsigned char *pixels = nullptr;
    static size_t capacity = 0;
    int bytes_per_pixel = capture_mode == CAPTURE_VIDEO ? video_bytes_per_pixel : 3;
    size_t size = static_cast<size_t>(screen_width) * screen_height * bytes_per_pixel;
    // The buffer is kept between frames and only grows; its old contents are not needed, so free
    // and malloc replace it without a copy.
    if (size > capacity) {
        free(pixels);
        pixels = static_cast<unsigned char *>(malloc(size));
        if (!pixels) varnFatalf("out of memory for the frame capture");
        capacity = size;
    }
    // On a GL error glReadPixels writes nothing; the frame is then zeros, not the previous
    // picture.
    memset(pixels, 0, size);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // size assumes tightly packed rows: with alignment 4, RGB rows of width 5 would start 16 bytes
    // apart instead of 15 and run past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screen_width, screen_height, capture_mode == CAPTURE_VIDEO ? video_read_format : GL_RGB,
                 GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    if (capture_mode == CAPTURE_VIDEO) varnVideoWriteFrame(pixels, screen_width, screen_height);
    else {
        varnWriteBmpFile(pixels, screen_width, screen_height);
        varnProgressReport(dump_number, 0);
    }
}
