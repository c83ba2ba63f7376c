// Frames for the flash limiter's tests and benchmark: a picture to draw and
// a count of the flashes a shown sequence makes.
#pragma once

#include <vector>

// A colour gradient over the whole viewport of width x height with a grey
// box at `level` (0..1) over its middle 90%: drawn with plain GL, no texture.
void varnTestDrawFlashPicture(int width, int height, float level);

// The most transitions of `step` between peak and valley (the darker end
// below dark_limit) that a sequence of values makes in any closed second of
// fps frames, as a flash analysis counts them.
int varnTestMostTransitionsASecond(const std::vector<float> &values, float step, float dark_limit, int fps = 60);
