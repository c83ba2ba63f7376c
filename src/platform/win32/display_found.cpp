// Finding the display on Windows: the desktop is always there.
#include "platform/window.h"

int varnDesktopAlwaysThere() { return 1; }
