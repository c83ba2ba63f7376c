// The show script. Until the scenes exist the show is a black letterboxed frame.
#include "show/timeline.h"

#include "gfx/render_state.h"

void show_timeline() {
    varnResetState(colour_black);
}
