// The progress bar and lines of the offline renders.
#include "devtools/render_progress.h"

#include <unistd.h>

#include <cstdio>

#include "core/fatal.h"
#include "core/timer.h"

// Reports how far an offline render has come, on stderr. varnProgressStart records the job and its
// start time, varnProgressReport limits how often text appears and has varnProgressText compose
// it, and varnProgressEndLine finishes a bar left open. A null what means no report is running.
// bar_open remembers that the cursor still stands on the bar's line.
RenderProgress render_progress = {nullptr, 0, 0.0, 0.0, 0, 0};

static double seconds_now() { return varnClockMs() / 1000.0; }

static void clock_text(char *out, int size, double seconds) {
    // Rounds to the nearest second, and anything not positive shows as 0:00; 89.6 becomes 90 and
    // prints as 1:30.
    int s = seconds > 0 ? static_cast<int>(seconds + 0.5) : 0;
    snprintf(out, size, "%d:%02d", s / 60, s % 60);
}

void varnProgressText(char *out, int size, const char *what, int done, int total, double seconds,
                      int terminal) {
    // An empty job counts as complete, which also avoids dividing by zero.
    double fraction = total > 0 ? static_cast<double>(done) / total : 1.0;
    if (fraction > 1.0) fraction = 1.0;
    double rate = seconds > 0 ? done / seconds : 0.0;
    char left[16];
    // Assumes the average speed so far holds: 50 of 200 frames in 10 s is 5 fps, so 150 / 5 = 30
    // s, shown as 0:30. Before the first frame there is no rate and a question mark stands in.
    if (rate > 0) clock_text(left, sizeof left, (total - done) / rate);
    else snprintf(left, sizeof left, "?");
    int percent = static_cast<int>(fraction * 100);
    if (terminal) {
        enum { BAR = 30 };
        char bar[BAR + 1];
        // Cut down, so the bar is full only at the end: 25% of 30 cells is 7.5 and fills 7.
        int filled = static_cast<int>(fraction * BAR);
        for (int i = 0; i < BAR; i++) bar[i] = i < filled ? '#' : '-';
        bar[BAR] = '\0';
        // The carriage return without a newline makes the next report overwrite this one.
        snprintf(out, size, "\r[%s] %3d%%  %d/%d frames  %.1f fps  %s left ", bar, percent, done, total, rate,
                 left);
    } else {
        snprintf(out, size, VARN_MESSAGE_PREFIX "%s: %d%%, %d/%d frames, %.1f fps, %s left\n", what, percent,
                 done, total, rate, left);
    }
}

void varnProgressStart(const char *what, int total) {
    render_progress.what = what;
    render_progress.total = total;
    // Counting from the start, the first unforced report waits a full interval.
    render_progress.started = render_progress.last_report = seconds_now();
    render_progress.terminal = isatty(2);
    render_progress.bar_open = 0;
    // Lets a warning or fatal error end the open bar first.
    varnSetLineHook(varnProgressEndLine);
}

void varnProgressReport(int done, int force) {
    if (!render_progress.what) return;
    double now = seconds_now();
    double interval = render_progress.terminal ? 0.25 : 5.0;
    // Four redraws a second on a terminal, one line every five seconds in a log; force skips the
    // wait.
    if (!force && now - render_progress.last_report < interval) return;
    render_progress.last_report = now;
    char text[256];
    varnProgressText(text, sizeof text, render_progress.what, done, render_progress.total,
                     now - render_progress.started, render_progress.terminal);
    fputs(text, stderr);
    fflush(stderr);
    if (render_progress.terminal) render_progress.bar_open = 1;
}

void varnProgressEndLine() {
    // Without an open bar nothing is printed, so repeated calls add no blank lines.
    if (!render_progress.bar_open) return;
    render_progress.bar_open = 0;
    fputs("\n", stderr);
    fflush(stderr);
}
