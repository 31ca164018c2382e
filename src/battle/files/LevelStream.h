#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

// Little-endian cursor over a level or prototype file in memory. A read past
// the end yields 0 and sets a sticky failure flag.
class LevelStream {
public:
    LevelStream(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint32_t readU32();
    int32_t readI32() { return static_cast<int32_t>(readU32()); }
    uint16_t readU16();
    uint8_t readU8();
    float readFloat();
    // Copies n bytes (or fails without copying).
    bool readBytes(void* out, size_t n);
    bool skip(size_t n);

    size_t remaining() const { return m_size - m_pos; }
    size_t position() const { return m_pos; }
    bool failed() const { return m_failed; }
    void fail() { m_failed = true; }
    // True when count records of at least recordSize bytes can still follow.
    bool fits(int64_t count, size_t recordSize) const;

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_failed = false;
};

} // namespace kv
