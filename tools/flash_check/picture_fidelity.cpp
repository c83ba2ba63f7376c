// Picture fidelity: the light, contrast and colour measures of a frame.
#include "picture_fidelity.h"

#include <cmath>
#include <cstdlib>

#include "flash_analysis.h"

// Reduces an RGB frame to four measures and totals them for two versions of the same footage.
// fidelity_add runs both frames of a pair through picture_measures, then compares them byte by
// byte; fidelity_merge joins the totals of separate stretches. Apart from the largest difference,
// the fields are plain sums, so a FidelitySum must start zeroed and its reader divides by the
// frame count.
double picture_lightness(double y) { return y > 0.008856 ? 116.0 * cbrt(y) - 16.0 : 903.3 * y; }

namespace {

// Linear light of the 256 sRGB codes.
struct Linear {
    float v[256];
    Linear() {
        for (int i = 0; i < 256; i++) v[i] = flash_srgb_to_linear(i / 255.0f);
    }
};
// Filled during static initialisation, so picture_measures must not run from another file's static
// initialiser.
const Linear linear;

}  // namespace

PictureMeasures picture_measures(const uint8_t *rgb, int pixels) {
    PictureMeasures m = {0, 0, 0, 0};
    // Avoids dividing by zero below; an empty frame measures as all zeros.
    if (pixels <= 0) return m;
    double y_sum = 0, l_sum = 0, l_sq = 0, rg_sum = 0, rg_sq = 0, yb_sum = 0, yb_sq = 0;
    for (int i = 0; i < pixels; i++, rgb += 3) {
        double y = 0.2126 * linear.v[rgb[0]] + 0.7152 * linear.v[rgb[1]] + 0.0722 * linear.v[rgb[2]];
        double l = picture_lightness(y);
        double rg = double(rgb[0]) - rgb[1], yb = 0.5 * (double(rgb[0]) + rgb[1]) - rgb[2];
        y_sum += y;
        l_sum += l;
        l_sq += l * l;
        rg_sum += rg;
        rg_sq += rg * rg;
        yb_sum += yb;
        yb_sq += yb * yb;
    }
    double n = pixels;
    auto sd = [n](double sum, double sq) {
        // Mean square minus squared mean needs just one pass, but rounding can leave a flat frame
        // slightly below zero, where sqrt would give NaN.
        double v = sq / n - (sum / n) * (sum / n);
        return v > 0 ? sqrt(v) : 0.0;
    };
    m.luminance = y_sum / n;
    m.lightness = l_sum / n;
    m.contrast = sd(l_sum, l_sq);
    double s_rg = sd(rg_sum, rg_sq), s_yb = sd(yb_sum, yb_sq), m_rg = rg_sum / n, m_yb = yb_sum / n;
    // A frame of pure red (255, 0, 0) has no spread, rg 255 and yb 127.5, giving 0.3 * 285.1,
    // about 85.5.
    m.colourfulness = sqrt(s_rg * s_rg + s_yb * s_yb) + 0.3 * sqrt(m_rg * m_rg + m_yb * m_yb);
    return m;
}

static void add_measures(PictureMeasures *into, const PictureMeasures &m) {
    into->luminance += m.luminance;
    into->lightness += m.lightness;
    into->contrast += m.contrast;
    into->colourfulness += m.colourfulness;
}

void fidelity_add(FidelitySum *sum, const uint8_t *made, const uint8_t *changed, int pixels) {
    add_measures(&sum->made, picture_measures(made, pixels));
    add_measures(&sum->changed, picture_measures(changed, pixels));
    long total = 0;
    int largest = 0;
    for (long i = 0; i < 3L * pixels; i++) {
        int d = abs(int(made[i]) - int(changed[i]));
        total += d;
        if (d > largest) largest = d;
    }
    sum->frames++;
    // Absolute differences cannot cancel out, so a zero total means that every byte matches.
    sum->identical += total == 0;
    // With two pixels and a single byte off by 12, this adds 12 / 6 = 2.
    sum->mean_difference += pixels > 0 ? double(total) / (3.0 * pixels) : 0;
    if (largest > sum->largest_difference) sum->largest_difference = largest;
}

void fidelity_merge(FidelitySum *into, const FidelitySum &from) {
    into->frames += from.frames;
    add_measures(&into->made, from.made);
    add_measures(&into->changed, from.changed);
    into->identical += from.identical;
    into->mean_difference += from.mean_difference;
    // A maximum, unlike the other fields, must not be added up.
    if (from.largest_difference > into->largest_difference) into->largest_difference = from.largest_difference;
}
