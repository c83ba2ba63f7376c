// Flash limiter: the finished frame held below the photosensitivity limits
// (the switch `reduce_flashing`, platform/display.h), after the colour layers
// and the grain, before the picture is shown, captured or encoded.
//
// Per frame, on the GL context: the frame (screen_width x screen_height at
// the lower left of the framebuffer) is read back and averaged into the
// filter's 64 x 48 samples (gfx/flash_filter.h). Where the filter dims or
// holds a cell, one pass through a 16 x 12 grid, smoothly shaded, draws the
// picture shown last (a texture) over the frame: frame x mix x gain + shown
// x (1 - mix), the alpha of the framebuffer left as it was; where no cell
// keeps any of the picture shown last, the pass only dims, untextured. The
// result is read back as the picture shown last (a read-back costs less
// than a copy into the texture on the software renderer), uploaded only
// when a frame keeps some of it; a frame only dimmed keeps the frame as it
// came and its gains instead, and the pass is drawn again over it only when
// a later frame keeps some of it (a fade): no read-back waits for the pass
// of a frame only dimmed. A frame that goes out as it is costs the
// read-back and the sampling alone.

// The video takes the same filter on the frames' pixels instead, in the
// order they are encoded (devtools/video_export.h shares a video's frames
// between processes, so no process draws two frames in a row): frames of a
// video are the same whichever number of processes draws them.
//
// The limiter keeps a history, carried on through a seek, a loop or a
// pattern key (the time passed says so: backwards, or more than a quarter
// of a second): such a jump fades from the picture shown last to the new
// place over 0.3 s, so that no sequence of keys makes more flashes than
// playing would. varnFlashLimiterReset makes the next frame start the
// history afresh, shown as it is (the start of a show or a video).
#pragma once

// 1: the limiter passes every frame as it is (a developer's switch, to
// measure what it does on top of the show's safe forms).
extern int flash_limiter_off;

// 1 (the default): the screen's limiter draws and reads back only the rows
// of cells it changes; 0: the whole grid over the whole frame, the whole
// frame read back (the same picture).
extern int flash_limiter_fast_path;

// The next frame starts the history afresh.
void varnFlashLimiterReset();
// Limits the frame just drawn; `seconds` of show time since the last one.
void varnFlashLimitFrame(float seconds);
// The same on the pixels of a frame (bytes_per_pixel 3: RGB, 4: BGRA), rows
// bottom first when `bottom_up`, else top first. The history is kept at the
// frame's size.
void varnFlashLimitPixels(unsigned char *pixels, int width, int height, int bytes_per_pixel, int bottom_up,
                          float seconds);
// 1 when the last frame limited did not go out as it came.
int varnFlashLimiterChanged();
// The limiter's GL objects are gone with their context: made anew when next needed.
void varnFlashLimiterForget();
