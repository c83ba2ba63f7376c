// Temporary arena: scratch memory handed out in strict stack order.
//
// One static 32 MiB region, 16-byte aligned. `tempmalloc(0)` returns the
// current (aligned) top and serves as a mark; `tmpfree(mark)` releases every
// allocation made since. Nothing is cleared and nothing is recorded per
// allocation. Exhaustion and a release above the top are fatal.
// Main thread only.
#pragma once

#include <cstddef>

enum { VARN_ARENA_SIZE = 33554432 };

void *tempmalloc(unsigned int size);
void tmpfree(void *mark);

// Bytes between the arena start and its top (for tests and benchmarks).
size_t varnArenaUsed();
