// The data home (next to the executable, else ../share/quarrymoth/) and the
// opening of the data files in it.
#include "platform/data_dir.h"

#include <SDL3/SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/fatal.h"
#include "platform/process.h"

// exe_dir with exactly one final '/'.
static std::string with_slash(const char *exe_dir) {
    std::string dir = exe_dir;
    while (dir.size() > 1 && varnIsPathSeparator(dir.back())) dir.pop_back();
    if (dir.empty()) return "./";
    if (!varnIsPathSeparator(dir.back())) dir += '/';
    return dir;
}

// The parent of a directory ending in '/': "/opt/q/bin/" gives "/opt/q/",
// "bin/" gives "./". Where there is no last component to drop ("/", "./",
// "../") the parent is spelt with "..".
static std::string parent_of(const std::string &dir) {
    if (dir == "/") return dir;
    std::string trimmed = dir.substr(0, dir.size() - 1);
    size_t slash = trimmed.rfind('/');
    std::string last = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    if (last == "." || last == "..") return dir + "../";
    return slash == std::string::npos ? "./" : trimmed.substr(0, slash + 1);
}

// The candidates in the order they are tried.
static void data_home_candidates(const char *exe_dir, std::string out[2]) {
    out[0] = with_slash(exe_dir);
    out[1] = parent_of(out[0]) + "share/quarrymoth/";
}

static bool holds_data_dir(const std::string &home) {
    struct stat st;
    return stat((home + "data").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string varnFindDataHome(const char *exe_dir) {
    std::string candidates[2];
    data_home_candidates(exe_dir, candidates);
    for (const std::string &home : candidates)
        if (holds_data_dir(home)) return home;
    return "";
}

void varnEnterDataHomeOf(const char *exe_dir) {
    std::string home = varnFindDataHome(exe_dir);
    if (home.empty()) {
        std::string candidates[2];
        data_home_candidates(exe_dir, candidates);
        varnFatalf("data/ not found: looked in %sdata and %sdata", candidates[0].c_str(), candidates[1].c_str());
    }
    if (chdir(home.c_str()) != 0) varnFatalf("cannot enter %s: %s", home.c_str(), strerror(errno));
}

void varnEnterDataHome() {
    const char *base = SDL_GetBasePath();  // SDL's own, kept until SDL_Quit
    varnEnterDataHomeOf(base ? base : "./");
}

FILE *varnOpenDataFile(const char *path) {
    FILE *file = fopen(path, "rb");
    if (!file) return nullptr;
    // fopen succeeds on a directory; reading it fails only later.
    struct stat st;
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        fclose(file);
        return nullptr;
    }
    return file;
}
