// The process on Unix: POSIX paths, mkdir, SIGINT and SIGTERM.
#include "platform/process.h"

#include <sys/stat.h>
#include <unistd.h>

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

const int varn_installed_tree = 1;

void varnUtf8Arguments(int *, char ***) {}

FILE *varnOpenFile(const char *path, const char *mode) { return fopen(path, mode); }

int varnCurrentDirectory(char *out, size_t size) { return getcwd(out, size) != nullptr; }

int varnChangeDirectory(const char *path) { return chdir(path) == 0 ? 0 : errno; }

int varnPathKind(const char *path) {
    struct stat st;
    if (stat(path, &st) != 0) return PATH_MISSING;
    if (S_ISREG(st.st_mode)) return PATH_FILE;
    return S_ISDIR(st.st_mode) ? PATH_DIRECTORY : PATH_OTHER;
}

std::string varnNativePath(const std::string &path) { return path; }

FILE *varnOptionErrorStream() { return stderr; }

void varnReportOptionError(FILE *) {}
