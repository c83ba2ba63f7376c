// Runs the option parser on a command line (the program name is added) from
// the default settings, with what it prints caught as text.
#pragma once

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
