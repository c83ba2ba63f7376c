// The heard position smoothed: what an output's own timing says is heard,
// followed without steps.
//
// An output's timing is exact on average but moves in small steps when the
// server corrects its interpolation, and by the whole change when its
// latency changes (a larger buffer, another quantum): a picture that took it
// as it comes would jump, and go back. The filter runs at real time and
// leans towards the reported position by at most `heard_slew` of the time
// that passes (no one sees the picture run that much faster or slower); a
// gap wider than `heard_break_s` is a break (the sound stopped, a stream
// began anew) and is taken at once, forwards only. Nothing past the last
// frame handed to the output can be heard: the position waits there (a
// starved stream, or one whose server has not begun to play it), and takes
// up the output's position again when the sound does.
//
// Invariants: the filtered position never goes back and never passes the
// ceiling given; between two steps it moves by the time between them times
// 1 +- heard_slew, except at a break or where the ceiling holds it.
// Pure: the caller keeps the record.
#pragma once

#include <cstdint>

extern const double heard_slew;
extern const double heard_break_s;

struct HeardFilter {
    int running;    // a first position was taken
    int held;       // the ceiling held it at the last step: it resumes where the output says
    double frame;   // the filtered position at `at_ns`
    int64_t at_ns;
};

// The filtered position at `at_ns` (increasing from step to step), given the
// output's position `raw` then and the end of what it was given, `ceiling`,
// in frames at `rate` per second.
double varnHeardFilterStep(HeardFilter *filter, double raw, double ceiling, int64_t at_ns, int rate);
