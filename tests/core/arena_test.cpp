// Temporary arena: alignment, marks, exact fit and the two fatal errors.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/fatal.h"
#include "core/arena.h"

namespace {

// Exercises tempmalloc and tmpfree as a stack: allocations move the top up, and a release moves it
// back to a mark. The arena is shared by the whole process, so the fixture takes a mark before a
// test and releases to it afterwards. The death tests need no fixture, because EXPECT_EXIT runs
// its statement in a child process and the parent's arena does not move.
uintptr_t addr(void *p) { return reinterpret_cast<uintptr_t>(p); }

// Every test leaves the arena where it found it.
struct ArenaTest : ::testing::Test {
    void *mark = nullptr;
    // A request for 0 bytes returns the current top without moving it, which makes it usable as a
    // mark.
    void SetUp() override { mark = tempmalloc(0); }
    void TearDown() override { tmpfree(mark); }
};

TEST_F(ArenaTest, MarkIsAlignedAndEqualsNextAllocation) {
    EXPECT_EQ(addr(mark) % 16, 0u);
    void *p = tempmalloc(100);
    EXPECT_EQ(p, mark);
}

TEST_F(ArenaTest, AllocationsAreSixteenAligned) {
    const unsigned sizes[] = {1, 3, 15, 16, 17, 1000};
    void *previous = tempmalloc(0);
    for (unsigned size : sizes) {
        void *p = tempmalloc(size);
        EXPECT_EQ(addr(p) % 16, 0u) << "after an allocation of " << size;
        EXPECT_GE(addr(p), addr(previous));
        previous = p;
    }
}

TEST_F(ArenaTest, TwoOneByteAllocationsAreSixteenApart) {
    void *a = tempmalloc(1);
    void *b = tempmalloc(1);
    EXPECT_EQ(addr(b) - addr(a), 16u);
}

TEST_F(ArenaTest, ReleaseToOlderMarkFreesEverythingAfterIt) {
    void *inner = tempmalloc(0);
    tempmalloc(4096);
    tempmalloc(64);
    tmpfree(inner);
    EXPECT_EQ(tempmalloc(0), inner);
    // Releasing to the current top changes nothing.
    tmpfree(tempmalloc(0));
    EXPECT_EQ(tempmalloc(0), inner);
}

TEST_F(ArenaTest, AllocationEndingExactlyAtRegionEndSucceeds) {
    // The size is what remains after earlier use, so the test does not depend on an empty arena.
    size_t used = varnArenaUsed();
    void *p = tempmalloc(static_cast<unsigned>(VARN_ARENA_SIZE - used));
    EXPECT_EQ(p, mark);
    EXPECT_EQ(varnArenaUsed(), static_cast<size_t>(VARN_ARENA_SIZE));
}

TEST(ArenaDeathTest, OneByteMoreThanFitsIsFatal) {
    EXPECT_EXIT(
        {
            size_t used = varnArenaUsed();
            tempmalloc(static_cast<unsigned>(VARN_ARENA_SIZE - used + 1));
        },
        ::testing::ExitedWithCode(VARN_EXIT_FATAL), "out of tempmalloc");
}

// With the mark at the top, 16 bytes further is one alignment step into space never handed out.
TEST(ArenaDeathTest, ReleaseAboveTopIsFatal) {
    EXPECT_EXIT(
        {
            void *mark = tempmalloc(0);
            tmpfree(static_cast<char *>(mark) + 16);
        },
        ::testing::ExitedWithCode(VARN_EXIT_FATAL), "tmpfree error");
}

}  // namespace
