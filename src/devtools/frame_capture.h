// Frame capture: the show stepped at a fixed frame rate of show time, every
// finished frame written out, to numbered BMP files or to a video.
//
// Owns the switch `capture_mode` (off unless --capture or --video turns it
// on), the stepping state and the BMP writer. With the switch on, the
// timeline takes its time from varnCaptureStep instead of the clock (frame n
// shows ms = start + tr(1000 n / fps), the stream is moved there first so the
// spectrum follows) and ends the frame with varnDumpFrame, before the buffer
// swap. The output does not depend on the machine's speed.
//
// BMP files: "prk%05i.bmp" numbered by `dump_number` from 0 in the developer
// output directory; a 14-byte file header and a 40-byte information header
// (24 bits, uncompressed), then the rows bottom to top, each pixel blue,
// green, red, every row padded with zeros to a multiple of 4 bytes as the
// format requires (the classic modes' rows need none). Each file is written
// as "prk%05i.bmp.part" and renamed once whole. A file that cannot be
// created or written ends the program through varnFatal with a message
// naming it. A capture to files reports its progress like a video
// (devtools/render_progress.h) and ends with a line saying how many files it
// wrote.
#pragma once

#include <cstdint>

enum CaptureMode {
    CAPTURE_OFF = 0,
    CAPTURE_BMP = 1,    // numbered BMP files
    CAPTURE_VIDEO = 2   // raw frames to the video encoder (devtools/video_export.h)
};

enum { BMP_HEADER_SIZE = 54, CAPTURE_DEFAULT_FPS = 25 };

extern int capture_mode;      // CAPTURE_OFF by default
extern int capture_frame;     // the next frame to draw, from 0
// Frames capture_frame moves on by per step: 1, or the number of processes
// sharing a video (each draws every capture_frame_step-th frame).
extern int capture_frame_step;
extern int dump_number;       // the number of the next BMP file
extern int capture_fps;       // frames per second of show time (25)
extern int capture_start_ms;  // stream position of frame 0
extern int capture_end_ms;    // the first position not captured; 0: no end

// Stream position offset of frame n: tr(1000 n / fps) milliseconds.
int varnCaptureFrameMs(int frame, int fps);
// Frames whose offsets fall below duration_ms (the length of a capture).
int varnCaptureFrameCount(int duration_ms, int fps);
// Sets the stretch to capture, from start_ms up to end_ms, and starts the
// progress report of a capture to files.
void varnCaptureStart(int start_ms, int end_ms);
// The closing line of a capture to files; nothing otherwise.
void varnCaptureFinish();
// Step 1 of a captured frame: moves the stream to this frame's position,
// advances capture_frame by capture_frame_step and returns the position as
// show time in patterns.
float varnCaptureStep();
// 1 once every frame before capture_end_ms has been drawn.
int varnCaptureFinished();

// Bytes of one row of a width-pixel 24-bit file: 3 per pixel, up to a multiple of 4.
int varnBmpRowBytes(int width);
// The 54 header bytes of a width x height 24-bit file (its image size counts
// the rows' padding).
void varnBmpHeader(unsigned char header[BMP_HEADER_SIZE], int width, int height);
// Writes width x height RGB pixels (rows bottom-up, 3 * width bytes each, no
// gaps) as the next numbered file, turning them into BGR in place.
void varnWriteBmpFile(unsigned char *rgb, int width, int height);
// Reads the frame just drawn (the back buffer, screen_width x screen_height)
// and writes it as the next file, or hands it to the video encoder.
void varnDumpFrame();
