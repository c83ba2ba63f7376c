// The size to ask of a window so that its drawable has the pixels the show
// asked for.
//
// SDL counts a window's size in units of `density` pixels: 1 where sizes are
// pixels (SDL's Wayland driver scaling to the display, X11, Windows), the
// scale where they are points. A compositor at a fractional scale keeps every
// window's size in whole points of its own, `point` pixels each, and hands a
// window back through them: 640 pixels at 1.5 are 426.67 points, kept as
// 427, handed back as 641 pixels (so after each full screen and back). Such
// a drawable, off by less than a point and a pixel on each side, is asked again for
// the exact pixels; one equal to the asked size, or further off (dragged,
// maximised, tiled), stays as it is, except on a window just made at the
// asked size in units, where every difference is the density's.
#pragma once

struct WindowFit {
    int resize;         // 1: ask the window for width x height
    int width, height;  // in SDL's window units
};

// want: the drawable's pixels asked for; have: its pixels now; density:
// pixels per window unit; point: pixels per compositor point (the display's
// scale; below density counts as density); just_made: the window was made at
// want_width x want_height units and not resized since.
WindowFit varnFitWindow(int want_width, int want_height, int have_width, int have_height, float density,
                        float point, int just_made);
