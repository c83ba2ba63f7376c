// The frame-time log.
#include "devtools/frame_times.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/fatal.h"
#include "platform/process.h"
#include "sound/music_player.h"
#include "sound/stream_clock.h"

// Logs through a stream whose pointer is also the switch: it is null until the start call opens a
// file and again after the finish, and while null a note or finish has no effect.
static FILE *frame_times = nullptr;

void varnFrameTimesStart() {
    const char *path = getenv("QUARRYMOTH_FRAME_TIMES");
    // An empty value counts as unset, and a repeated call keeps the log already open.
    if (!path || !*path || frame_times) return;
    frame_times = varnOpenFile(path, "w");
    if (!frame_times) varnNotef("cannot write the frame times to %s", path);
}

void varnFrameTimesNote() {
    if (!frame_times || !music_stream) return;
    long long us = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    fprintf(frame_times, "%lld %lld\n", us, static_cast<long long>(varnStreamGetReportedFrame(music_stream)));
}

void varnFrameTimesFinish() {
    if (frame_times) fclose(frame_times);
    frame_times = nullptr;
}
