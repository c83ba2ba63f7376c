// The show script: the whole picture of one frame as a function of show time.
//
// show_timeline is called once per frame by show_frame, with the GL context
// current and the assets loaded, before the buffer swap. It reads the show
// clock (or, in capture mode, steps the stream to the next captured frame's
// time and writes the finished frame out with varnDumpFrame at the end),
// refreshes the spectrum bands and draws the frame that plan_frame
// (show/frame_plan.h) lays out for that time: the main scene and the overlay
// layers into the render-target region, the captured frame redrawn through a
// wobbling 16 x 9 grid with a ring-blur or zoom glow over the letterbox, then
// the end card, three colour layers and film grain.
//
// Nothing is kept from one frame to the next, so a seek shows exactly the
// frame that playback would (the film grain draws two random numbers per
// frame, and the scenes' star fields are built on their first call). In
// capture mode not even those depend on the frames before: the star fields
// are built from a fixed generator state before the first frame, and every
// frame starts the generator from a hash of its stream position, so a
// captured frame is the same whichever frames were drawn before it.
//
// With reduce_flashing the frame is planned in its safe forms (plan_frame's
// steady, each scene drawn with scene_steady); in the short span after a
// hard cut (plan_cut_fade) it is a cross-fade from the picture at the cut's
// last moment, drawn anew in the same frame, so that a fade too depends on
// its show time alone. The finished frame then
// goes through the flash limiter (gfx/flash_limiter.h), which does keep a
// history: a jump of the show time (a seek, a loop, a pattern key) fades to
// the frame it lands on, the history carried over. A video's frames are
// limited where they are encoded instead.
#pragma once

struct FramePlan;
struct CutFade;

// 1 (the default): the frame skips the draws that cannot change the picture
// (plan_draw_adds_nothing) and folds the glow composite, the end card, the
// colour layers and the grain into one pass where the effects can
// (varnDrawChainFolded; the grain's two random numbers are drawn all the
// same); 0: every planned call is made the straightforward way.
extern int timeline_fast_path;

void show_timeline();
// Draws, once, every fold of passes the show's frames can meet (glow chain
// steps, the letterbox composite with its layers; with reduce_flashing the
// cut fades' copy of the frame and its pass), so that the renderer has
// compiled them all before the first frame instead of stalling a frame on
// each the first time. Leaves the drawing in the back buffer: call before
// the frame that clears it (start-up's black frame).
void timeline_prepare();
// The frame at show time t (analysis, plan, drawing), whatever the clock says:
// for renders that step the time themselves.
void show_timeline_at(float t);
// Draws a plan.
void draw_frame_plan(const FramePlan *plan);
// Draws a frame inside a cut's cross-fade (show/frame_plan.h): the plan at
// fade.from drawn and copied, then `plan` drawn and the copy laid over it
// at 1 - fade.weight; both from the same generator state. Weight 0: the
// plan at fade.from alone.
void draw_cut_fade(const FramePlan *plan, CutFade fade);

// The stages of a drawn frame, in order, for profiling.
enum FramePhase {
    PHASE_SCENE,      // the main scene (with the record drawn over it)
    PHASE_OVERLAYS,   // the overlay layers
    PHASE_WARP,       // frame capture and the wobbling grid
    PHASE_CHAIN,      // the glow chain's halved levels
    PHASE_COMPOSITE,  // the chain added over the letterbox
    PHASE_FINISH,     // end card and colour layers
    PHASE_GRAIN,      // film grain
    PHASE_COUNT
};
// Called, when set, at the end of each stage of draw_frame_plan (benchmarks
// finish the GL work there to time the stages apart). Null in the show.
extern void (*frame_phase_hook)(int phase);
