// The quality levels' encoder settings.
#include "devtools/video_quality.h"

#include <cstring>

// Both encoders stay at fast presets: on a software-rendered show the encoder
// shares the processor with the renderer. Sizes and times of each level are
// in the README ("Making a video").
const VideoQualityLevel video_quality_levels[VIDEO_QUALITY_COUNT] = {
    {"share", "veryfast", "24", "160k", "34", "8", "128k"},
    {"archive", "superfast", "18", "192k", "24", "8", "160k"},
    {"small", "veryfast", "30", "128k", "42", "8", "96k"},
};

int varnVideoQualityByName(const char *name) {
    for (int i = 0; i < VIDEO_QUALITY_COUNT; i++)
        if (strcmp(name, video_quality_levels[i].name) == 0) return i;
    return -1;
}
