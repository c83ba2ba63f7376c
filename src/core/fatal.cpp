// varnFatal and varnWarn: stderr, then the application's hooks.
#include "core/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

static VarnMessageHook message_hook = nullptr;
static VarnTeardownHook teardown_hook = nullptr;
static VarnCleanupHook cleanup_hook = nullptr;

void varnSetReportHooks(VarnMessageHook message, VarnTeardownHook teardown) {
    message_hook = message;
    teardown_hook = teardown;
}

void varnSetCleanupHook(VarnCleanupHook cleanup) { cleanup_hook = cleanup; }

void varnFatal(const char *text) {
    fprintf(stderr, "%s\n", text);
    fflush(stderr);
    if (cleanup_hook) cleanup_hook();
    if (message_hook) message_hook(1, text);
    if (teardown_hook) teardown_hook();
    fflush(stdout);
    fflush(stderr);
    // _Exit: the sound thread may still be running; no static destructors.
    _Exit(VARN_EXIT_FATAL);
}

void varnFatalf(const char *format, ...) {
    char text[VARN_FATAL_TEXT_MAX];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    varnFatal(text);
}

void varnWarn(const char *text) {
    fprintf(stderr, "%s\n", text);
    fflush(stderr);
    if (message_hook) message_hook(0, text);
}
