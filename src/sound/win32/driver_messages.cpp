// Quiet audio drivers on Windows: its audio drivers write nothing on stderr.
#include "sound/driver_messages.h"

void varnQuietDriverMessages() {}
