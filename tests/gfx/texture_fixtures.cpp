// JPEG fixtures for the texture tests.
#include "texture_fixtures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

// Inside the build tree: it belongs to whoever builds, and builds of several
// checkouts or users never share it.
static std::string fixture_dir() {
    std::string dir = QUARRYMOTH_BINARY_DIR "/test-fixtures";
    // mkdir creates one level at a time, hence two calls. Their results are ignored because the
    // directories usually exist already; a real failure shows up when a writer's fopen fails and
    // aborts.
    mkdir(dir.c_str(), 0755);
    dir += "/textures";
    mkdir(dir.c_str(), 0755);
    return dir;
}

std::string texture_fixture_path(const char *name) { return fixture_dir() + "/" + name; }

// Writes through a private name, then renames over the final one.
static std::string aside_path(const std::string &path) {
    // The process id keeps test programs running at the same time from writing to the same partial
    // file. Staying in the same directory keeps the later rename within one file system.
    return path + ".part" + std::to_string(getpid());
}

static std::string publish(const std::string &aside, const std::string &path) {
    // rename replaces an existing fixture in one step, so a reader finds either the old file or
    // the complete new one.
    if (rename(aside.c_str(), path.c_str()) != 0) {
        perror(path.c_str());
        abort();
    }
    return path;
}

std::string write_jpeg_fixture(const char *name, int w, int h, int components,
                               const FixturePixels &pixels) {
    const std::string path = texture_fixture_path(name);
    const std::string aside = aside_path(path);
    FILE *file = fopen(aside.c_str(), "wb");
    if (!file) {
        perror(aside.c_str());
        abort();
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so that comes first. They also set quality and
    // sampling, so the overrides must come after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    // Sampling factors of 1 keep colour at full resolution; the default halves it and would smear
    // colours across neighbouring pixels.
    for (int c = 0; c < cinfo.num_components; c++) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(w) * components);
    // jpeg_write_scanlines advances next_scanline, which ends the loop. The row buffer is reused,
    // so the callback has to set each component of each pixel.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < w; x++) pixels(x, y, &row[static_cast<size_t>(x) * components]);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Closing flushes the buffered data, so it must happen before the file gets its final name.
    fclose(file);
    return publish(aside, path);
}

std::string write_flat_jpeg(const char *name, int w, int h, unsigned char r, unsigned char g,
                            unsigned char b) {
    return write_jpeg_fixture(name, w, h, 3, [=](int, int, unsigned char *out) {
        out[0] = r;
        out[1] = g;
        out[2] = b;
    });
}

std::string write_bytes_fixture(const char *name, const std::vector<unsigned char> &bytes) {
    const std::string path = texture_fixture_path(name);
    const std::string aside = aside_path(path);
    FILE *file = fopen(aside.c_str(), "wb");
    if (!file) {
        perror(aside.c_str());
        abort();
    }
    // An empty vector's data() may be null, which fwrite must not be given.
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    return publish(aside, path);
}

// A file that can't be opened yields an empty vector, just as an empty file does.
std::vector<unsigned char> read_file_bytes(const std::string &path) {
    std::vector<unsigned char> bytes;
    FILE *file = fopen(path.c_str(), "rb");
    if (!file) return bytes;
    // An int can hold EOF apart from byte 255; a char could confuse the two and stop early.
    int c;
    while ((c = fgetc(file)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    fclose(file);
    return bytes;
}
