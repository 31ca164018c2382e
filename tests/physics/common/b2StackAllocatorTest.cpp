/*
 * Checks that the stack allocator hands out 8-byte-rounded blocks in last-in, first-out order and
 * falls back to the heap when its area is full. The fixture builds a new allocator for each test,
 * so the index, allocation total and entry count start at 0, while heap use is compared with a
 * count taken at the start of the test. A short final test covers the timer, both running and
 * stopped.
 */
#include "physics/common/b2StackAllocator.h"

#include "physics/common/b2Settings.h"
#include "physics/common/b2Timer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace
{

class b2StackAllocatorTest : public testing::Test
{
protected:
    // 100 KiB of stack area: keep it off the test's own stack.
    std::unique_ptr<b2StackAllocator> m_stack = std::make_unique<b2StackAllocator>();
};

TEST_F(b2StackAllocatorTest, SizesRoundUpToEight)
{
    b2StackAllocator& s = *m_stack;
    char* a = static_cast<char*>(s.Allocate(100));
    char* b = static_cast<char*>(s.Allocate(5));
    // 100 rounds up to 104 and 5 to 8, so the second block starts at offset 104 and the index ends
    // at 112.
    EXPECT_EQ(b - a, 104);
    EXPECT_EQ(s.GetIndex(), 112);
    EXPECT_EQ(s.GetAllocation(), 112);
    EXPECT_EQ(s.GetEntryCount(), 2);
    s.Free(b);
    s.Free(a);
    EXPECT_EQ(s.GetIndex(), 0);
    EXPECT_EQ(s.GetAllocation(), 0);
    EXPECT_EQ(s.GetMaxAllocation(), 112);
    EXPECT_EQ(s.GetEntryCount(), 0);
}

TEST_F(b2StackAllocatorTest, OverflowFallsBackToHeap)
{
    b2StackAllocator& s = *m_stack;
    const int32_t before = b2GetNumAllocs();
    void* a = s.Allocate(b2_stackSize - 8);
    void* b = s.Allocate(16);  // does not fit
    EXPECT_EQ(b2GetNumAllocs(), before + 1);
    // A heap block leaves the index where it was, so the last 8 bytes are still free for the next
    // small request.
    EXPECT_EQ(s.GetIndex(), b2_stackSize - 8);
    std::memset(b, 0x11, 16);
    void* c = s.Allocate(8);  // fits in the last 8 bytes again
    EXPECT_EQ(static_cast<char*>(c) - static_cast<char*>(a), b2_stackSize - 8);
    // Heap and stack blocks share one list of entries, so they must be freed in reverse order
    // wherever their memory lies.
    s.Free(c);
    s.Free(b);
    EXPECT_EQ(b2GetNumAllocs(), before);
    s.Free(a);
    EXPECT_EQ(s.GetIndex(), 0);
    EXPECT_EQ(s.GetAllocation(), 0);
}

TEST_F(b2StackAllocatorTest, ReallocateGrowsInPlaceOrMoves)
{
    b2StackAllocator& s = *m_stack;
    const int32_t before = b2GetNumAllocs();
    char* a = static_cast<char*>(s.Allocate(16));
    std::memcpy(a, "0123456789abcdef", 16);
    EXPECT_EQ(s.Reallocate(a, 8), a);  // smaller: unchanged
    EXPECT_EQ(s.GetIndex(), 16);
    EXPECT_EQ(s.Reallocate(a, 64), a);  // grows in place
    EXPECT_EQ(s.GetIndex(), 64);
    EXPECT_EQ(s.GetAllocation(), 64);

    char* moved = static_cast<char*>(s.Reallocate(a, b2_stackSize + 8));  // cannot grow in place
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, a);
    EXPECT_EQ(std::memcmp(moved, "0123456789abcdef", 16), 0);
    // The moved block was the only one in the stack area, so its 64 bytes are given back.
    EXPECT_EQ(s.GetIndex(), 0);
    EXPECT_EQ(b2GetNumAllocs(), before + 1);

    char* again = static_cast<char*>(s.Reallocate(moved, b2_stackSize + 64));  // heap to heap
    EXPECT_EQ(std::memcmp(again, "0123456789abcdef", 16), 0);
    // The count stays at one because the old heap block is released once its contents are in the
    // new one.
    EXPECT_EQ(b2GetNumAllocs(), before + 1);
    s.Free(again);
    EXPECT_EQ(b2GetNumAllocs(), before);
    EXPECT_EQ(s.GetAllocation(), 0);  // the figure returns to its start on every path
    EXPECT_EQ(s.GetEntryCount(), 0);
}

TEST_F(b2StackAllocatorTest, MisuseIsRefused)
{
    b2StackAllocator& s = *m_stack;
    void* entries[b2_maxStackEntries];
    for (void*& e : entries)
        e = s.Allocate(8);
    EXPECT_EQ(s.Allocate(8), nullptr);  // every entry in use
    EXPECT_EQ(s.GetEntryCount(), b2_maxStackEntries);
    s.Free(entries[0]);                 // not the last one: ignored
    EXPECT_EQ(s.GetEntryCount(), b2_maxStackEntries);
    EXPECT_EQ(s.Reallocate(entries[0], 64), nullptr);
    // Only the last entry can be freed, hence the walk from the highest index down.
    for (int i = b2_maxStackEntries - 1; i >= 0; --i)
        s.Free(entries[i]);
    EXPECT_EQ(s.GetEntryCount(), 0);
    s.Free(nullptr);  // empty: ignored
    EXPECT_EQ(s.Allocate(-1), nullptr);
}

TEST(b2TimerTest, MeasuresForward)
{
    b2Timer t;
    EXPECT_GE(t.GetMilliseconds(), 0.0f);
    t.Reset();
    EXPECT_GE(t.GetMilliseconds(), 0.0f);

    b2Timer stopped(false);
    volatile int32_t sink = 0;
    for (int32_t i = 0; i < 100000; ++i)
        sink = sink + i;
    stopped.Reset();
    EXPECT_EQ(stopped.GetMilliseconds(), 0.0f);
}

}  // namespace
