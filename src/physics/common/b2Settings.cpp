/*
 * Sends heap requests through one replaceable pair of callbacks and keeps a count that b2Alloc
 * raises and b2Free lowers. The callbacks and their data are plain globals, while the count is
 * atomic so that worlds on several threads can allocate at once.
 */
#include "physics/common/b2Settings.h"

#include <atomic>
#include <cstdlib>

namespace
{

void* defaultAlloc(int32_t size, void*) { return std::malloc(static_cast<size_t>(size)); }

void defaultFree(void* mem, void*) { std::free(mem); }

b2AllocFunction g_allocCallback = defaultAlloc;
b2FreeFunction g_freeCallback = defaultFree;
void* g_callbackData = nullptr;
// Counted across every thread's worlds.
std::atomic<int32_t> g_numAllocs{0};

}  // namespace

void b2SetAllocFreeCallbacks(b2AllocFunction allocCallback, b2FreeFunction freeCallback,
                             void* callbackData)
{
    // A half-given pair is dropped as a whole, because memory must go back to the allocator it
    // came from. For the same reason, swap the pair only while no block is live.
    if (allocCallback && freeCallback)
    {
        g_allocCallback = allocCallback;
        g_freeCallback = freeCallback;
        g_callbackData = callbackData;
    }
    else
    {
        g_allocCallback = defaultAlloc;
        g_freeCallback = defaultFree;
        g_callbackData = nullptr;
    }
}

void* b2Alloc(int32_t size)
{
    g_numAllocs.fetch_add(1, std::memory_order_relaxed);
    return g_allocCallback(size, g_callbackData);
}

void b2Free(void* mem)
{
    g_numAllocs.fetch_sub(1, std::memory_order_relaxed);
    g_freeCallback(mem, g_callbackData);
}

int32_t b2GetNumAllocs() { return g_numAllocs.load(std::memory_order_relaxed); }

void b2SetNumAllocs(int32_t numAllocs) { g_numAllocs.store(numAllocs, std::memory_order_relaxed); }

void b2Log(const char*, ...) {}
