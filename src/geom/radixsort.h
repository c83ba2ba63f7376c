// Depth sort of particle records: an LSD radix sort on the float bit pattern.
//
// Owns the two static record arrays (the keys and a scratch copy, each for at
// most PS_MAX_PARTICLES records) and the four 256-entry byte histograms.
// `varnRadixsort(count)` sorts the first `count` records of `sort_keys`
// ascending by key. The sort is stable: equal keys keep their order. Negative
// keys sort before positive ones, as floats do. More than PS_MAX_PARTICLES
// records is fatal ("dumbass"). The scratch array's contents are undefined
// after a sort. Main thread only.
#pragma once

enum { PS_MAX_PARTICLES = 100000 };

struct SortRecord {
    float key;  // view depth
    int index;  // particle number
};

extern SortRecord sort_keys[PS_MAX_PARTICLES];
extern SortRecord sort_scratch[PS_MAX_PARTICLES];

void varnRadixsort(int count);

// The unsigned value whose order matches the float's: negative floats get all
// 32 bits inverted, the others get the sign bit set.
unsigned int varnSortValue(float key);
