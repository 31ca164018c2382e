/*
 * Checks how the block allocator sorts requests into size classes, carves chunks into blocks,
 * reuses freed blocks and passes large requests on, and then checks the tracked allocator and the
 * replaceable allocation callbacks underneath. Many tests watch the global count of live
 * allocations, so the moment at which the starting count is read matters: before the allocator is
 * built it includes the chunk array, afterwards it does not. Tests that change global callbacks
 * must put them back.
 */
#include "physics/common/b2BlockAllocator.h"
#include "physics/common/b2Settings.h"
#include "physics/common/b2TrackedBlockAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

TEST(b2BlockAllocatorTest, SizeClasses)
{
    const struct
    {
        int32_t size;
        int32_t classSize;
    } cases[] = {
        {1, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 64}, {65, 96}, {96, 96}, {97, 128},
        {161, 192}, {257, 320}, {321, 384}, {449, 512}, {513, 640}, {640, 640},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        const int32_t index = b2BlockAllocator::GetSizeClass(c.size);
        ASSERT_GE(index, 0);
        EXPECT_EQ(b2_blockSizes[index], c.classSize);
    }
    // -1 marks sizes that have no class: 0, and anything above 640. It must not be used as an
    // index into b2_blockSizes.
    EXPECT_EQ(b2BlockAllocator::GetSizeClass(0), -1);
    EXPECT_EQ(b2BlockAllocator::GetSizeClass(641), -1);
}

TEST(b2BlockAllocatorTest, FirstAllocationCarvesAChunk)
{
    // A chunk holds 16384 bytes: 1024 blocks of 16, or 25 blocks of 640 with 384 bytes left over.
    // The expected number is one less, since the first block is already handed out.
    const struct
    {
        int32_t size;
        int32_t freeAfter;
    } cases[] = {
        {1, 1023},   // 16-byte class
        {16, 1023},
        {17, 511},   // 32-byte class
        {640, 24},   // 25 blocks of 640, last 384 bytes unused
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        b2BlockAllocator a;
        void* p = a.Allocate(c.size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(a.GetChunkCount(), 1);
        EXPECT_EQ(a.GetFreeCount(c.size), c.freeAfter);
        // Block 1 is handed out next, right after block 0.
        const int32_t blockSize = b2_blockSizes[b2BlockAllocator::GetSizeClass(c.size)];
        void* q = a.Allocate(c.size);
        EXPECT_EQ(static_cast<char*>(q) - static_cast<char*>(p), blockSize);
        std::memset(p, 0x5A, static_cast<size_t>(c.size));
        a.Free(q, c.size);
        a.Free(p, c.size);
    }
}

TEST(b2BlockAllocatorTest, FreedBlockIsReusedFirst)
{
    b2BlockAllocator a;
    // The sizes 48, 50, 60 and 64 share the 64-byte class, so these calls draw on one free list
    // even though the requests differ.
    void* p1 = a.Allocate(48);
    void* p2 = a.Allocate(48);
    void* p3 = a.Allocate(60);
    a.Free(p1, 48);
    a.Free(p3, 60);
    EXPECT_EQ(a.Allocate(50), p3);  // last in, first out
    EXPECT_EQ(a.Allocate(64), p1);
    a.Free(p2, 48);
    // A size of 0 gives null, and freeing null with size 0 must be accepted in return.
    EXPECT_EQ(a.Allocate(0), nullptr);
    a.Free(nullptr, 0);
}

TEST(b2BlockAllocatorTest, ChunkArrayGrowsBy128)
{
    b2BlockAllocator a;
    EXPECT_EQ(a.GetChunkSpace(), 128);
    // Each 640-byte chunk holds 25 blocks; 129 chunks need 128 × 25 + 1 blocks.
    std::vector<void*> blocks;
    for (int32_t i = 0; i < 128 * 25; ++i)
        blocks.push_back(a.Allocate(640));
    EXPECT_EQ(a.GetChunkCount(), 128);
    EXPECT_EQ(a.GetChunkSpace(), 128);
    // The array for 128 chunks is full, so this block needs chunk 129 and forces the array to grow
    // first.
    blocks.push_back(a.Allocate(640));
    EXPECT_EQ(a.GetChunkCount(), 129);
    EXPECT_EQ(a.GetChunkSpace(), 256);
    for (void* p : blocks)
        ASSERT_NE(p, nullptr);
    // Blocks from the old chunks stay usable after the array moved.
    std::memset(blocks.front(), 1, 640);
    std::memset(blocks.back(), 2, 640);
}

TEST(b2BlockAllocatorTest, GiantBlocksAreAligned)
{
    b2BlockAllocator a;
    // Read after construction, because the allocator's chunk array is itself a counted allocation.
    const int32_t before = b2GetNumAllocs();
    void* p = a.Allocate(641);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
    EXPECT_EQ(b2GetNumAllocs(), before + 1);
    std::memset(p, 0x33, 641);
    void* q = a.Allocate(100000);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 32, 0u);
    a.Free(p, 641);
    // Freeing p lowers the count at once, unlike a block from a chunk; what remains is q.
    EXPECT_EQ(b2GetNumAllocs(), before + 1);
    // q is freed by the destructor.
}

