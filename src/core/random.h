// The one random generator: a 32-bit linear congruential state shared by
// three outputs. Every call first advances random_seed = seed * 69069 + 1,
// then derives its result from the new state alone. Reproducible sequences
// assign random_seed first.
#pragma once

#include <cstdint>

extern uint32_t random_seed;

int varnRandom();        // state >> 17: 0..32767
int varnRandomByte();    // state >> 24: 0..255
float varnRandomFloat();  // state * 2^-32: [0, 1)
