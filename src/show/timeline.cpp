// The show script. Until the scenes exist the show is a black letterboxed frame.
#include "show/timeline.h"

#include "devtools/frame_capture.h"
#include "gfx/render_state.h"
#include "sound/show_clock.h"
#include "sound/band_analysis.h"

void show_timeline() {
    // Capture mode steps the show at a fixed frame rate instead of following the music.
    float t = capture_mode ? varnCaptureStep() : varnGetTime();
    varnAnalyse();
    (void)t;  // the scenes take it once they exist
    varnResetState(colour_black);
    if (capture_mode) varnDumpFrame();
}
