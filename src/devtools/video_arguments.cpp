// The encoder's command line and the container of a video file: the same
// on every system (devtools/video_export.h).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "devtools/video_export.h"
#include "devtools/frame_capture.h"
#include "devtools/video_quality.h"

// strcasecmp for the ASCII extensions only (the C library's differs by system).
static int same_letters(const char *a, const char *b) {
    for (; *a && *b; a++, b++) {
        char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y) return 0;
    }
    return *a == *b;
}

int varnVideoContainer(const char *path) {
    const char *dot = strrchr(path, '.');
    const char *slash = strrchr(path, '/');
    const char *backslash = strrchr(path, '\\');
    if (backslash && (!slash || backslash > slash)) slash = backslash;  // a Windows name
    if (!dot || (slash && dot < slash)) return VIDEO_UNKNOWN;
    if (same_letters(dot, ".mp4")) return VIDEO_MP4;
    if (same_letters(dot, ".webm")) return VIDEO_WEBM;
    return VIDEO_UNKNOWN;
}

// Milliseconds as seconds with three decimals, exactly.
static std::string seconds_text(int ms) {
    char text[32];
    snprintf(text, sizeof text, "%d.%03d", ms / 1000, ms % 1000);
    return text;
}

// The sound filter that pads the stretch to the length of its frames, in
// whole microseconds rounded up.
static std::string audio_padding(const VideoJob *job) {
    int64_t frames = varnCaptureFrameCount(job->duration_ms, job->fps);
    int64_t us = job->fps > 0 ? (frames * 1000000 + job->fps - 1) / job->fps : 0;
    char text[64];
    snprintf(text, sizeof text, "apad=whole_dur=%lldus", static_cast<long long>(us));
    return text;
}

std::vector<std::string> varnVideoArguments(const VideoJob *job) {
    char size[32], rate[16];
    snprintf(size, sizeof size, "%dx%d", job->width, job->height);
    snprintf(rate, sizeof rate, "%d", job->fps);
    std::vector<std::string> a = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats", "-y",
        // the frames: raw pixels on standard input
        "-f", "rawvideo", "-pix_fmt", "bgra", "-video_size", size, "-framerate", rate, "-i", "pipe:0",
        // the soundtrack's stretch, cut sample-exactly by decoding from the start position
        "-ss", seconds_text(job->start_ms), "-t", seconds_text(job->duration_ms), "-i", job->audio,
        "-map", "0:v:0", "-map", "1:a:0",
        // ... padded with silence to the picture's length: the last frame ends
        // after the stretch, and -shortest (ffmpeg 7) drops a frame that
        // outlasts the sound
        "-af", audio_padding(job)};
    // Both encoders at their fast settings: on a software-rendered show the
    // encoder shares the processor with the renderer. Measured on the show at
    // 640x480: x264 superfast takes 60% of veryfast's time for the same SSIM
    // (+12% size); VP9 realtime speed 8 reaches x264's SSIM at CRF 24, where
    // "good" speed 5 takes five times as long. The levels choose the rate.
    const VideoQualityLevel &q =
        video_quality_levels[job->quality >= 0 && job->quality < VIDEO_QUALITY_COUNT ? job->quality : 0];
    if (job->container == VIDEO_WEBM) {
        a.insert(a.end(), {"-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p", "-crf", q.vp9_crf, "-b:v", "0",
                           "-deadline", "realtime", "-cpu-used", q.vp9_speed, "-row-mt", "1",
                           "-c:a", "libopus", "-b:a", q.opus_bitrate});
    } else {
        a.insert(a.end(), {"-c:v", "libx264", "-preset", q.x264_preset, "-crf", q.x264_crf, "-pix_fmt", "yuv420p",
                           "-c:a", "aac", "-b:a", q.aac_bitrate, "-movflags", "+faststart"});
    }
    // An interrupted render leaves the audio longer than the picture: end with the picture.
    a.insert(a.end(), {"-shortest", job->output});
    return a;
}
