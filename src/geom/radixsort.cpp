// LSD radix sort of particle depth records, four stable 8-bit passes.
#include "geom/radixsort.h"

#include <cstring>

#include "core/fatal.h"

SortRecord sort_keys[PS_MAX_PARTICLES];
SortRecord sort_scratch[PS_MAX_PARTICLES];
static int sort_histograms[4 * 256];

unsigned int varnSortValue(float key) {
    unsigned int bits;
    memcpy(&bits, &key, sizeof bits);
    // Flipping every bit of a negative float reverses the order of the
    // negatives and puts them below the positives, which get the sign bit.
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

static void scatter(const SortRecord *from, SortRecord *to, int count, int *offsets, int shift) {
    for (int i = 0; i < count; i++) {
        unsigned int byte = (varnSortValue(from[i].key) >> shift) & 255;
        to[offsets[byte]++] = from[i];
    }
}

void varnRadixsort(int count) {
    if (count > PS_MAX_PARTICLES) varnFatal("dumbass");
    if (count <= 0) return;

    memset(sort_histograms, 0, sizeof sort_histograms);
    for (int i = 0; i < count; i++) {
        unsigned int v = varnSortValue(sort_keys[i].key);
        sort_histograms[v & 255]++;
        sort_histograms[256 + ((v >> 8) & 255)]++;
        sort_histograms[512 + ((v >> 16) & 255)]++;
        sort_histograms[768 + (v >> 24)]++;
    }
    for (int pass = 0; pass < 4; pass++) {
        int *h = sort_histograms + pass * 256;
        int sum = 0;
        for (int b = 0; b < 256; b++) {
            int n = h[b];
            h[b] = sum;
            sum += n;
        }
    }

    // keys -> scratch -> keys -> scratch -> keys: the result ends in sort_keys.
    scatter(sort_keys, sort_scratch, count, sort_histograms, 0);
    scatter(sort_scratch, sort_keys, count, sort_histograms + 256, 8);
    scatter(sort_keys, sort_scratch, count, sort_histograms + 512, 16);
    scatter(sort_scratch, sort_keys, count, sort_histograms + 768, 24);
}
