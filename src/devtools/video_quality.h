// The named quality levels of --video: each one's encoder settings for both
// containers. The level changes the file's size and the encoder's work, never
// the frames or the stretch of soundtrack.
#pragma once

enum VideoQuality {
    VIDEO_QUALITY_SHARE = 0,  // the default: a size to upload, send or keep
    VIDEO_QUALITY_ARCHIVE,    // visually lossless (the settings videos were always made with)
    VIDEO_QUALITY_SMALL,      // the smallest that still looks like the show
    VIDEO_QUALITY_COUNT
};

struct VideoQualityLevel {
    const char *name;          // the --quality value
    const char *x264_preset;   // .mp4: H.264
    const char *x264_crf;
    const char *aac_bitrate;
    const char *vp9_crf;       // .webm: VP9 at constant quality, realtime deadline
    const char *vp9_speed;     // -cpu-used
    const char *opus_bitrate;
};

extern const VideoQualityLevel video_quality_levels[VIDEO_QUALITY_COUNT];

// The level of a --quality value (case as written), -1 for none.
int varnVideoQualityByName(const char *name);
