// The pictures of the show's data folder: every file the asset loader reads,
// once each, in the order it first reads them, with the size it is made at
// and the painter that makes it.
//
// Invariants callers rely on:
// - 118 entries with distinct names; every size is a power of two on both
//   axes; an alpha picture (name ending in "_a.jpg", or "l_001a.jpg") has the
//   same size as its colour picture.
// - shown_aspect is the width/height proportion the show displays the
//   picture at; the painters paint for it and the contact sheet shows it.
#pragma once

#include "painters.h"

struct PictureEntry {
    const char *name; // file name inside data/
    int width, height;
    Painter paint;
    int variant;
    float shown_aspect;
};

extern const PictureEntry picture_table[];
extern const int picture_count;
