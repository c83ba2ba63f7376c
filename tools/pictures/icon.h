// The program's desktop icon: the moth of the loading screen flying to its
// lamp over the quarry strata, on a rounded night-sky tile with a transparent
// surround.
//
// Invariants callers rely on:
// - Every size is painted from the same drawing in the same view, four
//   samples a side per pixel, so the sizes differ only in resolution.
// - Like the pictures, the bytes depend on nothing but this program.
#pragma once

#include <string>

#include "raster.h"

// The sizes written, in pixels a side (the hicolor theme's 48x48, 128x128
// and 256x256 folders).
extern const int icon_sizes[];
extern const int icon_size_count;

// Paints the icon over the whole of colour, and the tile's coverage as the
// grey level of alpha (same size; white where the icon is opaque).
void paint_icon(Image &colour, Image &alpha);

// Writes <dir>/<n>x<n>/apps/quarrymoth.png for every size, making the
// folders; false (after printing why) when a file cannot be written.
bool icons_write(const std::string &dir);

// The sizes of the Windows program's icon file.
extern const int windows_icon_sizes[];
extern const int windows_icon_size_count;

// Writes the Windows icon file (.ico): every size of windows_icon_sizes from
// the same drawing, each a 32-bit PNG; false (after printing why) when it
// cannot be written.
bool windows_icon_write(const std::string &path);
