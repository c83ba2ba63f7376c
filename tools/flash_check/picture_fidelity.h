// Picture fidelity: how much of a picture's light, contrast and colour a
// changed version of it keeps (the reduced-flashing show against the show
// as made), frame by frame and summed over stretches.
//
// - Mean relative luminance (sRGB linearised, as flash_analysis.h).
// - CIE L* of that luminance (116 Y^(1/3) - 16, 903.3 Y below 0.008856),
//   its mean and its standard deviation within the frame: the spatial
//   contrast.
// - Colourfulness by the opponent channels rg = R - G, yb = (R + G)/2 - B of
//   the sRGB bytes: sqrt(sd_rg^2 + sd_yb^2) + 0.3 sqrt(mean_rg^2 + mean_yb^2).
//
// Pure functions; flash_fidelity.cpp reads the frames.
#pragma once

#include <cstdint>

struct PictureMeasures {
    double luminance;       // mean relative luminance
    double lightness;       // mean L*
    double contrast;        // standard deviation of L* within the frame
    double colourfulness;
};

// rgb: pixels RGB triples.
PictureMeasures picture_measures(const uint8_t *rgb, int pixels);
// CIE L* of a relative luminance.
double picture_lightness(double luminance);

// Two versions of a stretch of frames, summed: the measures of each and how
// the second differs.
struct FidelitySum {
    int frames;
    PictureMeasures made, changed;  // sums over the frames
    int identical;                  // frames byte for byte the same
    double mean_difference;         // sum over frames of the mean absolute byte difference
    int largest_difference;         // the largest byte difference seen
};

void fidelity_add(FidelitySum *sum, const uint8_t *made, const uint8_t *changed, int pixels);
void fidelity_merge(FidelitySum *into, const FidelitySum &from);
