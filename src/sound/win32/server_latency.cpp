// No sound server here reports a stream latency: the clock keeps its own count.
#include "sound/server_latency.h"

void varnServerLatencyStart() {}

void varnServerLatencyStop() {}

void varnServerLatencyForget() {}

int varnServerLatencyRead(int64_t *, int64_t *, unsigned *) { return 0; }

int varnServerSinkState() { return -1; }
