// Runs the option parser on a command line (the program name is added) from
// the default settings, with what it prints caught as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/options.h"
#include "app/settings.h"

struct Parsed {
    OptionsResult result;
    Options options;
    std::string out, err;
};

inline Parsed parse(std::vector<const char *> args) {
    args.insert(args.begin(), "quarrymoth");
    varnSetDefaultSettings();
    Parsed p;
    FILE *out = tmpfile(), *err = tmpfile();
    p.result = varnParseOptions(static_cast<int>(args.size()), const_cast<char **>(args.data()), &p.options, out,
                                err);
    for (auto [file, text] : {std::pair{out, &p.out}, std::pair{err, &p.err}}) {
        rewind(file);
        char buf[8192];
        size_t n = fread(buf, 1, sizeof buf, file);
        text->assign(buf, n);
        fclose(file);
    }
    return p;
}

// A usage error: the usage exit, `says` on the first line of the error
// stream, and only the line pointing at --help after it (not the usage).
inline void expect_usage_error(const Parsed &p, const char *says) {
    EXPECT_EQ(p.result, OPTIONS_EXIT_USAGE) << says;
    std::string first = p.err.substr(0, p.err.find('\n'));
    EXPECT_NE(first.find(says), std::string::npos) << first;
    EXPECT_EQ(p.err.find("Usage: quarrymoth"), std::string::npos);
    EXPECT_EQ(p.err.substr(first.size()), "\nTry 'quarrymoth --help' for the options and keys.\n") << p.err;
}
