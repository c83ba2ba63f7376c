// Progress of an offline render (--video, --capture) on stderr.
//
// Owns `render_progress`, the one render under way. On a terminal a bar is
// redrawn in place four times a second ("\r[####----]  24%  4170/16696 frames
// 139.0 fps  1:30 left "); otherwise a plain line "quarrymoth: video: 24%,
// ..." every five seconds. Whoever prints anything else while a bar is drawn
// ends its line first (varnProgressEndLine); a fatal error or a warning does
// it through the fatal path's line hook. Main thread only, but for
// `bar_open`, which a signal handler may read.
#pragma once

#include <csignal>

struct RenderProgress {
    const char *what;   // "video" or "capture"; null: no render under way
    int total;          // frames of the whole stretch
    double started;     // varnClockMs() / 1000 at the start
    double last_report;
    int terminal;       // stderr is a terminal: the bar
    volatile sig_atomic_t bar_open;  // a bar is drawn and its line not ended
};

extern RenderProgress render_progress;

// The progress text after `done` of `total` frames in `seconds`: the bar form
// for a terminal (starting with "\r"), else one plain line ending in "\n"
// that names `what`.
void varnProgressText(char *out, int size, const char *what, int done, int total, double seconds,
                      int terminal);
// Starts reporting a render of `total` frames; installs varnProgressEndLine
// as the fatal path's line hook.
void varnProgressStart(const char *what, int total);
// Reports `done` frames when the last report is old enough, or at once when `force`.
void varnProgressReport(int done, int force);
// Ends the bar's line on a terminal, so that the next message starts on its own.
void varnProgressEndLine();
