// Scratch directories and file reads for the developer-tools tests.
#include "devtools/devtools_test_env.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static std::string scratch_root() {
    // The process id is read at each call, so two test processes never share a tree, and a forked
    // child that runs the inherited exit handler names its own tree and leaves the parent's alone.
    return std::string(QUARRYMOTH_BINARY_DIR) + "/devtools_test." + std::to_string(getpid());
}

// Frames and videos are large: the process's scratch tree goes at exit.
static void remove_scratch_root() {
    std::string command = "rm -rf '" + scratch_root() + "'";
    if (system(command.c_str()) != 0) fprintf(stderr, "cannot remove %s\n", scratch_root().c_str());
}

std::string varnTestScratchDir(const char *name) {
    static int cleanup_registered = 0;
    // One registration is enough for any number of directories, since the handler removes the root
    // above them.
    if (!cleanup_registered) {
        cleanup_registered = 1;
        atexit(remove_scratch_root);
    }
    std::string dir = scratch_root() + "/" + name;
    // The rm comes first so that a name asked for twice in one process is empty again the second
    // time; -p also makes the root on first use.
    std::string command = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
    if (system(command.c_str()) != 0) abort();
    return dir;
}

std::vector<unsigned char> varnTestReadFile(const std::string &path) {
    std::vector<unsigned char> bytes;
    FILE *file = fopen(path.c_str(), "rb");
    // A missing file and an empty one look the same to the caller; tests use this to check that a
    // file was not written.
    if (!file) return bytes;
    unsigned char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(file);
    return bytes;
}

int varnTestRun(const std::string &command, std::string *output) {
    // The redirection lands at the end of the text, so in a pipeline or list it covers the last
    // command only.
    std::string full = command + " 2>&1";
    FILE *pipe = popen(full.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    size_t n;
    // Read to the end even when no output is wanted, or a talkative command would block on a full
    // pipe. Text is appended to *output, which is not cleared first.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        if (output) output->append(buffer, n);
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string varnTestProgram() { return std::string(QUARRYMOTH_BINARY_DIR) + "/quarrymoth"; }

std::string varnTestShimPreload() {
    std::string runtime;
    // ldd prints "name => path (address)", so the third field is the path; without the sanitizer
    // nothing matches and runtime stays empty.
    varnTestRun("ldd '" + varnTestProgram() + "' | awk '/libasan\\.so/ {print $3; exit}'", &runtime);
    while (!runtime.empty() && (runtime.back() == '\n' || runtime.back() == ' ')) runtime.pop_back();
    std::string shim = std::string(QUARRYMOTH_BINARY_DIR) + "/gl_driver_shim.so";
    return runtime.empty() ? shim : runtime + ":" + shim;
}

int varnTestRunProgram(const std::string &arguments, std::string *output, const std::string &prefix,
                       const std::string &environment) {
    // env applies assignments from left to right, so a variable given in `environment` overrides
    // the same one set here.
    return varnTestRun(prefix + "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                       "QUARRYMOTH_NO_MESSAGE_BOXES=1 " + environment + " '" + varnTestProgram() + "' " + arguments,
                       output);
}

int varnTestVideoFrames(const std::string &file) {
    std::string out;
    if (varnTestRun("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames"
                    " -of csv=p=0 '" + file + "'",
                    &out) != 0)
        return -1;
    // ffprobe's messages share this text, so output that does not begin with a number also gives
    // -1.
    int frames = -1;
    return sscanf(out.c_str(), "%d", &frames) == 1 ? frames : -1;
}

int varnTestReportedFrames(const std::string &report) {
    // Both phrases end just before the number: "video: stopped after 48 of 6678 frames" gives 48.
    const char *written = " written, ", *stopped = "video: stopped after ";
    size_t at = report.find(written);
    if (at != std::string::npos) at += strlen(written);
    else if ((at = report.find(stopped)) != std::string::npos) at += strlen(stopped);
    else return -1;
    int frames = -1;
    return sscanf(report.c_str() + at, "%d", &frames) == 1 ? frames : -1;
}
