// Temporary arena: stack-ordered scratch memory from one static region.
#include "core/arena.h"

#include <cstdint>

#include "core/fatal.h"

alignas(16) static unsigned char arena_region[VARN_ARENA_SIZE];
static unsigned char *arena_top = arena_region;
static unsigned char *const arena_end = arena_region + VARN_ARENA_SIZE;

void *tempmalloc(unsigned int size) {
    // Round the top up to 16 bytes; the rounded top is kept even when the
    // request then fails.
    arena_top += (-reinterpret_cast<uintptr_t>(arena_top)) & 15;
    if (static_cast<size_t>(arena_end - arena_top) < size) varnFatal("out of tempmalloc");
    unsigned char *p = arena_top;
    arena_top += size;
    return p;
}

void tmpfree(void *mark) {
    if (static_cast<unsigned char *>(mark) > arena_top) varnFatal("tmpfree error");
    arena_top = static_cast<unsigned char *>(mark);
}

size_t varnArenaUsed() { return static_cast<size_t>(arena_top - arena_region); }
