// --video on Windows: refused with one line. The Unix encoder pipe
// (unix/video_export.cpp) drives ffmpeg through posix_spawn, poll and process
// groups; this build makes numbered BMP frames with --capture instead, for
// any encoder to take.
#include "devtools/video_export.h"

#include "core/fatal.h"
#include "platform/gl_api.h"

const int video_bytes_per_pixel = 4;
const unsigned int video_read_format = GL_BGRA;
int video_stall_seconds = VIDEO_STALL_SECONDS;
int video_worker = 0;
int video_workers = 1;

// Every name: varnVideoCheck refuses them all with the same line.
int varnVideoContainer(const char *) { return VIDEO_MP4; }

std::vector<std::string> varnVideoArguments(const VideoJob *) { return {}; }

int varnFfmpegAvailable() { return 0; }

void varnVideoCheck(const char *) {
    varnFatalf("--video is not available on Windows: make BMP frames with --capture and encode them with "
               "any video encoder");
}

void varnVideoInterrupt() {}

int varnVideoDefaultJobs() { return 1; }

void varnVideoStartWorkers(int) {}

void varnVideoStart(const VideoJob *, int) {}

void varnVideoWriteFrame(unsigned char *, int, int) {}

int varnVideoStopped() { return 0; }

void varnVideoFinish() {}
