// Photosensitivity analysis of a picture sequence by the public definitions
// of a harmful flash:
//
// - Relative luminance from sRGB: each channel linearised (c/12.92 up to
//   0.04045, else ((c + 0.055)/1.055)^2.4), then 0.2126 R + 0.7152 G +
//   0.0722 B.
// - A transition is a change of relative luminance of at least 0.1 between a
//   peak and the following valley (or valley and peak) where the darker of
//   the two is below 0.8. A general flash is a pair of opposing transitions.
// - Red: a pixel is saturated red when R/(R+G+B) >= 0.8 (linear values); its
//   red value is (R - G - B) x 320 then, 0 otherwise (and never below 0). A
//   change of at least 20 in it is a red transition; a pair of opposing ones
//   is a red flash.
// - Flashes count where they cover at least a quarter of the picture: at
//   each frame, the rate of an area is what at least a quarter of the pixels
//   reach, counting each pixel's transitions in the closed second ending at
//   that frame (fps + 1 frame instants), two transitions making one flash.
// - More than three flashes in any one second is a failure; two to three a
//   second held for more than five seconds is an extended failure.
// - Asked for, the same rules hold in each of 3 x 3 tiles of the screen
//   taken as a screen of its own (a quarter of a tile's pixels), so that a
//   strobe over a ninth of the picture fails as it would on a screen that
//   size. Counted pixel by pixel, lettering that sweeps past one spot fast
//   (a turning label) fails a tile too, though no area of the picture grows
//   lighter or darker: the tiles are a closer look, not the verdict.
//
// Pure functions over records; the tool (flash_check.cpp) feeds frames and
// prints what they return.
#pragma once

#include <cstdint>
#include <vector>

// The thresholds.
const float FLASH_LUMINANCE_CHANGE = 0.1f;
const float FLASH_DARK_LIMIT = 0.8f;
const float FLASH_RED_SATURATION = 0.8f;
const float FLASH_RED_SCALE = 320.0f;
const float FLASH_RED_CHANGE = 20.0f;
const float FLASH_AREA_FRACTION = 0.25f;
const int FLASH_FAIL_TRANSITIONS = 7;      // more than three flashes in a second
const int FLASH_EXTENDED_TRANSITIONS = 4;  // two flashes a second and more...
const float FLASH_EXTENDED_SECONDS = 5.0f; // ...held longer than this
enum { FLASH_TILE_COLUMNS = 3, FLASH_TILE_ROWS = 3, FLASH_TILES = FLASH_TILE_COLUMNS * FLASH_TILE_ROWS };
// Transitions a pixel remembers: more than the failure needs, enough to
// tell a rate of 15 flashes a second.
enum { FLASH_MEMORY = 32 };

float flash_srgb_to_linear(float c);  // c in 0..1
float flash_relative_luminance(uint8_t r, uint8_t g, uint8_t b);
// (R - G - B) x 320 of a saturated red, else 0.
float flash_red_value(uint8_t r, uint8_t g, uint8_t b);

// Peak and valley tracking of one value: the extremes since the last
// transition and the direction of that transition (0 before the first).
struct FlashTracker {
    float low, high;
    int direction;
};

void flash_tracker_start(FlashTracker *tracker, float value);
// The value of the next frame: +1 when it completes a rise of at least
// `change` from the lowest point since the last transition, -1 for a fall
// from the highest, else 0. With dark_limit > 0 a transition completes only
// once its darker end is below the limit.
int flash_tracker_step(FlashTracker *tracker, float value, float change, float dark_limit);

// The transitions of one pixel within the last second: the frame numbers of
// the most recent ones, oldest first from `first`.
struct FlashWindow {
    uint32_t frames[FLASH_MEMORY];
    int first, count;
};

// Everything the analysis keeps between frames.
struct FlashAnalysis {
    int width, height, fps;
    uint32_t frame;  // frames seen
    std::vector<FlashTracker> luminance, red;
    std::vector<FlashWindow> luminance_window, red_window;
    // Pixels by the number of transitions in their window (0..FLASH_MEMORY),
    // over the whole picture and in each tile (FLASH_TILES histograms one
    // after the other), with the tile of each pixel and each tile's pixels.
    std::vector<int> luminance_histogram, red_histogram;
    std::vector<int> tile_luminance_histogram, tile_red_histogram;
    std::vector<uint8_t> pixel_tile;
    int tile_pixels[FLASH_TILES];
};

// What one frame gives: the transitions in the last second over a quarter
// of the picture, general and red, the same over a quarter of each tile
// (tiles in rows, top or bottom first as the picture's rows come), and the
// fraction of the picture that made a general transition at this frame.
struct FlashFrame {
    int transitions, red_transitions;
    float changed_area;
    int tile_transitions[FLASH_TILES], tile_red_transitions[FLASH_TILES];
};

void flash_analysis_start(FlashAnalysis *analysis, int width, int height, int fps);
// rgb: width x height RGB triples, 8 bits each, rows in either order.
FlashFrame flash_analysis_add(FlashAnalysis *analysis, const uint8_t *rgb);

// The transitions that at least `fraction` of `pixels` reach, from a
// histogram of pixels by their count.
int flash_area_transitions(const std::vector<int> &histogram, int pixels, float fraction);

// The verdict over a sequence of frames, built frame by frame.
// FLASH_IN_TILE marks a failure that a tile makes where the whole picture
// does not.
enum FlashFailure { FLASH_PASS = 0, FLASH_GENERAL = 1, FLASH_RED = 2, FLASH_EXTENDED = 4, FLASH_IN_TILE = 8 };

// The current runs of frames at the extended rate of one area, general and red.
struct FlashRuns {
    uint32_t start, length, red_start, red_length;
};

struct FlashVerdict {
    int fps;
    int tiles;  // 1: the tiles are judged too
    uint32_t frames;
    uint32_t failed_frames;  // frames in any failure (an extended run counted whole)
    int failures;            // FlashFailure bits
    int peak_transitions, peak_red_transitions;            // the whole picture
    int peak_tile_transitions, peak_tile_red_transitions;  // the highest of the tiles
    FlashRuns runs[1 + FLASH_TILES];  // the whole picture, then the tiles
    std::vector<uint8_t> frame_failures;  // FlashFailure bits per frame (the whole picture's until finished)
    std::vector<uint8_t> tile_failures;   // the tiles' failure bits per frame
};

// tiles 1: the tiles are judged as well as the whole picture.
void flash_verdict_start(FlashVerdict *verdict, int fps, int tiles = 0);
void flash_verdict_add(FlashVerdict *verdict, const FlashFrame &frame);
// Closes the runs still open and joins the tiles' failures to the whole
// picture's; call once after the last frame (the failure bits are complete
// only then).
void flash_verdict_finish(FlashVerdict *verdict);
// Failure bits of a frame of the sequence (after flash_verdict_finish).
int flash_verdict_frame(const FlashVerdict *verdict, uint32_t frame);

// The seconds of a --sections list ("0,27.8,41.7"), up to the first that is
// not a number.
std::vector<double> flash_section_starts(const char *list);
