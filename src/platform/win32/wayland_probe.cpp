// No Wayland on Windows: the probe finds no compositor.
#include "platform/video_driver.h"

void varnProbeWayland(WaylandOffer *offer) { *offer = WaylandOffer{}; }
