/*
 * Serves small requests from per-class free lists and passes larger ones to m_giants. A request is
 * mapped to its size class by a table; if that class has no free block, a new chunk is cut up and
 * its blocks are linked into the list. Free pushes the block back, finding the list from the size
 * alone, so a wrong size puts it in the wrong class. There is no locking in these methods.
 */
#include "physics/common/b2BlockAllocator.h"

#include "physics/common/b2Settings.h"

#include <cstring>

// Overlays the first bytes of a free block, so the lists need no extra memory. A block's link is
// overwritten once its owner writes there.
struct b2Block
{
    b2Block* next;
};

namespace
{

// Request size -> smallest size class holding it, built by the compiler:
// allocators on several threads only ever read it.
struct b2BlockSizeLookup
{
    uint8_t classOf[b2_maxBlockSize + 1];
};

constexpr b2BlockSizeLookup b2MakeBlockSizeLookup()
{
    b2BlockSizeLookup lookup{};
    int32_t j = 0;
    for (int32_t i = 1; i <= b2_maxBlockSize; ++i)
    {
        // One step is enough because i grows by one: size 16 is class 0, 17 moves on to class 1,
        // which lasts up to 32.
        if (i > b2_blockSizes[j])
            ++j;
        lookup.classOf[i] = static_cast<uint8_t>(j);
    }
    return lookup;
}

constexpr b2BlockSizeLookup s_blockSizeLookup = b2MakeBlockSizeLookup();

}  // namespace

b2BlockAllocator::b2BlockAllocator()
{
    m_chunkSpace = b2_chunkArrayIncrement;
    m_chunkCount = 0;
    m_chunks = static_cast<b2Chunk*>(b2Alloc(m_chunkSpace * static_cast<int32_t>(sizeof(b2Chunk))));
    if (m_chunks)
        std::memset(m_chunks, 0, static_cast<size_t>(m_chunkSpace) * sizeof(b2Chunk));
    else
        m_chunkSpace = 0;
    // Without a chunk array m_chunkSpace is 0, so the first small Allocate that needs a chunk
    // tries to create the array again.
    std::memset(m_freeLists, 0, sizeof(m_freeLists));
}

b2BlockAllocator::~b2BlockAllocator()
{
    for (int32_t i = 0; i < m_chunkCount; ++i)
        b2Free(m_chunks[i].blocks);
    if (m_chunks)
        b2Free(m_chunks);
    m_giants.FreeAll();
}

int32_t b2BlockAllocator::GetSizeClass(int32_t size)
{
    if (size <= 0 || size > b2_maxBlockSize)
        return -1;
    return s_blockSizeLookup.classOf[size];
}

void* b2BlockAllocator::Allocate(int32_t size)
{
    if (size <= 0)
        return nullptr;
    if (size > b2_maxBlockSize)
        return m_giants.Allocate(size);

    const int32_t index = s_blockSizeLookup.classOf[size];
    if (b2Block* block = m_freeLists[index])
    {
        m_freeLists[index] = block->next;
        return block;
    }

    if (m_chunkCount == m_chunkSpace)
    {
        const int32_t newSpace = m_chunkSpace + b2_chunkArrayIncrement;
        b2Chunk* chunks = static_cast<b2Chunk*>(b2Alloc(newSpace * static_cast<int32_t>(sizeof(b2Chunk))));
        if (!chunks)
            return nullptr;
        if (m_chunks)
        {
            std::memcpy(chunks, m_chunks, static_cast<size_t>(m_chunkSpace) * sizeof(b2Chunk));
            b2Free(m_chunks);
        }
        std::memset(chunks + m_chunkSpace, 0, static_cast<size_t>(b2_chunkArrayIncrement) * sizeof(b2Chunk));
        m_chunks = chunks;
        m_chunkSpace = newSpace;
    }

    // The chunk is counted only at the end, so a failure here leaves the lists and the count
    // unchanged.
    char* area = static_cast<char*>(b2Alloc(b2_chunkSize));
    if (!area)
        return nullptr;
    b2Chunk* chunk = m_chunks + m_chunkCount;
    chunk->blockSize = b2_blockSizes[index];
    chunk->blocks = reinterpret_cast<b2Block*>(area);
    // The division drops the remainder: 640-byte blocks give 25 per chunk and leave 384 bytes
    // unused.
    const int32_t blockCount = b2_chunkSize / chunk->blockSize;
    for (int32_t i = 0; i < blockCount - 1; ++i)
    {
        b2Block* block = reinterpret_cast<b2Block*>(area + chunk->blockSize * i);
        block->next = reinterpret_cast<b2Block*>(area + chunk->blockSize * (i + 1));
    }
    reinterpret_cast<b2Block*>(area + chunk->blockSize * (blockCount - 1))->next = nullptr;

    // The first block goes straight to the caller, so the list starts at the second.
    m_freeLists[index] = chunk->blocks->next;
    ++m_chunkCount;
    return chunk->blocks;
}

void b2BlockAllocator::Free(void* p, int32_t size)
{
    if (size <= 0 || !p)
        return;
    if (size > b2_maxBlockSize)
    {
        m_giants.Free(p);
        return;
    }
    const int32_t index = s_blockSizeLookup.classOf[size];
    b2Block* block = static_cast<b2Block*>(p);
    block->next = m_freeLists[index];
    m_freeLists[index] = block;
}

// Every pointer handed out earlier becomes invalid. The chunk array itself is kept for reuse.
void b2BlockAllocator::Clear()
{
    for (int32_t i = 0; i < m_chunkCount; ++i)
        b2Free(m_chunks[i].blocks);
    m_chunkCount = 0;
    if (m_chunks)
        std::memset(m_chunks, 0, static_cast<size_t>(m_chunkSpace) * sizeof(b2Chunk));
    std::memset(m_freeLists, 0, sizeof(m_freeLists));
    m_giants.FreeAll();
}

int32_t b2BlockAllocator::GetFreeCount(int32_t size) const
{
    const int32_t index = GetSizeClass(size);
    if (index < 0)
        return 0;
    int32_t count = 0;
    for (const b2Block* b = m_freeLists[index]; b; b = b->next)
        ++count;
    return count;
}
