// Small JPEG fixtures for the texture tests, written at test time with libjpeg.
//
// Files live in one directory under the test temp dir and are replaced
// atomically (written aside, then renamed), so test processes running at the
// same time, and death-test children, never see a half-written file.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Fills `out` (3 bytes for colour, 1 for grayscale) for pixel (x, y), y from the top.
typedef std::function<void(int x, int y, unsigned char *out)> FixturePixels;

// Path of a fixture file named `name`.
std::string texture_fixture_path(const char *name);
// Writes a baseline JPEG at quality 100 without chroma subsampling, so flat
// areas decode within a step or two of the values written. components: 3 or 1.
std::string write_jpeg_fixture(const char *name, int w, int h, int components,
                               const FixturePixels &pixels);
// A colour JPEG of one flat colour.
std::string write_flat_jpeg(const char *name, int w, int h, unsigned char r, unsigned char g,
                            unsigned char b);
// Raw bytes, for corrupt and truncated files.
std::string write_bytes_fixture(const char *name, const std::vector<unsigned char> &bytes);
std::vector<unsigned char> read_file_bytes(const std::string &path);
