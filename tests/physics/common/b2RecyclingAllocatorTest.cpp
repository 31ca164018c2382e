/*
 * Checks that a recycling allocator reuses freed blocks and holds on to no more than 32. Both
 * tests read the count of live heap allocations first and compare against that baseline, so blocks
 * owned elsewhere do not matter. Returned pointers show which block was reused, and the count
 * shows whether the heap was touched.
 */
#include "physics/common/b2RecyclingAllocator.h"

#include "physics/common/b2Settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

TEST(b2RecyclingAllocator, FreedBlocksServeLaterRequestsThatFit)
{
    const int32_t before = b2GetNumAllocs();
    {
        b2RecyclingAllocator a;
        char* big = static_cast<char*>(a.Allocate(1000));
        char* small = static_cast<char*>(a.Allocate(100));
        ASSERT_NE(big, nullptr);
        std::memset(big, 1, 1000);
        std::memset(small, 2, 100);
        EXPECT_EQ(b2GetNumAllocs(), before + 2);
        a.Free(small);
        a.Free(big);

        // The smallest waiting block that fits, then the next; nothing new.
        EXPECT_EQ(a.Allocate(90), small);
        EXPECT_EQ(a.Allocate(500), big);
        EXPECT_EQ(b2GetNumAllocs(), before + 2);
        a.Free(big);

        // Too large for any waiting block: the largest is replaced.
        char* bigger = static_cast<char*>(a.Allocate(4000));
        std::memset(bigger, 3, 4000);
        // small is still held, so the waiting 1000-byte block is the one given up: one release and
        // one new allocation leave both counts at two.
        EXPECT_EQ(a.GetBlockCount(), 2);
        EXPECT_EQ(b2GetNumAllocs(), before + 2);
        a.Free(bigger);
        a.Free(small);
        EXPECT_EQ(a.Allocate(-1), nullptr);
    }
    // The allocator has gone out of scope, and its destructor must have released both waiting
    // blocks.
    EXPECT_EQ(b2GetNumAllocs(), before);
}

TEST(b2RecyclingAllocator, BeyondItsSlotsServesAndReleasesDirectly)
{
    const int32_t before = b2GetNumAllocs();
    b2RecyclingAllocator a;
    std::vector<void*> held;
    for (int32_t i = 0; i < 33; ++i)
        held.push_back(a.Allocate(16));
    EXPECT_EQ(a.GetBlockCount(), 32);
    EXPECT_EQ(b2GetNumAllocs(), before + 33);
    a.Free(held.back());  // the direct one goes back to the heap
    EXPECT_EQ(b2GetNumAllocs(), before + 32);
    for (int32_t i = 0; i < 32; ++i)
        a.Free(held[static_cast<size_t>(i)]);
    // Freed blocks keep their slots while they wait, so the count does not drop.
    EXPECT_EQ(a.GetBlockCount(), 32);
}

}  // namespace
