// Flash filter: what the flash limiter (gfx/flash_limiter.h) decides, frame
// by frame, from a coarse sampling of the finished picture. No GL here.
//
// The picture is sampled on a 64 x 48 grid (4 x 4 samples in each of 16 x 12
// cells, each sample the mean colour around its point, sRGB bytes). Every
// sample keeps the colour shown last and a peak/valley tracker of the shown
// relative luminance and of its saturated-red value ((R - G - B) x 320 where
// R/(R+G+B) >= 0.8, linear values). A swing of FLASH_FILTER_LUMA_STEP in
// luminance (or FLASH_FILTER_RED_STEP in red) from the last extreme is a
// transition, and the tracker remembers when its last ones were.
//
// The filter is a net: a sample shows the frame as it is until it has spent
// a budget of transitions: FLASH_FILTER_BUDGET within FLASH_FILTER_WINDOW (a
// little more than a second) and FLASH_FILTER_LONG_BUDGET within
// FLASH_FILTER_LONG_WINDOW. A fall is allowed while both counts are below
// their budgets, a rise while both are below the budget less one; a sample
// whose budget is spent is held dark (it may not rise by a step above its
// valley) until its oldest transitions leave the window. So no sample makes
// more than five transitions in any second (two and a half flashes, where
// more than three fail) nor 18 in five and a half seconds (five seconds at
// the extended rule's two flashes a second take 20), and a held sample is
// always a dark one: the new frame is only dimmed there, never replaced by
// the picture before. And a flash is a matter of area, as the analysis
// counts it (the flashes together covering a quarter of the picture): the
// holds apply only while at least FLASH_FILTER_AREA of all samples have
// spent their budget. A patch the size of a few words, a turning label, may
// flicker as it is; a strobe over a fifth of the screen may not. Lettering
// that moves, a pan, a pulse on the beat pass byte for byte.
//
// A gain per cell works the hold: the largest (to 1/64) that keeps every
// sample of the cell within its range, rising back by at most
// FLASH_FILTER_RECOVER a second once the hold ends. The gains are made
// smooth across cells from below (no cell more than FLASH_FILTER_SLOPE above
// a neighbour, then none above the mean of its neighbourhood, twice: ramps
// without steps), a grid vertex takes the least of the cells around it, and
// a point of the picture the bilinear blend of its cell's four vertices, so
// no point gets more than its cell allows.
//
// A mix per cell shows mix x dimmed frame + (1 - mix) x the picture shown
// last: it makes the fades. flash_filter_fade starts one (a seek, a loop, a
// pattern key: the history carries on through it, so no sequence of jumps
// makes more flashes than playing would).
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

// Transitions counted: a little below the thresholds of a flash (0.1 in
// luminance, 20 in red), for a sample is a mean over a patch.
const float FLASH_FILTER_LUMA_STEP = 0.09f;
const float FLASH_FILTER_RED_STEP = 18.0f;
// A held sample stays within this much of its valley: further below a
// flash's size, so that what is let through is clear of it.
const float FLASH_FILTER_LUMA_HOLD = 0.07f;
const float FLASH_FILTER_RED_HOLD = 14.0f;
// Swings between states all brighter than this are no flash (a flash's
// darker state is below 0.8; counting up to here keeps clear of it).
const float FLASH_FILTER_DARK = 0.85f;
// Seconds over which a sample's transitions are counted (the closed second
// of the slowest frame rate an analysis counts over, with room to spare; and
// the extended rule's five seconds so), and how many it may make in them.
const float FLASH_FILTER_WINDOW = 1.1f;
const float FLASH_FILTER_LONG_WINDOW = 5.5f;
enum { FLASH_FILTER_BUDGET = 5, FLASH_FILTER_LONG_BUDGET = 18 };
// The share of the samples that must have spent their budget before any of
// them is held (the analysis fails a quarter of the picture; the samples
// are means over patches, the pixels may differ).
const float FLASH_FILTER_AREA = 0.2f;
// How fast a cell's gain comes back once its hold ends (a second's worth):
// the light returns over a sixth of a second instead of at once.
const float FLASH_FILTER_RECOVER = 6.0f;
// How much a cell's gain or mix may exceed a neighbour's.
const float FLASH_FILTER_SLOPE = 0.18f;

// A peak/valley tracker of one shown value.
struct FlashTrack {
    float low, high;
    int direction;                     // +1 after a rise, -1 after a fall, 0 before the first
    float since[FLASH_FILTER_LONG_BUDGET];  // seconds since the last transitions, latest first
};

struct FlashSample {
    uint8_t shown[3];  // the colour shown at the sample last
    FlashTrack luma, red;
};

struct FlashFilter {
    int started;        // 0: the next frame starts the history afresh
    float fade_left;    // seconds of a fade still to go (0: none)
    int changed;        // 1 when the last frame did not go out as it came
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
// remembers it), else 0. flash_track_age moves the times on.
void flash_track_start(FlashTrack *t, float value);
// A transition counts only where its darker end is below dark_limit.
int flash_track_step(FlashTrack *t, float value, float step, float dark_limit);
void flash_track_age(FlashTrack *t, float seconds);
// Transitions within the last `window` seconds.
int flash_track_recent(const FlashTrack *t, float window);
// 1 when the budget is spent: the tracker may not rise by a step from its
// valley (after a rise it may still fall; it is never held bright).
int flash_track_held(const FlashTrack *t);
// 1 when showing `value` now keeps the hold.
int flash_track_allows(const FlashTrack *t, float value, float step);

// The next frame on the history: the filter starts afresh after a reset
// (every mix 1). `samples`: FLASH_SAMPLE_COUNT RGB triples, rows in the
// order the picture's are; `seconds`: show time since the last frame.
// Sets the gains and mixes, then moves every sample's history to what they
// show.
void flash_filter_reset(FlashFilter *f);
void flash_filter_step(FlashFilter *f, const uint8_t *samples, float seconds);
// The next `seconds` of frames fade from the picture shown last to the new
// ones (the mix rising to 1 in even steps of the time), the history kept.
void flash_filter_fade(FlashFilter *f, float seconds);
// The gain and the mix at a point of the picture, u and v from 0 to 1 along
// the sample grid's columns and rows.
float flash_filter_gain_at(const FlashFilter *f, float u, float v);
float flash_filter_mix_at(const FlashFilter *f, float u, float v);
// 1 when every gain and mix is 1: the frame goes out as it is.
int flash_filter_passes(const FlashFilter *f);
