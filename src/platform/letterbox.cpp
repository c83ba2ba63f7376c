// The largest centred 16:9 rectangle of a frame.
#include "platform/letterbox.h"

// Truncation that forgives the rounding of the fraction (1200 * 0.9 may come
// out a hair under 1080); exact products such as 480 * 0.75 are unchanged.
static int truncate(double v) { return static_cast<int>(v + 1e-9); }

ViewRect varnLetterboxRect(int width, int height) {
    ViewRect r = {0, 0, width, height};
    if (width <= 0 || height <= 0) return r;
    // The share of the height a full-width 16:9 picture covers: exactly 0.75
    // for every 4:3 frame (9w = 12h), so the truncations below are the
    // classic letterbox's own.
    double tall = 9.0 * width / (16.0 * height);
    if (tall <= 1.0) {
        r.y = truncate(height * (1.0 - tall) * 0.5);
        r.height = truncate(height * tall);
    } else {
        double wide = 16.0 * height / (9.0 * width);
        r.x = truncate(width * (1.0 - wide) * 0.5);
        r.width = truncate(width * wide);
    }
    return r;
}
