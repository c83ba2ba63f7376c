// The show script. Until the scenes exist the show is a black letterboxed frame.
#include "show/timeline.h"

#include "gfx/render_state.h"
#include "sound/show_clock.h"
#include "sound/band_analysis.h"

void show_timeline() {
    float t = varnGetTime();
    varnAnalyse();
    (void)t;  // the scenes take it once they exist
    varnResetState(colour_black);
}
