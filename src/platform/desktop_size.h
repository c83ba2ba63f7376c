// The desktop's own size, asked of SDL before any window opens.
#pragma once

// The current display mode of the first display: 1 with its size, 0 when SDL
// cannot start its video or tell the mode. SDL's video is started for the
// question (without its signal handlers) and shut down again, so the
// window's own start is unchanged. Under the offscreen and dummy drivers the
// size is the one they report (SDL 2 says 1024x768).
int varnDesktopSize(int *width, int *height);
