// Finding the display on Unix: X11 or Wayland, looked for in window.cpp.
#include "platform/window.h"

int varnDesktopAlwaysThere() { return 0; }
