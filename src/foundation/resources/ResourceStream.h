#pragma once

#include <cstdint>

namespace f {

class ResourcePack;

// An opened pack resource, read front to back. Whole resources (stored or
// zlib) live in one buffer; chunked ones keep a single 32 KB chunk inflated
// at a time. Owns its buffers; moved, never copied. Size 0 means the
// resource is missing or could not be decoded.
class ResourceStream {
public:
    static constexpr uint32_t CHUNK_SIZE = 32768;

    // Why a stream is empty, or why a read of a chunked one stopped early.
    enum Error { ErrorNone = 0, ErrorNotFound, ErrorTooLarge, ErrorDamaged, ErrorNoMemory };
    // A short text for an error ("not found", "damaged", ...).
    static const char* describeError(int error);

    ResourceStream();
    ~ResourceStream();
    ResourceStream(ResourceStream&& other) noexcept;
    ResourceStream& operator=(ResourceStream&& other) noexcept;
    ResourceStream(const ResourceStream&) = delete;
    ResourceStream& operator=(const ResourceStream&) = delete;

    // Copies up to length bytes from the position on and advances past them.
    // Returns the count copied: less than length only at the end of the
    // resource, or when a chunk cannot be read (the position then stays at
    // the first byte not delivered).
    uint32_t read(void* buffer, uint32_t length);

    // Reads chunk index into the chunk buffer; false (and no chunk held)
    // when the index is out of range, the pack is gone or inflation fails.
    bool loadChunk(int32_t index);

    uint32_t getSize() const { return m_size; }
    uint32_t getPosition() const { return m_position; }
    // Any position up to the size itself; false leaves the position.
    bool setPosition(uint32_t position);
    bool isEmpty() const { return m_size == 0; }
    bool isChunked() const { return m_chunkTable != nullptr; }
    int32_t getChunk() const { return m_chunk; }
    int32_t getChunkCount() const { return m_chunkCount; }
    // Slot number of the pack it came from, -1 for a private pack.
    int32_t getSlot() const { return m_slot; }
    // ErrorNone for a whole stream; why it is empty or a chunk failed.
    int32_t getError() const { return m_error; }

private:
    friend class ResourcePack;

    void release();

    uint32_t m_size;
    uint32_t m_position;
    uint8_t* m_data;
    ResourcePack* m_pack;
    uint32_t m_packGeneration; // the pack's open count when this was made
    int32_t m_slot;
    int32_t m_error;
    int32_t m_chunk;
    int32_t m_chunkCount;
    uint32_t* m_chunkTable;
    // Entry fields that locate the chunks (chunked streams only).
    uint32_t m_dataOffset;
    uint32_t m_storedSize;
};

} // namespace f
