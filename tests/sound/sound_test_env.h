// Shared set-up of the sound tests: the silent real-time audio driver (CI has
// no sound card) and scratch files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

// A path in the test scratch directory, unique to this process.
inline std::string sound_test_path(const std::string &name) {
    return std::string(QUARRYMOTH_BINARY_DIR) + "/varn_sound_" + std::to_string(getpid()) + "_" + name;
}
