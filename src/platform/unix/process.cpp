// The process on Unix: POSIX paths, mkdir, SIGINT and SIGTERM.
#include "platform/process.h"

#include <sys/stat.h>

#include <cerrno>
#include <csignal>

int varnIsPathSeparator(char c) { return c == '/'; }

int varnPathIsAbsolute(const char *path) { return path[0] == '/'; }

int varnMakeDirectory(const char *path) { return mkdir(path, 0777) == 0 ? 0 : errno; }

static void (*interrupt_handler)() = nullptr;

static void on_signal(int) { interrupt_handler(); }

void varnOnInterrupt(void (*handler)()) {
    interrupt_handler = handler;
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void varnAttachConsole() {}
