// Shared by the developer-tools tests: scratch directories in the build tree
// and whole-file reads.
#pragma once

#include <string>
#include <vector>

// A fresh empty directory under the build tree, unique to this process and
// removed when it exits.
std::string varnTestScratchDir(const char *name);
// The whole file, or an empty vector when it cannot be read.
std::vector<unsigned char> varnTestReadFile(const std::string &path);
// Runs a shell command; its exit code (-1 when it did not exit), with stdout
// and stderr in *output when given.
int varnTestRun(const std::string &command, std::string *output = nullptr);
// The quarrymoth executable of this build.
std::string varnTestProgram();
// The LD_PRELOAD list that loads the test GL driver shim into the program:
// in the sanitizer build the AddressSanitizer runtime must come first, ahead
// of anything preloaded, so it leads the list there.
std::string varnTestShimPreload();
// Runs the program headless (offscreen video, dummy audio, no display, no
// message boxes) with the arguments; `environment` adds variables, `prefix`
// goes before everything (a cd). Its exit code, with its output in *output.
int varnTestRunProgram(const std::string &arguments, std::string *output, const std::string &prefix = "",
                       const std::string &environment = "");
// The frames a video file holds, counted by decoding them (ffprobe
// -count_frames); -1 when ffprobe cannot read it.
int varnTestVideoFrames(const std::string &file);
// The frame count the program's closing report on a video gives ("written,
// N frames", "stopped after N of M frames"); -1 when it gives none.
int varnTestReportedFrames(const std::string &report);
