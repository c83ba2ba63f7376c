// Loading screen: one progress frame per unit of loading work.
//
// Every texture creation (but the render chain), every mesh build and a few
// places in the asset loader call varnLoadingStep, which draws a white bar
// growing by a fixed step in the lower-left corner and, once the loader has
// set tex_loaderscreen, that picture fading in additively, then presents the
// frame. Once loading_done is set the step does nothing at all.
#pragma once

struct Texture;

extern float loading_progress;      // +0.1 per step, from 0
extern Texture *tex_loaderscreen;   // set by the asset loader; null until then

// Draws and presents one progress frame; 0 and nothing at all once loading is done.
int varnLoadingStep();
// tex as a full-screen quad at brightness level, blend chosen by the flags
// (first match of RF_ADD, RF_INV_MULTIPLY, RF_MULTIPLY, RF_ALPHA, RF_SCREEN).
void varnDrawFullscreen(const Texture *tex, float level, int flags);
