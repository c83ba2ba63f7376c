// JPEG files of the picture generator: every picture is written as a
// three-component baseline JPEG (alpha pictures too, with the alpha in their
// grey level), and read back for the contact sheet.
//
// Invariants callers rely on: the bytes written depend only on the pixels
// and the quality (no timestamps, no comments); values are clamped to 0..1
// and rounded to bytes.
#pragma once

#include <string>

#include "raster.h"

// Writes img; returns false (after printing why) when the file cannot be
// created.
bool jpeg_write(const std::string &path, const Image &img, int quality);

// Reads a JPEG into an Image (three components; grey files are widened).
// Returns false when the file is missing or not a JPEG.
bool jpeg_read(const std::string &path, Image &img);
