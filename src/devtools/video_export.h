// Video export: the captured frames piped to the ffmpeg program, with the
// matching stretch of the soundtrack muxed in.
//
// Owns the encoder process and its pipe. The container follows the file's
// extension: ".mp4" gives H.264 (yuv420p) with AAC, ".webm" VP9 with Opus, at
// the settings of the job's quality level (devtools/video_quality.h). Frames arrive from varnDumpFrame as the back buffer reads them
// (bottom row first, video_read_format); the rows go out top first. The
// audio is cut from the soundtrack file by ffmpeg itself, from the first
// frame's position for the capture's length, so the two start together and
// end within a frame of each other.
//
// ffmpeg writes a temporary file beside the video ("show.part-XXXXXX.mp4",
// made new with the mode a new file gets), renamed over the video once
// ffmpeg has ended well with at least one frame in it; otherwise it goes and
// a file already there stays as it was. A guard process started beside the
// encoder kills it and removes the temporary file when this program dies
// without having dealt with them (SIGKILL: no clean-up of its own runs).
//
// How a video stops. The encoder runs in its own process group: Ctrl+C
// reaches only this program, which stops rendering after the round of
// frames under way (the frame it draws and, with helpers, the one each of
// them draws alongside: frames n to n + video_workers - 1; what a helper has
// begun of the next round is dropped), closes the pipe and lets
// ffmpeg finish a playable file of what was rendered (during loading: no
// encoder starts and nothing is written). A second Ctrl+C (or SIGTERM), a
// fatal error (through the fatal path's clean-up hook), or an encoder that
// does no work for video_stall_seconds (takes no frame and neither uses
// processor time nor reads, writes or grows its file; after the last frame
// it is waited for as long as it works) stops at once: the encoder and the
// helpers are killed, the temporary file removed, one line says what was
// kept, and the program ends with VARN_EXIT_FATAL. A helper that draws
// nothing for that long is killed and fails the video like one that died.
// Progress goes to stderr (devtools/render_progress.h).
// Main thread only, but for varnVideoInterrupt.
#pragma once

#include <string>
#include <vector>

enum VideoContainer { VIDEO_UNKNOWN = 0, VIDEO_MP4, VIDEO_WEBM };

// Everything the encoder's command line depends on.
struct VideoJob {
    const char *output;      // the video file
    const char *audio;       // the soundtrack file
    int container;
    int width, height, fps;
    int start_ms;            // soundtrack position of the first frame
    int duration_ms;         // length of the stretch
    int quality;             // VIDEO_QUALITY_* (devtools/video_quality.h): the encoder's settings
};

enum { VIDEO_FPS_MIN = 24, VIDEO_FPS_MAX = 120, VIDEO_FPS_DEFAULT = 60 };
// How long the encoder may do no work before it counts as stalled (a long
// faststart rewrite is work: it may take minutes).
enum { VIDEO_STALL_SECONDS = 60 };
extern int video_stall_seconds;  // VIDEO_STALL_SECONDS; tests shorten it

// How varnDumpFrame reads a frame for the encoder.
extern const int video_bytes_per_pixel;
extern const unsigned int video_read_format;

// The container for a file name by its extension (case ignored).
int varnVideoContainer(const char *path);
// The encoder's command line, program name first.
std::vector<std::string> varnVideoArguments(const VideoJob *job);
// The encoder found: "ffmpeg" on PATH as an executable (Unix), ffmpeg.exe
// beside the program or on PATH (Windows).
int varnFfmpegAvailable();
// Checks, before any rendering, that the encoder exists, that an existing
// file may be written and that a new one can be made beside it (creating no
// file that was not there); ends the program with a one-line message
// otherwise.
void varnVideoCheck(const char *output);
// Counts a SIGINT or SIGTERM: called from the program's signal handler
// (async-signal-safe). The second one during a video stops it at once.
void varnVideoInterrupt();

// Render workers. A video may be drawn by several processes of this program
// at once, each drawing every video_workers-th frame (frame n by worker
// n % video_workers, all with the same window size and data); worker 0, the
// program that was started, runs the encoder and hands it the frames in
// order, its own and those the others send through their pipes. On a
// software renderer this keeps every processor busy where one process waits
// on its passes. The helpers ignore Ctrl+C (worker 0 stops the video after
// the round of frames under way and ends them), die with worker 0 and print
// no timer lines. Their error streams go to files: when a helper fails,
// worker 0 prints its last lines with the failure. What a helper says before it
// draws is dropped once it draws: what fails in it then fails in worker 0
// too, which says it once.
enum { VIDEO_JOBS_MAX = 8 };
// The most processes a video may be drawn by here: VIDEO_JOBS_MAX on Unix;
// 1 on Windows, where a video is drawn by the program alone (--help leaves
// --jobs out, and --jobs above 1 is refused with one line).
extern const int video_jobs_max;
// 1 where a video renders with no window (SDL's offscreen driver: Unix); 0
// on Windows, where it renders in a window as --capture does.
extern const int video_windowless;
extern int video_worker;   // 0 in the program itself, 1 .. video_workers - 1 in a helper
extern int video_workers;  // processes drawing the video (1: this one alone)
// The default number of processes: the processors online, at most 4 (each
// holds its own copy of the show's data, about 200 MB).
int varnVideoDefaultJobs();
// Starts count - 1 helper processes (count is clamped to 1 .. VIDEO_JOBS_MAX);
// call before any window, thread or encoder exists. Returns in every process,
// with video_worker and video_workers set.
void varnVideoStartWorkers(int count);

// Starts the encoder for the job, writing the temporary file (ends the
// program when it cannot start; starts nothing after a Ctrl+C); in a helper,
// connects the frames to worker 0 instead.
void varnVideoStart(const VideoJob *job, int total_frames);
// Sends one frame (width x height in video_read_format, bottom row first);
// worker 0 then passes on the helpers' frames up to its own next one. With
// reduce_flashing, worker 0 hands every frame in encoding order to a thread
// of its own that runs the flash limiter over a copy, and the encoder gets
// the limited frames in that order as they are done: no process waits on the
// limiting, and the video is the same whatever the number of processes.
void varnVideoWriteFrame(unsigned char *pixels, int width, int height);
// 1 once a helper has stopped before its last frame: the video ends there.
int varnVideoStopped();
// Closes the pipe, waits for the encoder, puts the file in place (or removes
// it), waits for the helpers and reports; a failed encoder ends the program
// with the old file left as it was, a failed helper after the file is put in
// place with what was rendered. Safe to call when no encoder runs.
void varnVideoFinish();
