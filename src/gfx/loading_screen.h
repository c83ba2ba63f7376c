// Loading screen: a growing bar and a fading picture while the loader works.
//
// Every texture creation (but the render chain), every mesh build and a few
// places in the asset loader call varnLoadingStep: the bar grows by a fixed
// step in the lower-left corner and, once the loader has set
// tex_loaderscreen, that picture fades in additively. A step draws and
// presents its frame only when one refresh of the display has passed since
// the last frame drawn (the first step's frame, the bar alone, always shows):
// faster steps would draw frames nobody sees, and the loader's ~151 frames
// cost as much as the loading itself; where the frame is scaled onto a window
// of another size (platform/present.h), at most
// SCALED_LOADING_FRAMES_PER_SECOND a second. varnLoadingEnd, after the last step,
// draws that step's frame if it was held back, so the bar and the picture
// end where they always did. Once loading_done is set a step does nothing at
// all.
#pragma once

#include <cstdint>

struct Texture;

extern float loading_progress;      // +0.1 per step, from 0
extern Texture *tex_loaderscreen;   // set by the asset loader; null until then
// The clock loading frames are timed by, in milliseconds: varnClockMs, or a
// test's own.
extern int64_t (*loading_clock)();
// The least time between two loading frames: one refresh of the display
// (1000 / 60 ms where the system does not tell), read at a load's first step.
extern double loading_frame_interval_ms;
enum { SCALED_LOADING_FRAMES_PER_SECOND = 30 };
// Loading frames drawn and presented since the program started.
extern int loading_frames_drawn;

// One step of loading: the bar and the picture move on, and the frame is
// drawn and presented when its time has come (see above); 1, or 0 and
// nothing at all once loading is done.
int varnLoadingStep();
// After the last step: draws and presents its frame if it was held back.
void varnLoadingEnd();
// tex as a full-screen quad at brightness level, blend chosen by the flags
// (first match of RF_ADD, RF_INV_MULTIPLY, RF_MULTIPLY, RF_ALPHA, RF_SCREEN).
void varnDrawFullscreen(const Texture *tex, float level, int flags);
