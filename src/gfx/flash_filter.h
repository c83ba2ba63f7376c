// Flash filter: what the flash limiter (gfx/flash_limiter.h) decides, frame
// by frame, from a coarse sampling of the finished picture. No GL here.
//
// The picture is sampled on a 64 x 48 grid (4 x 4 samples in each of 16 x 12
// cells, each sample the mean colour around its point, sRGB bytes). Every
// sample keeps the colour shown last and a peak/valley tracker of the shown
// relative luminance and of its saturated-red value ((R - G - B) x 320 where
// R/(R+G+B) >= 0.8, linear values). A swing of FLASH_FILTER_LUMA_STEP in
// luminance (or FLASH_FILTER_RED_STEP in red) from the last extreme is a
// transition; after one, the sample is held: it may go on in the same
// direction, but not swing back by a step, for FLASH_FILTER_HOLD_BRIGHT
// seconds after a rise and FLASH_FILTER_HOLD_DARK after a fall. So no
// sample makes more than three transitions in any second, one and a half
// flashes, below both the three-a-second limit and the extended rule's two.
// The bright hold is the short one: holding a bright state up keeps the
// picture shown last where the frame goes dark (a ghost), holding a dark
// state down only dims the new frame.
//
// Two controls per cell work the hold. A gain dims the new frame where it
// would show too bright: the largest (to 1/64) that keeps every sample of
// the cell within its range. Then a mix shows mix x dimmed frame + (1 - mix)
// x the picture shown last where the frame would still show too dark: again
// the largest every sample allows. A sample's range: within a step of the
// extreme its hold keeps, and within FLASH_FILTER_SWELL a second of what it
// showed last, so that a flash swells and fades over a few frames. Both
// controls are made smooth across cells from below (no cell more than
// FLASH_FILTER_SLOPE above a neighbour, then none above the mean of its
// neighbourhood, twice: ramps without steps), a grid vertex takes the least of
// the cells around it, and a point of the picture the bilinear blend of its
// cell's four vertices, so no point gets more than its cell allows. A strobe
// thus becomes a dimmer pulse about once a second; light that only moves
// (motion, lettering, colour drift) passes as it is.
#pragma once

#include <cstdint>

enum {
    FLASH_CELL_COLUMNS = 16,
    FLASH_CELL_ROWS = 12,
    FLASH_CELL_SAMPLES = 4,  // samples along each side of a cell
    FLASH_SAMPLE_COLUMNS = FLASH_CELL_COLUMNS * FLASH_CELL_SAMPLES,
    FLASH_SAMPLE_ROWS = FLASH_CELL_ROWS * FLASH_CELL_SAMPLES,
    FLASH_SAMPLE_COUNT = FLASH_SAMPLE_COLUMNS * FLASH_SAMPLE_ROWS,
    FLASH_VERTEX_COLUMNS = FLASH_CELL_COLUMNS + 1,
    FLASH_VERTEX_ROWS = FLASH_CELL_ROWS + 1,
};

// Below the thresholds of a flash (0.1 in luminance, 20 in red), so that
// what the limiter lets through stays clear of them.
const float FLASH_FILTER_LUMA_STEP = 0.07f;
const float FLASH_FILTER_RED_STEP = 14.0f;
// Swings between states all brighter than this are no flash (a flash's
// darker state is below 0.8; counting up to here keeps clear of it).
const float FLASH_FILTER_DARK = 0.85f;
// Seconds a sample is held after a transition: briefly after a rise (the
// bright state of a flash is a short pulse), long after a fall. Four
// transitions in a row span two holds of one kind and one of the other,
// 1.3 s at least; three fit in a second.
const float FLASH_FILTER_HOLD_BRIGHT = 0.25f;
const float FLASH_FILTER_HOLD_DARK = 0.8f;
// Luminance a sample may gain or lose a second: a flash swells and fades
// over about a sixth of a second instead of striking at once.
const float FLASH_FILTER_SWELL = 6.0f;
// How much a cell's gain or mix may exceed a neighbour's.
const float FLASH_FILTER_SLOPE = 0.18f;

// A peak/valley tracker of one shown value.
struct FlashTrack {
    float low, high;
    int direction;  // +1 after a rise, -1 after a fall, 0 before the first
    float since;    // seconds since the last transition
};

struct FlashSample {
    uint8_t shown[3];  // the colour shown at the sample last
    FlashTrack luma, red;
};

struct FlashFilter {
    int started;  // 0: the next frame starts the history afresh
    FlashSample samples[FLASH_SAMPLE_COUNT];
    float cell_gain[FLASH_CELL_COLUMNS * FLASH_CELL_ROWS];
    float vertex_gain[FLASH_VERTEX_COLUMNS * FLASH_VERTEX_ROWS];  // rows in the samples' order
    float cell_mix[FLASH_CELL_COLUMNS * FLASH_CELL_ROWS];
    float vertex_mix[FLASH_VERTEX_COLUMNS * FLASH_VERTEX_ROWS];
};

// sRGB byte to linear light, and the two values the filter tracks.
float flash_linear(uint8_t c);
float flash_luminance(const uint8_t rgb[3]);
float flash_red(const uint8_t rgb[3]);

// Tracker update with a shown value; returns +1/-1 on a transition (and
// starts its hold), else 0. The caller moves `since` on with the time.
void flash_track_start(FlashTrack *t, float value);
// A transition counts only where its darker end is below dark_limit.
int flash_track_step(FlashTrack *t, float value, float step, float dark_limit);
// 1 when showing `value` now keeps the hold: the tracker is not held, or the
// value stays within `step` of the extreme the last transition went to.
int flash_track_allows(const FlashTrack *t, float value, float step);
// Seconds the tracker is held after its last transition.
float flash_track_hold(const FlashTrack *t);

// The next frame on the history: the filter starts afresh after a reset
// (every mix 1). `samples`: FLASH_SAMPLE_COUNT RGB triples, rows in the
// order the picture's are; `seconds`: show time since the last frame.
// Sets the gains and mixes, then moves every sample's history to what they
// show.
void flash_filter_reset(FlashFilter *f);
void flash_filter_step(FlashFilter *f, const uint8_t *samples, float seconds);
// The gain and the mix at a point of the picture, u and v from 0 to 1 along
// the sample grid's columns and rows.
float flash_filter_gain_at(const FlashFilter *f, float u, float v);
float flash_filter_mix_at(const FlashFilter *f, float u, float v);
// 1 when every gain and mix is 1: the frame goes out as it is.
int flash_filter_passes(const FlashFilter *f);
