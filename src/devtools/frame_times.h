// Frame times for measuring the picture against the sound heard.
//
// With the environment variable QUARRYMOTH_FRAME_TIMES naming a file, every
// frame shown adds one line to it once its buffers are swapped:
//   "<wall-clock time in microseconds since 1970> <soundtrack frame shown>"
// (the soundtrack position the frame was drawn for, in frames at its rate).
// A recording of the sound on the same wall clock then tells how far the
// picture runs from the sound (tests/support/last_sound.py). Without the
// variable nothing is written; a file that cannot be opened is reported in
// one line on stderr and ignored. Main thread only.
#pragma once

// Reads the variable and opens the file; call once before the first frame.
void varnFrameTimesStart();
// After a frame's swap.
void varnFrameTimesNote();
void varnFrameTimesFinish();
