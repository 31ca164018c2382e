#pragma once

#include <cstdint>

// Large blocks (beyond the block allocator's size classes), each its own
// b2Alloc area, kept on a circular list so the owner can free them all.
// The caller's memory is 32-byte aligned; the area's start address sits in
// the 8 bytes just before it.
class b2TrackedBlockAllocator
{
public:
    b2TrackedBlockAllocator();
    ~b2TrackedBlockAllocator();

    b2TrackedBlockAllocator(const b2TrackedBlockAllocator&) = delete;
    b2TrackedBlockAllocator& operator=(const b2TrackedBlockAllocator&) = delete;

    // Null for a negative size or when the system allocation fails.
    void* Allocate(int32_t size);
    void Free(void* p);
    void FreeAll();

    // Bytes of bookkeeping around each block.
    static constexpr int32_t kOverhead = 56;
    static constexpr uintptr_t kAlignment = 32;

private:
    struct Link
    {
        Link* next;
        Link* prev;
    };

    Link m_head;
};
