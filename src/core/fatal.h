// Fatal errors and warnings: the one path every subsystem reports through.
//
// Both write the text to stderr. The application installs the hooks that show
// the message box (captioned with the show title, only where somebody can
// answer it) and restore the display; without hooks only stderr is written.
// varnFatal runs the box hook, then the teardown hook, and ends the process
// with VARN_EXIT_FATAL without running destructors (the audio thread may still
// be running); it never returns. varnFatalf formats its text first, the
// compiler checking the format against the arguments. varnWarn runs the box
// hook and returns.
#pragma once

// The process's exit code after a fatal error. Every other way the program
// ends (the dialog's Exit, Escape, closing the window, SIGINT, SIGTERM, the end
// of the show) exits with 0, so a script can tell a failure from a normal end.
enum { VARN_EXIT_FATAL = 1 };

// The longest text varnFatalf writes; a longer one is cut.
enum { VARN_FATAL_TEXT_MAX = 4096 };

// Shows `text` to the user; `fatal` selects the error or the warning box.
typedef void (*VarnMessageHook)(int fatal, const char *text);
// Restores the desktop: GL context, window, cursor.
typedef void (*VarnTeardownHook)();

void varnSetReportHooks(VarnMessageHook message, VarnTeardownHook teardown);

[[noreturn]] void varnFatal(const char *text);
[[noreturn]] void varnFatalf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void varnWarn(const char *text);
