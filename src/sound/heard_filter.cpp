// The heard position followed at a bounded rate.
#include "sound/heard_filter.h"

const double heard_slew = 0.04;
const double heard_break_s = 0.3;

double varnHeardFilterStep(HeardFilter *f, double raw, double ceiling, int64_t at_ns, int rate) {
    if (raw > ceiling) raw = ceiling;
    if (!f->running) {
        f->running = 1;
        f->frame = raw;
        f->at_ns = at_ns;
        return raw;
    }
    double elapsed = at_ns > f->at_ns ? static_cast<double>(at_ns - f->at_ns) * rate / 1e9 : 0.0;
    double predicted = f->frame + elapsed;
    double error = raw - predicted;
    double next;
    if (f->held || error > heard_break_s * rate || error < -heard_break_s * rate) {
        next = raw;  // a break: forwards at once, or held until the sound catches up
    } else {
        double lean = heard_slew * elapsed;
        next = predicted + (error > lean ? lean : error < -lean ? -lean : error);
    }
    f->held = next >= ceiling;
    if (next > ceiling) next = ceiling;
    if (next < f->frame) next = f->frame;
    f->frame = next;
    if (at_ns > f->at_ns) f->at_ns = at_ns;
    return next;
}
