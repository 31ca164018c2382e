#include "physics/common/b2RecyclingAllocator.h"

#include "physics/common/b2Settings.h"

#include <climits>

b2RecyclingAllocator::~b2RecyclingAllocator()
{
    for (Block& block : m_blocks)
        if (block.data != nullptr)
            b2Free(block.data);
}

void* b2RecyclingAllocator::Allocate(int32_t size)
{
    if (size < 0)
        return nullptr;

    // The smallest waiting block that fits; else the largest waiting one is
    // replaced (so no more blocks are kept than were ever in use at once),
    // else an empty slot takes a new block.
    Block* best = nullptr;
    Block* largestTooSmall = nullptr;
    Block* empty = nullptr;
    for (Block& block : m_blocks)
    {
        if (block.used)
            continue;
        if (block.data == nullptr)
        {
            if (empty == nullptr)
                empty = &block;
        }
        else if (block.capacity >= size)
        {
            if (best == nullptr || block.capacity < best->capacity)
                best = &block;
        }
        else if (largestTooSmall == nullptr || block.capacity > largestTooSmall->capacity)
        {
            largestTooSmall = &block;
        }
    }
    if (best != nullptr)
    {
        best->used = true;
        return best->data;
    }

    Block* slot = largestTooSmall != nullptr ? largestTooSmall : empty;
    if (slot == nullptr)
        return b2Alloc(size);  // every slot in use: served directly, freed directly
    if (slot->data != nullptr)
    {
        b2Free(slot->data);
        slot->data = nullptr;
        slot->capacity = 0;
    }
    // A quarter of headroom, so an island that grows by a few bodies a step
    // does not replace its block every step.
    const int32_t capacity = size <= INT32_MAX - size / 4 ? size + size / 4 : size;
    void* data = b2Alloc(capacity);
    if (data == nullptr)
        return nullptr;
    slot->data = data;
    slot->capacity = capacity;
    slot->used = true;
    return data;
}

void b2RecyclingAllocator::Free(void* p)
{
    if (p == nullptr)
        return;
    for (Block& block : m_blocks)
    {
        if (block.data == p)
        {
            block.used = false;
            return;
        }
    }
    b2Free(p);
}

int32_t b2RecyclingAllocator::GetBlockCount() const
{
    int32_t count = 0;
    for (const Block& block : m_blocks)
        if (block.data != nullptr)
            ++count;
    return count;
}

void* b2RecyclingAllocator::AllocateCallback(int32_t size, void* callbackData)
{
    return static_cast<b2RecyclingAllocator*>(callbackData)->Allocate(size);
}

void b2RecyclingAllocator::FreeCallback(void* p, void* callbackData)
{
    static_cast<b2RecyclingAllocator*>(callbackData)->Free(p);
}
