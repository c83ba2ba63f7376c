// The size a window is asked for, so that its drawable has exact pixels.
#include "platform/window_fit.h"

#include <cmath>
#include <cstdlib>

// Off by less than one compositor point and a pixel (rounded to whole points
// one way, back to pixels the other): a rounding through points, never a
// size the user chose. Unscaled, nothing rounds.
static int within_a_point(int want, int have, float point) { return point > 1 && std::abs(have - want) < point + 1; }

WindowFit varnFitWindow(int want_width, int want_height, int have_width, int have_height, float density,
                        float point, int just_made) {
    WindowFit fit = {0, 0, 0};
    if (want_width <= 0 || want_height <= 0 || have_width <= 0 || have_height <= 0 || !(density > 0)) return fit;
    if (have_width == want_width && have_height == want_height) return fit;
    if (!(point > density)) point = density;
    if (!just_made && !(within_a_point(want_width, have_width, point) && within_a_point(want_height, have_height, point)))
        return fit;
    fit.resize = 1;
    fit.width = (int)lroundf(want_width / density);
    fit.height = (int)lroundf(want_height / density);
    return fit;
}
