/*
 * Serves the bytes of an opened pack resource through a position that read() moves forward.
 * Without a chunk table the whole resource sits in m_data and is copied straight out; with one,
 * read() goes chunk by chunk and loadChunk() refills the same buffer from the pack. m_chunk names
 * the chunk the buffer holds, -1 for none. The stream owns its two arrays but not the pack, whose
 * generation must still match before a chunk is read.
 */
#include "foundation/resources/ResourceStream.h"

#include "foundation/resources/ResourcePack.h"

#include <cstring>

namespace f {

ResourceStream::ResourceStream()
    : m_size(0)
    , m_position(0)
    , m_data(nullptr)
    , m_pack(nullptr)
    , m_packGeneration(0)
    , m_slot(0)
    , m_error(ErrorNone)
    , m_chunk(-1)
    , m_chunkCount(0)
    , m_chunkTable(nullptr)
    , m_dataOffset(0)
    , m_storedSize(0)
{
}

ResourceStream::~ResourceStream()
{
    release();
}

// Leaves m_slot and m_error as they are, so move assignment resets those two in the source by
// itself.
void ResourceStream::release()
{
    delete[] m_data;
    delete[] m_chunkTable;
    m_data = nullptr;
    m_chunkTable = nullptr;
    m_size = 0;
    m_position = 0;
    m_chunk = -1;
    m_chunkCount = 0;
    m_pack = nullptr;
}

ResourceStream::ResourceStream(ResourceStream&& other) noexcept
    : ResourceStream()
{
    *this = static_cast<ResourceStream&&>(other);
}

ResourceStream& ResourceStream::operator=(ResourceStream&& other) noexcept
{
    if (this == &other) {
        return *this;
    }
    release();
    m_size = other.m_size;
    m_position = other.m_position;
    m_data = other.m_data;
    m_pack = other.m_pack;
    m_packGeneration = other.m_packGeneration;
    m_slot = other.m_slot;
    m_error = other.m_error;
    m_chunk = other.m_chunk;
    m_chunkCount = other.m_chunkCount;
    m_chunkTable = other.m_chunkTable;
    m_dataOffset = other.m_dataOffset;
    m_storedSize = other.m_storedSize;
    // The arrays now belong to this stream; without these nulls the source's release() would
    // delete them.
    other.m_data = nullptr;
    other.m_chunkTable = nullptr;
    other.release();
    other.m_slot = 0;
    other.m_error = ErrorNone;
    return *this;
}

const char* ResourceStream::describeError(int error)
{
    switch (error) {
    case ErrorNone:
        return "no error";
    case ErrorNotFound:
        return "not found";
    case ErrorTooLarge:
        return "larger than the inflation ceiling";
    case ErrorDamaged:
        return "damaged";
    case ErrorNoMemory:
        return "out of memory";
    default:
        return "unknown error";
    }
}

bool ResourceStream::setPosition(uint32_t position)
{
    // The size itself is allowed: it is the end position, from which read() returns 0.
    if (position > m_size) {
        return false;
    }
    m_position = position;
    return true;
}

uint32_t ResourceStream::read(void* buffer, uint32_t length)
{
    if (m_position >= m_size || length == 0 || m_data == nullptr) {
        return 0;
    }
    // Cannot wrap, since the position was found below the size. With size 100 and position 90, a
    // request for 50 becomes 10.
    const uint32_t available = m_size - m_position;
    if (length > available) {
        length = available;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (m_chunkTable == nullptr) {
        std::memcpy(out, m_data + m_position, length);
        m_position += length;
        return length;
    }

    // A request may cross chunks: 1000 bytes from position 32000 take 768 from chunk 0, then 232
    // from the start of chunk 1.
    uint32_t copied = 0;
    while (copied < length) {
        const int32_t chunk = static_cast<int32_t>(m_position / CHUNK_SIZE);
        if (chunk != m_chunk && !loadChunk(chunk)) {
            m_error = ErrorDamaged;
            break;
        }
        const uint32_t inChunk = m_position % CHUNK_SIZE;
        uint32_t step = CHUNK_SIZE - inChunk;
        if (step > length - copied) {
            step = length - copied;
        }
        std::memcpy(out + copied, m_data + inChunk, step);
        copied += step;
        m_position += step;
    }
    return copied;
}

bool ResourceStream::loadChunk(int32_t index)
{
    if (m_chunkTable == nullptr || index < 0 || index >= m_chunkCount) {
        return false;
    }
    // No chunk counts as held until one reads whole, so a failed chunk is
    // retried rather than served from the previous chunk's bytes.
    m_chunk = -1;
    // A changed generation means the pack was opened again, so the saved offsets no longer
    // describe its contents.
    if (m_pack == nullptr || m_pack->getGeneration() != m_packGeneration) {
        return false;
    }
    const uint32_t n = static_cast<uint32_t>(m_chunkCount);
    const uint32_t i = static_cast<uint32_t>(index);
    const uint32_t tableBytes = n * 4;
    const uint32_t start = m_chunkTable[i];
    // Starts count from the end of the table, which has no entry for the last chunk's end; that
    // comes from the stored size. For 70000 bytes in 3 chunks, the last one inflates to 70000 -
    // 65536 = 4464.
    const uint32_t end = i + 1 < n ? m_chunkTable[i + 1] : m_storedSize - tableBytes;
    const uint32_t length = i + 1 < n ? CHUNK_SIZE : m_size - CHUNK_SIZE * (n - 1);
    // The table was checked when the stream opened: start <= end <= data end.
    const uint64_t offset = static_cast<uint64_t>(m_dataOffset) + tableBytes + start;
    if (offset > UINT32_MAX ||
        !ResourcePack::readBlock(static_cast<uint32_t>(offset), end - start, m_data, length, m_pack)) {
        return false;
    }
    m_chunk = index;
    return true;
}

} // namespace f
