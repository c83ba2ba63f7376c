// An offscreen GL context for tests and benchmarks.
//
// Opens the show's own window (windowed, through the platform layer) on the
// offscreen SDL video driver unless another driver is chosen, fetches the
// multitexture entries and applies the framebuffer check, so GL code runs as
// it does in the show. Opened once per process; later calls are no-ops.
#pragma once

// Opens the context at the given window size (the settings globals follow it,
// the render target by the rule of gfx/render_target.h).
void varnTestOpenContext(int width = 640, int height = 480);