TEST(b2BlockAllocatorTest, DestructionReleasesEverything)
{
    // Read before construction, so returning to this value proves that the chunk array, the chunks
    // and the large blocks of 700 and 5000 bytes, none of them freed one by one, are gone.
    const int32_t before = b2GetNumAllocs();
    {
        b2BlockAllocator a;
        for (int32_t size : {8, 24, 100, 200, 640, 700, 5000})
            for (int i = 0; i < 50; ++i)
                a.Allocate(size);
        EXPECT_GT(b2GetNumAllocs(), before);
    }
    EXPECT_EQ(b2GetNumAllocs(), before);
}

TEST(b2BlockAllocatorTest, ClearStartsOver)
{
    const int32_t before = b2GetNumAllocs();
    b2BlockAllocator a;
    a.Allocate(32);
    a.Allocate(1000);
    // Releases the chunk behind the 32-byte block and also the large block of 1000 bytes; pointers
    // to either are invalid from here on.
    a.Clear();
    EXPECT_EQ(a.GetChunkCount(), 0);
    EXPECT_EQ(b2GetNumAllocs(), before + 1);  // the chunk array stays
    EXPECT_NE(a.Allocate(32), nullptr);
}

TEST(b2TrackedBlockAllocatorTest, LayoutAndFreeAll)
{
    const int32_t before = b2GetNumAllocs();
    b2TrackedBlockAllocator t;
    std::vector<void*> blocks;
    // Unlike the block allocator, a size of 0 yields a real block here.
    for (int32_t size : {0, 1, 31, 32, 641, 4096})
    {
        void* p = t.Allocate(size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
        // Fills the whole requested size, so bookkeeping that overlapped a block would be damaged
        // before the frees below use it.
        std::memset(p, 0xEE, static_cast<size_t>(size));
        blocks.push_back(p);
    }
    EXPECT_EQ(b2GetNumAllocs(), before + 6);
    // Frees a middle block and then the first one, without passing a size, so removal has to work
    // at different places in the list.
    t.Free(blocks[2]);
    t.Free(blocks[0]);
    EXPECT_EQ(b2GetNumAllocs(), before + 4);
    t.FreeAll();
    EXPECT_EQ(b2GetNumAllocs(), before);
    t.FreeAll();  // empty list: nothing to do
    EXPECT_EQ(t.Allocate(-1), nullptr);
}

TEST(b2SettingsTest, AllocCallbacksAndCount)
{
    struct Counter
    {
        int allocs = 0;
        int frees = 0;
    } counter;
    // Lambdas that capture nothing convert to plain function pointers, so the counter has to
    // travel through the user data pointer.
    b2SetAllocFreeCallbacks(
        [](int32_t size, void* data) -> void* {
            ++static_cast<Counter*>(data)->allocs;
            return ::operator new(static_cast<size_t>(size));
        },
        [](void* mem, void* data) {
            ++static_cast<Counter*>(data)->frees;
            ::operator delete(mem);
        },
        &counter);
    const int32_t before = b2GetNumAllocs();
    void* p = b2Alloc(24);
    EXPECT_EQ(b2GetNumAllocs(), before + 1);
    b2Free(p);
    EXPECT_EQ(b2GetNumAllocs(), before);
    EXPECT_EQ(counter.allocs, 1);
    EXPECT_EQ(counter.frees, 1);

    // The callbacks are global while the counter is local, so leaving them set would keep a
    // pointer to a dead object. Switching is possible here because the block from the custom pair
    // has already been freed by that pair.
    b2SetAllocFreeCallbacks(nullptr, nullptr, nullptr);  // back to malloc / free
    p = b2Alloc(24);
    b2Free(p);
    EXPECT_EQ(counter.allocs, 1);
    b2Log("ignored %d", 1);
}

}  // namespace
