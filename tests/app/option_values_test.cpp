// The values of the numeric options: plain decimals only, each within what
// the show has, all refused the same way (one line, the pointer to --help, exit 2).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "parse_options.h"

namespace {

const double NO = -1;  // refused

// Each option with what it needs beside it and where its value lands.
struct NumericOption {
    const char *name;
    std::vector<const char *> with;
    double (*value)(const Options &);
};

const NumericOption numeric_options[] = {
    {"--start", {}, [](const Options &o) { return double(o.start); }},
    {"--from", {"--video", "a.mp4"}, [](const Options &o) { return double(o.from); }},
    {"--to", {"--video", "a.mp4"}, [](const Options &o) { return double(o.to); }},
    {"--fps", {"--video", "a.mp4"}, [](const Options &o) { return double(o.fps); }},
    {"--jobs", {"--video", "a.mp4"}, [](const Options &o) { return double(o.jobs); }},
};

TEST(OptionValues, DecimalsWithinTheShowOnly) {
    // What --start, --from, --to, --fps and --jobs make of a value.
    struct Case { const char *text; double start, from, to, fps, jobs; } cases[] = {
        {"0", 0, 0, NO, NO, NO},
        {"4", 4, 4, 4, NO, 4},
        {"08", 8, 8, 8, NO, 8},  // a leading zero is not octal
        {"22.5", 22.5, 22.5, 22.5, NO, NO},
        {".5", 0.5, 0.5, 0.5, NO, NO},
        {"24", 24, 24, 24, 24, NO},
        {"39.25", 39.25, 39.25, 39.25, NO, NO},
        // The end of the script: the end card has faded out there.
        {"39.5", NO, 39.5, 39.5, NO, NO},
        // The end of the soundtrack: a stretch can end there, not start.
        {"40", NO, NO, 40, 40, NO},
        {"40.01", NO, NO, NO, NO, NO},
        {"100", NO, NO, NO, 100, NO},
        {"120", NO, NO, NO, 120, NO},
        {"121", NO, NO, NO, NO, NO},
        {"1000000000", NO, NO, NO, NO, NO},
        {"99999999999999999999999", NO, NO, NO, NO, NO},
        // Not decimal numbers as people write them.
        {"1e1", NO, NO, NO, NO, NO},
        {"2.5E1", NO, NO, NO, NO, NO},
        {"0x10", NO, NO, NO, NO, NO},
        {"nan", NO, NO, NO, NO, NO},
        {"inf", NO, NO, NO, NO, NO},
        {"infinity", NO, NO, NO, NO, NO},
        {"+5", NO, NO, NO, NO, NO},
        {"-0", NO, NO, NO, NO, NO},
        {"-5", NO, NO, NO, NO, NO},
        {" 5", NO, NO, NO, NO, NO},
        {"5 ", NO, NO, NO, NO, NO},
        {"\t30", NO, NO, NO, NO, NO},
        {"1,5", NO, NO, NO, NO, NO},
        {"1.2.3", NO, NO, NO, NO, NO},
        {".", NO, NO, NO, NO, NO},
        {"", NO, NO, NO, NO, NO},
        {"30.0", 30, 30, 30, NO, NO},  // whole numbers take no point
        {"5fps", NO, NO, NO, NO, NO},
    };
    for (const Case &c : cases) {
        const double expected[] = {c.start, c.from, c.to, c.fps, c.jobs};
        for (int k = 0; k < 5; k++) {
            const NumericOption &o = numeric_options[k];
            std::string what = std::string(o.name) + " '" + c.text + "'";
            for (bool joined : {false, true}) {
                std::string equals = std::string(o.name) + "=" + c.text;
                std::vector<const char *> args = o.with;
                if (joined) {
                    args.push_back(equals.c_str());
                } else {
                    args.push_back(o.name);
                    args.push_back(c.text);
                }
                Parsed p = parse(args);
                if (expected[k] == NO) {
                    EXPECT_EQ(p.result, OPTIONS_EXIT_USAGE) << what;
                    std::string first = p.err.substr(0, p.err.find('\n'));
                    EXPECT_EQ(first.rfind("quarrymoth: bad ", 0), 0u) << what << ": " << first;
                    EXPECT_NE(first.find(std::string("'") + c.text + "'"), std::string::npos) << first;
                    EXPECT_EQ(p.err.find("Usage: quarrymoth"), std::string::npos) << what;
                    EXPECT_NE(p.err.find("\nTry 'quarrymoth --help'"), std::string::npos) << what;
                } else {
                    EXPECT_EQ(p.result, OPTIONS_RUN) << what << ": " << p.err;
                    EXPECT_FLOAT_EQ(o.value(p.options), expected[k]) << what;
                }
            }
        }
    }
}

// Before anything loads: --start past the show's script was taken, loaded
// everything and showed nothing; --from past the soundtrack failed only after
// loading, with the fatal code. Both are bad command lines now.
TEST(OptionValues, PastTheEndIsABadCommandLine) {
    struct Case { std::vector<const char *> args; const char *says; } cases[] = {
        {{"--start", "100"}, "bad pattern '100' for --start: use a number from 0 up to 39.5, not included"},
        {{"--capture", "--from", "45"}, "bad pattern '45' for --from: use a number from 0 up to 40, not included"},
        {{"--capture", "--to=40.5"}, "bad pattern '40.5' for --to: use a number above 0, up to 40"},
    };
    for (const Case &c : cases) expect_usage_error(parse(c.args), c.says);
}

}  // namespace
