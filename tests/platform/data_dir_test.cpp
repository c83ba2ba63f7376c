// The data home: next to the executable first, then ../share/quarrymoth/, so
// that the build tree and an installed tree (moved anywhere) both find data/.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/fatal.h"
#include "platform/data_dir.h"

namespace {

// A scratch tree in the build directory, removed afterwards.
struct Tree {
    std::string root = std::string(QUARRYMOTH_BINARY_DIR) + "/data_dir_test." + std::to_string(getpid());
    Tree() {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    ~Tree() { std::filesystem::remove_all(root); }
    void dir(const std::string &path) const { std::filesystem::create_directories(root + "/" + path); }
    void file(const std::string &path) const {
        FILE *f = fopen((root + "/" + path).c_str(), "w");
        ASSERT_NE(f, nullptr) << path;
        fclose(f);
    }
};

TEST(DataHome, FoundNextToTheProgramFirstThenInTheInstalledTree) {
    struct Case {
        const char *dirs[2]; // directories made under the tree
        const char *file;    // a plain file made under the tree, if any
        const char *exe_dir; // under the tree
        const char *home;    // expected, under the tree; nullptr: not found
        const char *why;
    } cases[] = {
        {{"bin/data", "share/quarrymoth/data"}, nullptr, "bin/", "bin/",
         "the build tree's data/ wins over an installed one"},
        {{"bin", "share/quarrymoth/data"}, nullptr, "bin/", "share/quarrymoth/",
         "installed: bin/quarrymoth beside share/quarrymoth/data"},
        {{"bin", "share/quarrymoth/data"}, nullptr, "bin", "share/quarrymoth/",
         "an executable directory without the final slash"},
        {{"bin", "share/quarrymoth/data"}, nullptr, "bin//", "share/quarrymoth/", "doubled slashes"},
        {{"bin", "share/quarrymoth/data"}, "bin/data", "bin/", "share/quarrymoth/",
         "a file called data is not a data directory"},
        {{"bin", "share/quarrymoth"}, "share/quarrymoth/data", "bin/", nullptr, "neither holds a directory"},
        {{"bin", "share/data"}, nullptr, "bin/", nullptr, "only share/quarrymoth/data counts"},
        {{"bin", nullptr}, nullptr, "bin/", nullptr, "no data anywhere"},
    };
    for (const Case &c : cases) {
        Tree tree;
        for (const char *d : c.dirs)
            if (d) tree.dir(d);
        if (c.file) tree.file(c.file);
        std::string expected = c.home ? tree.root + "/" + c.home : "";
        EXPECT_EQ(varnFindDataHome((tree.root + "/" + c.exe_dir).c_str()), expected) << c.why;
    }
}

// Relative executable directories keep working: "./" is the current
// directory and its parent is spelt "./../".
TEST(DataHome, RelativeExecutableDirectory) {
    Tree tree;
    tree.dir("prefix/bin");
    tree.dir("prefix/share/quarrymoth/data");
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir((tree.root + "/prefix/bin").c_str()), 0);
    std::string found_dot = varnFindDataHome(".");
    std::string found_slash = varnFindDataHome("./");
    ASSERT_EQ(chdir((tree.root + "/prefix").c_str()), 0);
    std::string found_bare = varnFindDataHome("bin");
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_EQ(found_dot, "./../share/quarrymoth/");
    EXPECT_EQ(found_slash, "./../share/quarrymoth/");
    EXPECT_EQ(found_bare, "./share/quarrymoth/");
}

TEST(DataHome, EnteringItMakesDataPathsResolve) {
    Tree tree;
    tree.dir("opt/q/bin");
    tree.dir("opt/q/share/quarrymoth/data");
    tree.file("opt/q/share/quarrymoth/data/soundtrack.ogg");
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    varnEnterDataHomeOf((tree.root + "/opt/q/bin/").c_str());
    bool readable = access("data/soundtrack.ogg", R_OK) == 0;
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_TRUE(readable);
}

// What every benchmark does first: a program of the build tree started from
// another directory (the root here, the repository root as the README has
// it) finds the data/ beside its executable.
TEST(DataHome, FoundBesideTheExecutableFromAnyDirectory) {
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir("/"), 0);
    varnEnterDataHome();
    char entered[4096];
    bool got = getcwd(entered, sizeof entered) != nullptr;
    bool readable = access("data/loaderscreen.jpg", R_OK) == 0;
    ASSERT_EQ(chdir(saved), 0);
    ASSERT_TRUE(got);
    EXPECT_EQ(std::filesystem::path(entered), std::filesystem::canonical(QUARRYMOTH_BINARY_DIR));
    EXPECT_TRUE(readable);
}

// Only a regular file opens: a directory in a data file's place reads as a
// missing file, so the readers report it as "not found".
TEST(DataFile, OnlyARegularFileOpens) {
    Tree tree;
    tree.dir("data/soundtrack.ogg");
    tree.file("data/picture.jpg");
    symlink((tree.root + "/data/picture.jpg").c_str(), (tree.root + "/data/link.jpg").c_str());
    symlink((tree.root + "/data/soundtrack.ogg").c_str(), (tree.root + "/data/dirlink.jpg").c_str());
    struct Case {
        const char *path;
        bool opens;
        const char *why;
    } cases[] = {
        {"data/picture.jpg", true, "a regular file"},
        {"data/link.jpg", true, "a link to a regular file"},
        {"data/soundtrack.ogg", false, "a directory where the file belongs"},
        {"data/dirlink.jpg", false, "a link to a directory"},
        {"data/missing.jpg", false, "nothing there"},
    };
    for (const Case &c : cases) {
        FILE *file = varnOpenDataFile((tree.root + "/" + c.path).c_str());
        EXPECT_EQ(file != nullptr, c.opens) << c.why;
        if (file) fclose(file);
    }
}

TEST(DataHomeDeathTest, NoDataIsFatalAndNamesBothPlaces) {
    Tree tree;
    tree.dir("opt/q/bin");
    std::string bin = tree.root + "/opt/q/bin/";
    std::string expected = "^quarrymoth: data/ not found: looked in " + bin + "data and " + tree.root +
                           "/opt/q/share/quarrymoth/data";
    EXPECT_EXIT(varnEnterDataHomeOf(bin.c_str()), testing::ExitedWithCode(VARN_EXIT_FATAL), expected);
}

}  // namespace
