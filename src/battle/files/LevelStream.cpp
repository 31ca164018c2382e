/*
 * A cursor over bytes it does not own, so the buffer must outlive it. The typed reads go through
 * readBytes, which checks the bounds and latches the failure.
 */
#include "battle/files/LevelStream.h"

#include <cstring>

namespace kv {

bool LevelStream::readBytes(void* out, size_t n)
{
    // Comparing with what remains, instead of adding n to the position, cannot overflow.
    if (m_failed || n > remaining()) {
        m_failed = true;
        return false;
    }
    if (n > 0) {
        std::memcpy(out, m_data + m_pos, n);
    }
    m_pos += n;
    return true;
}

bool LevelStream::skip(size_t n)
{
    if (m_failed || n > remaining()) {
        m_failed = true;
        return false;
    }
    m_pos += n;
    return true;
}

uint32_t LevelStream::readU32()
{
    uint8_t b[4];
    if (!readBytes(b, 4)) {
        return 0;
    }
    // Built byte by byte, so the result does not depend on the machine's byte order.
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

uint16_t LevelStream::readU16()
{
    uint8_t b[2];
    if (!readBytes(b, 2)) {
        return 0;
    }
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint8_t LevelStream::readU8()
{
    uint8_t b = 0;
    readBytes(&b, 1);
    return b;
}

float LevelStream::readFloat()
{
    const uint32_t bits = readU32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

bool LevelStream::fits(int64_t count, size_t recordSize) const
{
    if (count < 0) {
        return false;
    }
    // Division avoids an overflowing product: with 100 bytes left and 57-byte records, one fits
    // and two do not.
    return static_cast<uint64_t>(count) <= remaining() / (recordSize == 0 ? 1 : recordSize);
}

} // namespace kv
