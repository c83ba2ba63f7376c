// varnFatal and varnWarn: stderr, then the application's hooks; varnNotef:
// stderr only.
#include "core/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Sends report texts to stderr first, then to whichever hooks are installed; the static pointers
// start null and are tested before each call, so reporting works before any setup. varnFatalf,
// varnWarnf and varnFatalFixedf format into a stack buffer and hand it to varnFatal or varnWarn,
// the first two through own_message, which settles the prefix. A message hook receives a pointer
// into that buffer.
static VarnMessageHook message_hook = nullptr;
static VarnTeardownHook teardown_hook = nullptr;
static VarnCleanupHook cleanup_hook = nullptr;
static VarnLineHook line_hook = nullptr;

void varnSetReportHooks(VarnMessageHook message, VarnTeardownHook teardown) {
    message_hook = message;
    teardown_hook = teardown;
}

void varnSetCleanupHook(VarnCleanupHook cleanup) { cleanup_hook = cleanup; }

void varnSetLineHook(VarnLineHook end_line) { line_hook = end_line; }

// Returns a pointer into text, not a copy, so it is valid only as long as text is.
const char *varnBoxText(const char *text) {
    const size_t n = strlen(VARN_MESSAGE_PREFIX);
    return strncmp(text, VARN_MESSAGE_PREFIX, n) == 0 ? text + n : text;
}

void varnFatal(const char *text) {
    if (line_hook) line_hook();
    fprintf(stderr, "%s\n", text);
    // Flushed before the later hooks run, so the text is out even if one of them hangs.
    fflush(stderr);
    if (cleanup_hook) cleanup_hook();
    // The desktop first: a box behind a full-screen window cannot be answered.
    if (teardown_hook) teardown_hook();
    if (message_hook) message_hook(1, varnBoxText(text));
    // _Exit need not flush stdio buffers, so output still held in them could be lost without this.
    fflush(stdout);
    fflush(stderr);
    // _Exit: the sound thread may still be running; no static destructors.
    _Exit(VARN_EXIT_FATAL);
}

void varnWarnLine(const char *text) {
    if (line_hook) line_hook();
    fprintf(stderr, "%s\n", text);
    fflush(stderr);
}

void varnWarn(const char *text) {
    varnWarnLine(text);
    if (message_hook) message_hook(0, varnBoxText(text));
}

// The prefix and the formatted text, cut to size.
static void own_message(char *text, size_t size, const char *format, va_list args) {
    // Even the terminator needs a byte, so a zero size leaves text untouched.
    if (size == 0) return;
    char body[VARN_FATAL_TEXT_MAX];
    vsnprintf(body, sizeof body, format, args);
    // Stripping a prefix already in body lets the loop add one unconditionally. The loop keeps a
    // byte for the terminator: size 8 gives "quarrym".
    const char *parts[2] = {VARN_MESSAGE_PREFIX, varnBoxText(body)};
    size_t at = 0;
    for (const char *part : parts)
        for (const char *c = part; *c && at + 1 < size; c++) text[at++] = *c;
    text[at] = '\0';
}

void varnOwnMessagef(char *text, size_t size, const char *format, ...) {
    va_list args;
    va_start(args, format);
    own_message(text, size, format, args);
    va_end(args);
}

void varnFatalf(const char *format, ...) {
    char text[VARN_FATAL_TEXT_MAX];
    va_list args;
    va_start(args, format);
    own_message(text, sizeof text, format, args);
    va_end(args);
    varnFatal(text);
}

void varnWarnf(const char *format, ...) {
    char text[VARN_FATAL_TEXT_MAX];
    va_list args;
    va_start(args, format);
    own_message(text, sizeof text, format, args);
    va_end(args);
    varnWarn(text);
}

void varnFatalFixedf(const char *format, ...) {
    char text[VARN_FATAL_TEXT_MAX];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    varnFatal(text);
}

void varnNotef(const char *format, ...) {
    char text[VARN_FATAL_TEXT_MAX];
    va_list args;
    va_start(args, format);
    own_message(text, sizeof text, format, args);
    va_end(args);
    // Printed directly, because varnWarnLine would run the line hook.
    fprintf(stderr, "%s\n", text);
    fflush(stderr);
}
