/*
 * Hands out scratch memory by moving m_index along a fixed array and recording each request as an
 * entry on a stack. A request that does not fit goes to the overflow allocator but still takes an
 * entry, so Free and Reallocate work on the top entry alike wherever its memory lies. That is why
 * frees must mirror allocations exactly.
 */
#include "physics/common/b2StackAllocator.h"

#include <cstring>

b2StackAllocator::b2StackAllocator()
    : m_index(0), m_allocation(0), m_maxAllocation(0), m_entryCount(0)
{
}

// Entries are freed by their users in reverse order before the world dies.
b2StackAllocator::~b2StackAllocator() = default;

void* b2StackAllocator::Allocate(int32_t size)
{
    // The upper bound keeps the rounding below from overflowing. Rounding 13 gives (13 + 7) & ~7 =
    // 16, and 16 stays 16, so m_index remains a multiple of 8.
    if (m_entryCount >= b2_maxStackEntries || size < 0 || size > INT32_MAX - 7)
        return nullptr;
    size = (size + 7) & ~7;

    b2StackEntry* entry = m_entries + m_entryCount;
    entry->size = size;
    // Summed in 64 bits, since a huge size added to m_index could overflow 32. A request that ends
    // exactly at b2_stackSize still fits.
    if (static_cast<int64_t>(m_index) + size > b2_stackSize)
    {
        entry->data = AllocateOverflow(size);
        entry->usedMalloc = true;
    }
    else
    {
        entry->data = m_data + m_index;
        entry->usedMalloc = false;
        m_index += size;
    }
    // Overflow bytes count too, so m_maxAllocation can exceed b2_stackSize.
    m_allocation += size;
    if (m_allocation > m_maxAllocation)
        m_maxAllocation = m_allocation;
    ++m_entryCount;
    return entry->data;
}

void* b2StackAllocator::Reallocate(void* p, int32_t size)
{
    if (m_entryCount == 0 || size < 0 || size > INT32_MAX - 7)
        return nullptr;
    b2StackEntry* entry = m_entries + m_entryCount - 1;
    if (entry->data != p)
        return nullptr;

    // Rounded like Allocate so later stack entries stay 8-byte aligned.
    size = (size + 7) & ~7;
    // Shrinking changes nothing: going from 64 to 32 gives d = -32, and the entry keeps size 64,
    // which is what Free must later subtract.
    const int32_t d = size - entry->size;
    if (d <= 0)
        return entry->data;

    if (entry->usedMalloc)
    {
        char* data = AllocateOverflow(size);
        if (!data)
            return nullptr;
        std::memcpy(data, entry->data, static_cast<size_t>(entry->size));
        FreeOverflow(entry->data);
        entry->data = data;
    }
    else if (static_cast<int64_t>(m_index) + d <= b2_stackSize)
    {
        // The last entry in the fixed area ends at m_index, so it grows in place without a copy.
        m_index += d;
    }
    else
    {
        char* data = AllocateOverflow(size);
        if (!data)
            return nullptr;
        std::memcpy(data, entry->data, static_cast<size_t>(entry->size));
        // Hands the entry's old bytes back to the fixed area, which is only right once they have
        // been copied out. The entry then counts as overflow, so Free leaves m_index alone.
        m_index -= entry->size;
        entry->data = data;
        entry->usedMalloc = true;
    }
    // Counted on every path so that Free, which subtracts the new size,
    // brings the figure back to where it was.
    m_allocation += d;
    if (m_allocation > m_maxAllocation)
        m_maxAllocation = m_allocation;
    entry->size = size;
    return entry->data;
}

void b2StackAllocator::Free(void* p)
{
    if (m_entryCount == 0)
        return;
    b2StackEntry* entry = m_entries + m_entryCount - 1;
    if (entry->data != p)
        return;
    if (entry->usedMalloc)
        FreeOverflow(p);
    else
        m_index -= entry->size;
    m_allocation -= entry->size;
    --m_entryCount;
}

void b2StackAllocator::SetOverflowCallbacks(b2AllocFunction allocCallback, b2FreeFunction freeCallback,
                                            void* callbackData)
{
    const bool set = allocCallback != nullptr && freeCallback != nullptr;
    m_overflowAlloc = set ? allocCallback : nullptr;
    m_overflowFree = set ? freeCallback : nullptr;
    m_overflowData = set ? callbackData : nullptr;
}

char* b2StackAllocator::AllocateOverflow(int32_t size)
{
    void* data = m_overflowAlloc != nullptr ? m_overflowAlloc(size, m_overflowData) : b2Alloc(size);
    return static_cast<char*>(data);
}

void b2StackAllocator::FreeOverflow(void* p)
{
    if (m_overflowFree != nullptr)
        m_overflowFree(p, m_overflowData);
    else
        b2Free(p);
}
