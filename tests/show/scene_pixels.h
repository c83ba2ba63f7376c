// Pixel readback for the scene tests: the render-target region the scenes
// draw into, and comparisons of two such pictures.
#pragma once

#include <cstdlib>
#include <vector>

#include "gfx/render_state.h"
#include "platform/display.h"
#include "platform/gl_api.h"

// What the end of every show frame does to the texture units: its last
// binds (warp grid, glow, film grain) are one-unit binds, which switch
// texture unit 1 off. Scenes drawn in a row by a test call this in between,
// so that a two-unit bind of one frame does not texture the next one's
// background.
inline void close_frame() {
    varnResetCounts();  // the counters count the next frame
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

// The render-target region (0, 0)-(rt_width, rt_height), RGB, bottom row first.
inline std::vector<unsigned char> read_scene_pixels() {
    std::vector<unsigned char> px(rt_width * rt_height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, rt_width, rt_height, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// How two pictures differ: pixels with any channel off by more than
// `tolerance`, and the largest channel difference.
struct PixelDiff {
    int pixels;
    int largest;
};

inline PixelDiff compare_pixels(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b,
                                int tolerance) {
    PixelDiff diff = {0, 0};
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3) {
        int worst = 0;
        for (int c = 0; c < 3; c++) {
            int d = std::abs(a[i + c] - b[i + c]);
            if (d > worst) worst = d;
        }
        if (worst > tolerance) diff.pixels++;
        if (worst > diff.largest) diff.largest = worst;
    }
    return diff;
}

// Pixels of the centre box (half the width, half the height) that differ
// from the reference by more than `tolerance`, as a fraction of the box.
inline double centre_coverage(const std::vector<unsigned char> &picture,
                              const std::vector<unsigned char> &reference, int tolerance) {
    int x0 = rt_width / 4, x1 = 3 * rt_width / 4, y0 = rt_height / 4, y1 = 3 * rt_height / 4;
    int differing = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            size_t i = (static_cast<size_t>(y) * rt_width + x) * 3;
            for (int c = 0; c < 3; c++)
                if (std::abs(picture[i + c] - reference[i + c]) > tolerance) {
                    differing++;
                    break;
                }
        }
    return static_cast<double>(differing) / ((x1 - x0) * (y1 - y0));
}
