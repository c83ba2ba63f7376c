/*
 * Sizes and zeroes the buses and mono sends to one shared frame count, so a reused Mix starts
 * silent.
 */
#include "mix.h"

void bus_init(Bus &bus, long frames) {
    bus.left.assign(frames, 0.0f);
    bus.right.assign(frames, 0.0f);
}

long bus_frames(const Bus &bus) { return long(bus.left.size()); }

void mix_init(Mix &mix, long frames) {
    bus_init(mix.drums, frames);
    bus_init(mix.music, frames);
    bus_init(mix.fx, frames);
    mix.reverb.assign(frames, 0.0f);
    mix.echo.assign(frames, 0.0f);
    mix.kicks.clear();
}
