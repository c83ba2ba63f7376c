// Fatal errors and warnings: the one path every subsystem reports through.
//
// Both write the text to stderr, one line. The application installs the hooks
// that show the message box (captioned with the show title, only where
// somebody can answer it) and restore the display; without hooks only stderr
// is written. A subsystem that runs something which must not outlive the
// process (the video encoder) installs a clean-up hook; one that leaves a
// line open on stderr (a progress bar redrawn in place) installs a line hook,
// which ends that line before either writes. varnFatal runs the clean-up
// hook after the text, then the teardown hook, then the box hook (so that
// the box is asked on the restored desktop, not behind a full-screen window),
// and ends the process with VARN_EXIT_FATAL without running destructors (the
// audio thread may still be running); it never returns. varnWarn runs the box
// hook and returns.
//
// Two kinds of text: the fixed texts the show has always shown ("Init
// failed!", "data/j_036.jpg not found", "out of tempmalloc", the capability
// complaints), which stand exactly as they are, and the program's own
// messages, which open with VARN_MESSAGE_PREFIX on stderr like any
// command-line tool's ("quarrymoth: cannot enter /opt/q: Permission denied").
// The fixed texts go to varnFatal and varnWarn as they are (varnFatalFixedf
// where a value stands in one: "data/j_036.jpg not found"); the program's own
// are written with varnFatalf and varnWarnf, or made with varnOwnMessagef
// where the text is composed before it is reported. The message box never
// shows the prefix: its caption names the show. A note (varnNotef) is a line
// in the program's own words on stderr only, never a box: for what a user at a
// terminal may want to know but nobody has to answer (no sound device, so the
// show plays silently; a refused full-screen switch).
#pragma once

#include <cstddef>

// The process's exit code after a fatal error (and after a video stopped at
// once). Every other way the program ends (the dialog's Exit, Escape, closing
// the window, SIGINT, SIGTERM, the end of the show) exits with 0, so a script
// can tell a failure from a normal end.
enum { VARN_EXIT_FATAL = 1 };

// The longest text varnFatalf writes; a longer one is cut.
enum { VARN_FATAL_TEXT_MAX = 4096 };

// The program's name, opening each of its own messages on stderr.
#define VARN_MESSAGE_PREFIX "quarrymoth: "

// Shows `text` to the user; `fatal` selects the error or the warning box.
typedef void (*VarnMessageHook)(int fatal, const char *text);
// Restores the desktop: GL context, window, cursor.
typedef void (*VarnTeardownHook)();

// Stops and removes what must not outlive a fatal error; the first hook
// after the text.
typedef void (*VarnCleanupHook)();
// Ends a line left open on stderr, so that the message starts on its own.
typedef void (*VarnLineHook)();

void varnSetReportHooks(VarnMessageHook message, VarnTeardownHook teardown);
// One clean-up hook at a time; null removes it.
void varnSetCleanupHook(VarnCleanupHook cleanup);
// One line hook at a time; null removes it.
void varnSetLineHook(VarnLineHook end_line);

// A fixed text, or one made by varnOwnMessagef, as it stands.
[[noreturn]] void varnFatal(const char *text);
void varnWarn(const char *text);
// A warning the user has had its box for already: the line on stderr only.
void varnWarnLine(const char *text);
// A message in the program's own words: VARN_MESSAGE_PREFIX, then the
// formatted text (cut to VARN_FATAL_TEXT_MAX), the compiler checking the
// format against the arguments.
[[noreturn]] void varnFatalf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void varnWarnf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// A fixed text with values in it, formatted (cut to VARN_FATAL_TEXT_MAX),
// without the prefix.
[[noreturn]] void varnFatalFixedf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// A note in the program's own words: the prefix and the formatted text, one
// line on stderr; no hook runs.
void varnNotef(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Writes a message in the program's own words into text (size bytes, cut to
// fit): the prefix, then the formatted text. A text that already opens with
// the prefix is not given it twice.
void varnOwnMessagef(char *text, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
// The text a message box shows: `text` without the prefix.
const char *varnBoxText(const char *text);
