// PNG files of the picture generator: the desktop icons, which need an alpha
// channel that JPEG cannot carry.
//
// Invariants callers rely on: the bytes written depend only on the pixels (no
// time or text chunks); values are clamped to 0..1 and rounded to bytes.
#pragma once

#include <string>

#include "raster.h"

// Writes an 8-bit RGBA file: colour from img, alpha from the grey level of
// alpha (same size). Returns false (after printing why) when it cannot.
bool png_write_rgba(const std::string &path, const Image &img, const Image &alpha);
