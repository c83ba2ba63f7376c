// Every data file the loader reads, missing, a directory, empty, cut short or
// not a JPEG: the picture that needs it fails with one message naming the
// file, as the loader reports it when that picture's turn comes (the whole
// program's exit is checked end to end by assets_bad_data.sh).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/picture_prepare.h"
#include "show/assets.h"

namespace {

typedef std::vector<char> Bytes;

Bytes file_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

enum Damage { MISSING, DIRECTORY, EMPTY, CUT_SHORT, NOT_A_JPEG };

struct DamageCase {
    Damage damage;
    const char *name;
};

const DamageCase damages[] = {
    {MISSING, "missing"}, {DIRECTORY, "a directory"}, {EMPTY, "empty"},
    {CUT_SHORT, "cut short"}, {NOT_A_JPEG, "not a JPEG"},
};

std::string expected_message(Damage damage, const std::string &path) {
    switch (damage) {
        case MISSING:
        case DIRECTORY: return path + " not found";
        case EMPTY: return "quarrymoth: cannot decode " + path + ": Empty input file";
        case CUT_SHORT: return "quarrymoth: cannot decode " + path + ": Premature end of JPEG file";
        case NOT_A_JPEG: return "quarrymoth: cannot decode " + path + ": Not a JPEG file: starts with 0x47 0x49";
    }
    return "";
}

// A directory in the build tree whose data/ holds the row's files, one of
// them damaged (the others link to the build's data, which stays untouched).
struct DataCopy {
    std::string root;
    std::string home;
    DataCopy() {
        root = QUARRYMOTH_BINARY_DIR "/test-fixtures";
        mkdir(root.c_str(), 0755);
        root += "/assets";
        mkdir(root.c_str(), 0755);
        root += "/bad_data_" + std::to_string(getpid());
        mkdir(root.c_str(), 0755);
        mkdir((root + "/data").c_str(), 0755);
        char cwd[4096];
        home = getcwd(cwd, sizeof cwd) ? cwd : ".";
    }
    ~DataCopy() {
        if (chdir(home.c_str()) != 0) perror(home.c_str());
        std::string command = "rm -rf '" + root + "'";
        if (system(command.c_str()) != 0) fprintf(stderr, "cannot remove %s\n", root.c_str());
    }
    void clear(const char *path) {
        const std::string full = root + "/" + path;
        unlink(full.c_str());
        rmdir(full.c_str());
    }
    void link(const char *path) {
        clear(path);
        if (symlink((std::string(QUARRYMOTH_DATA_DIR) + (path + 4)).c_str(), (root + "/" + path).c_str()) != 0)
            perror(path);
    }
    void damage(const char *path, Damage how) {
        clear(path);
        const std::string full = root + "/" + path;
        const Bytes real = file_bytes(std::string(QUARRYMOTH_DATA_DIR) + (path + 4));
        switch (how) {
            case MISSING: break;
            case DIRECTORY: mkdir(full.c_str(), 0755); break;
            case EMPTY: write_file(full, {}); break;
            case CUT_SHORT: write_file(full, Bytes(real.begin(), real.begin() + real.size() / 2)); break;
            case NOT_A_JPEG: write_file(full, {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}); break;
        }
    }
};

TEST(AssetsBadData, EveryFileDamagedEveryWayFailsWithItsName) {
    DataCopy copy;
    std::vector<const AssetPicture *> rows = {&asset_loaderscreen};
    for (const AssetPicture &row : asset_pictures) rows.push_back(&row);
    int checked = 0;
    for (const AssetPicture *row : rows)
        for (const char *bad : {row->alpha_path, row->path}) {
            if (!bad) continue;
            for (const DamageCase &d : damages) {
                SCOPED_TRACE(::testing::Message() << bad << " " << d.name);
                if (row->alpha_path) copy.link(row->alpha_path);
                copy.link(row->path);
                copy.damage(bad, d.damage);
                ASSERT_EQ(chdir(copy.root.c_str()), 0);
                const PictureRequest request = {row->path, row->alpha_path, nullptr, row->sx, row->sy,
                                                row->sz, row->flags, row->kind == PICTURE_ATLAS};
                PreparedPicture prepared;
                varnPreparePicture(&request, &prepared);
                ASSERT_EQ(chdir(copy.home.c_str()), 0);
                EXPECT_FALSE(prepared.ok);
                EXPECT_EQ(prepared.levels, 0);
                EXPECT_EQ(std::string(prepared.error), expected_message(d.damage, bad));
                varnFreePrepared(&prepared);
                checked++;
            }
            copy.clear(bad);
        }
    // 124 pictures from 118 files: the six alpha pictures are read besides
    // their pictures; the pairs' files and raveon64.jpg are checked per row.
    EXPECT_EQ(checked, (124 + 6) * 5);
}

}  // namespace
