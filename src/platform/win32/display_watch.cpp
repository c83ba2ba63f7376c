// The desktop on Windows does not go away under a running program.
#include "platform/video.h"

void varnEndIfDisplayLost() {}

void varnWatchDisplay() {}
