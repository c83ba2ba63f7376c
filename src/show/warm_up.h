// The warm-up: every drawing state of the show met once before the music.
//
// The renderer (llvmpipe in particular) compiles a program for every new
// combination of textures, combiners, fragment programs, blending and
// targets the first time a draw uses it; on a machine without a warm shader
// cache a frame that meets one first stalls for up to a third of a second.
// The frame plans of the whole script are scanned for their states (which
// layers draw, with which calls, flags and folds; every scene once in each
// section it plays in), and one frame of each state is drawn, unseen, in the
// back buffer while start-up waits anyway, so that no frame of the show is
// the first to use a state.
//
// The show's state is left as it was: the random generator and the scenes'
// star fields are put back, the GL state reset as the black frame leaves it
// (varnResetState), so the first frame after it is the frame a run without
// the warm-up draws.
#pragma once

#include <vector>

struct FramePlan;

// The drawing states a frame's plan meets, each as a list of numbers: one
// for each draw that can change the picture (its layer, routine and flags;
// a scene with its option and the section it plays in, whose own states
// follow its part of the script), and one for the letterbox's pass (the
// glow's kind with the end card and colour layers it folds).
std::vector<std::vector<int>> warm_up_plan_states(const FramePlan &plan);

// The show times (patterns) whose frames together meet every drawing state
// of the script: the first frame of each, scanned at `step` patterns, in
// order of time. A pure function of the script.
std::vector<float> warm_up_times(float step);
// The scanning step start-up uses: finer than the shortest strobe.
#define WARM_UP_STEP (1.0f / 256)

// Draws the frame at each of `times` in the back buffer and waits for the
// renderer to finish; GL context current, assets loaded. Returns the frames
// drawn.
int show_warm_up(const std::vector<float> &times);
