#pragma once

#include "physics/common/b2TrackedBlockAllocator.h"

#include <cstdint>

inline constexpr int32_t b2_chunkSize = 16 * 1024;
inline constexpr int32_t b2_maxBlockSize = 640;
inline constexpr int32_t b2_blockSizeCount = 14;
inline constexpr int32_t b2_chunkArrayIncrement = 128;

inline constexpr int32_t b2_blockSizes[b2_blockSizeCount] = {16,  32,  64,  96,  128, 160, 192,
                                                              224, 256, 320, 384, 448, 512, 640};

struct b2Block;

struct b2Chunk
{
    int32_t blockSize;
    b2Block* blocks;
};

// Small-object allocator: 14 size classes carved out of 16 KiB chunks, with
// one LIFO free list per class. Blocks go back to the system only when the
// allocator is destroyed. Larger requests go to the tracked giant list.
class b2BlockAllocator
{
public:
    b2BlockAllocator();
    ~b2BlockAllocator();

    b2BlockAllocator(const b2BlockAllocator&) = delete;
    b2BlockAllocator& operator=(const b2BlockAllocator&) = delete;

    // Null for size 0 (or a negative size).
    void* Allocate(int32_t size);
    // `size` must be the size passed to Allocate.
    void Free(void* p, int32_t size);
    // Returns every block to the system and starts over empty.
    void Clear();

    int32_t GetChunkCount() const { return m_chunkCount; }
    int32_t GetChunkSpace() const { return m_chunkSpace; }
    // Blocks on the free list of the class that serves `size` (for tests).
    int32_t GetFreeCount(int32_t size) const;
    // Size-class index serving `size` (1 .. b2_maxBlockSize).
    static int32_t GetSizeClass(int32_t size);

private:
    b2Chunk* m_chunks;
    int32_t m_chunkCount;
    int32_t m_chunkSpace;
    b2Block* m_freeLists[b2_blockSizeCount];
    b2TrackedBlockAllocator m_giants;
};
