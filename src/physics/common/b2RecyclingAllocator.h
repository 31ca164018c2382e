#pragma once

#include <cstdint>

// Keeps heap blocks between steps: a freed block waits for the next request
// that fits it, so a world whose scratch memory outgrows the fixed stack
// allocates nothing once its islands stop growing. Blocks come from and go
// back to b2Alloc / b2Free.
class b2RecyclingAllocator
{
public:
    b2RecyclingAllocator() = default;
    ~b2RecyclingAllocator();

    b2RecyclingAllocator(const b2RecyclingAllocator&) = delete;
    b2RecyclingAllocator& operator=(const b2RecyclingAllocator&) = delete;

    // Null when the size is negative or the heap refuses.
    void* Allocate(int32_t size);
    void Free(void* p);

    // Held blocks, in use or waiting.
    int32_t GetBlockCount() const;

    // Shaped like the allocation callbacks; `callbackData` is the allocator.
    static void* AllocateCallback(int32_t size, void* callbackData);
    static void FreeCallback(void* p, void* callbackData);

private:
    struct Block
    {
        void* data = nullptr;
        int32_t capacity = 0;
        bool used = false;
    };
    // The stack allocator never holds more entries than this at once.
    static constexpr int32_t kMaxBlocks = 32;
    Block m_blocks[kMaxBlocks];
};
