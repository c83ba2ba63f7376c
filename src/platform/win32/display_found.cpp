// Whether the show can reach a screen on Windows: the desktop is always there.
#include "platform/window.h"

int varnDisplayFound() { return 1; }
