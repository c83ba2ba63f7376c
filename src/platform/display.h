// The display sizes and switches that drawing code reads (display.cpp).
//
// Chosen before the window opens (command line, then the settings dialog) and
// fixed afterwards, except that the capability checks may clear `fsaa` and
// the full-screen key toggles `fullscreen`.
// `rt_tex_width` / `rt_tex_height` are set once the window exists;
// `loading_done` becomes 1 after the asset loader's last loading frame.
#pragma once

extern int fullscreen;
extern int screen_width, screen_height;  // the size the show renders at
// The window's drawable in pixels (HiDPI included), read again at every swap
// (and only there, so that it is the size the surface bound at the last swap
// was chosen for): the show's picture is scaled onto it where it differs from
// screen_width x screen_height (platform/present.h).
extern int window_width, window_height;
extern int rt_width, rt_height;  // the render-target region at the lower left
extern int vsync;
extern int loop_music;
extern int fsaa;
// 1: the flash limiter holds every region of the finished frame below the
// photosensitivity thresholds (gfx/flash_limiter.h).
extern int reduce_flashing;
extern int rt_tex_width, rt_tex_height;  // the render textures' size: the region itself (gfx/render_target.h)
extern int loading_done;
