// Shared linear congruential generator.
#include "core/random.h"

// Each output steps one shared word through advance and keeps high bits, because the low bits
// repeat with short periods.
uint32_t random_seed = 0;

static uint32_t advance() {
    random_seed = random_seed * 69069u + 1u;
    return random_seed;
}

int varnRandom() { return static_cast<int>(advance() >> 17); }

int varnRandomByte() { return static_cast<int>(advance() >> 24); }

float varnRandomFloat() { return static_cast<float>(advance() * (1.0 / 4294967296.0)); }
