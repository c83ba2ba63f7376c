// One figure for the show's length: the soundtrack's constants give it to
// --help and to the manual page the build makes; the README, written by hand,
// must say the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "parse_options.h"
#include "show/frame_plan.h"
#include "sound/show_clock.h"

namespace {

std::string read_text(const std::string &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every "<m> minutes <s> seconds" of a text, as "m:ss".
std::vector<std::string> lengths_in(const std::string &text) {
    std::vector<std::string> found;
    std::regex phrase("([0-9]+) minutes ([0-9]+) seconds");
    for (std::sregex_iterator m(text.begin(), text.end(), phrase), end; m != end; ++m) {
        char mss[32];
        snprintf(mss, sizeof mss, "%d:%02d", std::stoi((*m)[1]), std::stoi((*m)[2]));
        found.push_back(mss);
    }
    return found;
}

TEST(ShowLength, HelpManualPageAndReadmeGiveTheSoundtracksLength) {
    const int seconds = varnPatternsToMs(SHOW_SOUNDTRACK_END, SHOW_TEMPO) / 1000;
    char length[16];
    snprintf(length, sizeof length, "%d:%02d", seconds / 60, seconds % 60);
    EXPECT_STREQ(length, "4:38") << "40 patterns at 138 BPM are 278.26 s";

    EXPECT_NE(parse({"--help"}).out.find(std::string("The show runs ") + length + " "), std::string::npos);

    const std::string page = read_text(QUARRYMOTH_BINARY_DIR "/packaging/quarrymoth.6");
    const std::string readme = read_text(QUARRYMOTH_SOURCE_DIR "/README.md");
    for (const auto &[name, text] : {std::pair{"manual page", page}, std::pair{"README", readme}}) {
        std::vector<std::string> found = lengths_in(text);
        EXPECT_FALSE(found.empty()) << name << " gives no length";
        for (const std::string &f : found) EXPECT_EQ(f, length) << name;
    }
    EXPECT_NE(readme.find(std::string("the ") + length + " show"), std::string::npos);
    // The page's source has no figure of its own: the build fills it in.
    EXPECT_TRUE(lengths_in(read_text(QUARRYMOTH_SOURCE_DIR "/packaging/quarrymoth.6.in")).empty());
}

}  // namespace
