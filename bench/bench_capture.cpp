// Frame capture benchmark: the cost of reading back one 640x480 frame in the
// formats the capture could use (RGB as the BMP files take it, BGRA as the
// video encoder takes it), of the swap on the offscreen driver, and of one BMP
// file through varnDumpFrame. Medians of 200 frames (20 files) on the offscreen
// GL context, in milliseconds per frame.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_timing.h"

#include "devtools/frame_capture.h"
#include "devtools/output_dir.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "platform/present.h"
#include "platform/window.h"
#include "support/gl_context.h"

static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A frame with something in it, so that nothing is skipped as constant.
static void draw_frame(int n) {
    glViewport(0, 0, screen_width, screen_height);
    glClearColor((n % 7) / 7.0f, 0.3f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    glColor3f(1, 0, 0);
    glVertex2f(-1, -1);
    glColor3f(0, 1, 0);
    glVertex2f(1, -1);
    glColor3f(0, 0, 1);
    glVertex2f(0, 1);
    glEnd();
}

template <typename Step>
static double per_frame(int frames, Step step) {
    std::vector<double> times;
    for (int n = 0; n < frames; n++) {
        draw_frame(n);
        glFinish();
        double start = now_ms();
        step();
        times.push_back(now_ms() - start);
    }
    return median(times);
}

int main() {
    varnTestOpenContext(640, 480);
    std::vector<unsigned char> pixels(640 * 480 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    double bgra = per_frame(200, [&] { glReadPixels(0, 0, 640, 480, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data()); });
    double rgba = per_frame(200, [&] { glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data()); });
    double rgb = per_frame(200, [&] { glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, pixels.data()); });
    double swap = per_frame(200, [] { varnSwapBuffers(); });
    std::string dir = std::string(QUARRYMOTH_BINARY_DIR) + "/bench_capture." + std::to_string(getpid());
    std::string command = "mkdir -p '" + dir + "'";
    if (system(command.c_str()) != 0) return 1;
    varnSetOutputDir(dir.c_str());
    capture_mode = CAPTURE_BMP;
    double bmp = per_frame(20, [] { varnDumpFrame(); });
    command = "rm -rf '" + dir + "'";
    if (system(command.c_str()) != 0) return 1;
    printf("read back 640x480, ms per frame (median):\n");
    printf("  GL_BGRA  %7.3f\n  GL_RGBA  %7.3f  (%.2fx BGRA)\n  GL_RGB   %7.3f  (%.2fx BGRA)\n", bgra, rgba,
           rgba / bgra, rgb, rgb / bgra);
    printf("swap (offscreen driver)    %7.3f\n", swap);
    printf("varnDumpFrame to a BMP file %7.3f\n", bmp);
    return 0;
}
