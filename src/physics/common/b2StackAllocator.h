#pragma once

#include "physics/common/b2Settings.h"

#include <cstdint>

inline constexpr int32_t b2_stackSize = 100 * 1024;
inline constexpr int32_t b2_maxStackEntries = 32;

struct b2StackEntry
{
    char* data;
    int32_t size;
    bool usedMalloc;
};

// Per-step scratch memory of the island solver. Allocations are freed in
// reverse order; what does not fit in the fixed area falls back to b2Alloc,
// or to the overflow callbacks when set.
class b2StackAllocator
{
public:
    b2StackAllocator();
    ~b2StackAllocator();

    b2StackAllocator(const b2StackAllocator&) = delete;
    b2StackAllocator& operator=(const b2StackAllocator&) = delete;

    // Size rounded up to a multiple of 8. Null when all entries are in use
    // or the size is negative.
    void* Allocate(int32_t size);
    // `p` must be the last allocation; grows it, keeping its contents.
    // Null when `p` is not the last allocation.
    void* Reallocate(void* p, int32_t size);
    // `p` must be the last allocation; anything else is ignored.
    void Free(void* p);

    // Serves what does not fit from these instead of b2Alloc / b2Free; null
    // callbacks restore them. Only while no overflow entry is live.
    void SetOverflowCallbacks(b2AllocFunction allocCallback, b2FreeFunction freeCallback,
                              void* callbackData);

    int32_t GetIndex() const { return m_index; }
    int32_t GetAllocation() const { return m_allocation; }
    int32_t GetMaxAllocation() const { return m_maxAllocation; }
    int32_t GetEntryCount() const { return m_entryCount; }

private:
    char* AllocateOverflow(int32_t size);
    void FreeOverflow(void* p);

    alignas(16) char m_data[b2_stackSize];
    int32_t m_index;
    int32_t m_allocation;
    int32_t m_maxAllocation;
    b2StackEntry m_entries[b2_maxStackEntries];
    int32_t m_entryCount;
    b2AllocFunction m_overflowAlloc = nullptr;
    b2FreeFunction m_overflowFree = nullptr;
    void* m_overflowData = nullptr;
};
