/*
 * Wraps each b2Alloc area in a header of list links and a stored start address. Allocate links the
 * area in behind a sentinel head, Free finds it again through the stored address, and FreeAll,
 * also run by the destructor, empties the list.
 */
#include "physics/common/b2TrackedBlockAllocator.h"

#include "physics/common/b2Settings.h"

#include <cstring>

b2TrackedBlockAllocator::b2TrackedBlockAllocator()
{
    m_head.next = &m_head;
    m_head.prev = &m_head;
}

b2TrackedBlockAllocator::~b2TrackedBlockAllocator() { FreeAll(); }

void* b2TrackedBlockAllocator::Allocate(int32_t size)
{
    if (size < 0 || size > INT32_MAX - kOverhead)
        return nullptr;
    void* area = b2Alloc(size + kOverhead);
    if (!area)
        return nullptr;
    // With start 0x1010 the boundary is 0x1040, 48 bytes in. The 56 extra bytes cover that gap and
    // leave the caller's full size behind it.
    const uintptr_t start = reinterpret_cast<uintptr_t>(area);
    // First 32-byte boundary at or after start + 24: leaves room for the
    // list links and the stored start address in front of the caller's memory.
    const uintptr_t user = (start + kOverhead - 1) & ~(kAlignment - 1);
    std::memcpy(reinterpret_cast<void*>(user - sizeof(void*)), &area, sizeof(void*));

    Link* link = static_cast<Link*>(area);
    link->prev = &m_head;
    link->next = m_head.next;
    m_head.next->prev = link;
    m_head.next = link;
    return reinterpret_cast<void*>(user);
}

void b2TrackedBlockAllocator::Free(void* p)
{
    if (!p)
        return;
    // Only pointers from Allocate may come here, because the 8 bytes before p are taken as the
    // area's address.
    void* area;
    std::memcpy(&area, static_cast<char*>(p) - sizeof(void*), sizeof(void*));
    Link* link = static_cast<Link*>(area);
    link->prev->next = link->next;
    link->next->prev = link->prev;
    b2Free(area);
}

void b2TrackedBlockAllocator::FreeAll()
{
    // Takes the oldest area first and unlinks it before freeing, since the links lie inside the
    // freed memory.
    while (m_head.prev != &m_head)
    {
        Link* link = m_head.prev;
        link->prev->next = link->next;
        link->next->prev = link->prev;
        b2Free(link);
    }
}
