// The process on Unix: POSIX paths, mkdir, SIGINT and SIGTERM.
#include "platform/process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

int varnIsPathSeparator(char c) { return c == '/'; }

int varnPathIsAbsolute(const char *path) { return path[0] == '/'; }

int varnMakeDirectory(const char *path) { return mkdir(path, 0777) == 0 ? 0 : errno; }

int varnReplaceFile(const char *from, const char *to) { return rename(from, to) == 0 ? 0 : errno; }

int varnSyncFile(FILE *file) {
    if (fflush(file) != 0) return errno;
    return fsync(fileno(file)) == 0 ? 0 : errno;
}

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

void varnMachineName(char *out, size_t size) {
    if (size == 0) return;
    if (gethostname(out, size) != 0) out[0] = '\0';
    out[size - 1] = '\0';
}

// A bus is there when its address is given, or when the per-user bus of the
// session manager has its socket at $XDG_RUNTIME_DIR/bus (libdbus and GDBus
// both look there when no address is given).
static int session_bus_present() {
    const char *address = getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return 1;
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return 0;
    char socket_path[4096];
    if (snprintf(socket_path, sizeof socket_path, "%s/bus", runtime) >= static_cast<int>(sizeof socket_path)) return 0;
    struct stat st;
    return stat(socket_path, &st) == 0 && S_ISSOCK(st.st_mode);
}

void varnNoBusAutolaunch() {
    if (session_bus_present()) return;
    setenv("NO_AT_BRIDGE", "1", 1);
    // An address of no transport: both D-Bus libraries fail to connect at
    // once instead of autolaunching a bus for the X display.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

const int varn_installed_tree = 1;

void varnUtf8Arguments(int *, char ***) {}

FILE *varnOpenFile(const char *path, const char *mode) { return fopen(path, mode); }

int varnRemoveFile(const char *path) { return remove(path) == 0 ? 0 : errno; }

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
