/*
 * Moves a bounded cursor over a caller's byte buffer to store and load numbers in a fixed byte
 * order. Writers go through reserveWrite and readers through reserveRead, which check the bounds,
 * advance the position and set the failure flag, so the typed methods only place or gather bytes.
 * Wider types are built on narrower ones: a vector is two fixed values, each an Int32, each a
 * UInt32.
 */
#include "physics/common/b2StateStream.h"

#include "physics/common/b2Math.h"

#include <cstring>

b2StateStream::b2StateStream(uint8_t* buffer, int64_t capacity, int64_t position)
    : m_buffer(buffer), m_data(buffer), m_capacity(capacity), m_position(position)
{
    // Bad arguments leave a failed stream at position 0 with a capacity of at least 0, so
    // GetRemaining cannot go negative.
    if (!buffer || capacity < 0 || position < 0 || position > capacity)
    {
        m_capacity = m_capacity < 0 ? 0 : m_capacity;
        m_position = 0;
        m_failed = true;
    }
}

b2StateStream::b2StateStream(const uint8_t* data, int64_t size, int64_t position)
    : m_data(data), m_capacity(size), m_position(position)
{
    if (!data || size < 0 || position < 0 || position > size)
    {
        m_capacity = m_capacity < 0 ? 0 : m_capacity;
        m_position = 0;
        m_failed = true;
    }
}

void b2StateStream::SetPosition(int64_t position)
{
    if (m_failed || position < 0 || position > m_capacity)
    {
        m_failed = true;
        return;
    }
    m_position = position;
}

uint8_t* b2StateStream::reserveWrite(int64_t size)
{
    // Compares with the space left rather than adding to the position, which could overflow. With
    // capacity 10 and position 8, a request for 4 exceeds the 2 left and the position stays at 8.
    if (m_failed || !m_buffer || size > m_capacity - m_position)
    {
        m_failed = true;
        return nullptr;
    }
    uint8_t* p = m_buffer + m_position;
    m_position += size;
    return p;
}

const uint8_t* b2StateStream::reserveRead(int64_t size)
{
    // Both constructors set m_data, so a writable stream can be read back after SetPosition.
    if (m_failed || !m_data || size > m_capacity - m_position)
    {
        m_failed = true;
        return nullptr;
    }
    const uint8_t* p = m_data + m_position;
    m_position += size;
    return p;
}

void b2StateStream::WriteUInt32(uint32_t v)
{
    // Shifting makes the result independent of the machine's byte order: 0x12345678 is stored as
    // 12 34 56 78.
    if (uint8_t* p = reserveWrite(4))
    {
        p[0] = static_cast<uint8_t>(v >> 24);
        p[1] = static_cast<uint8_t>(v >> 16);
        p[2] = static_cast<uint8_t>(v >> 8);
        p[3] = static_cast<uint8_t>(v);
    }
}

void b2StateStream::WriteInt32(int32_t v) { WriteUInt32(static_cast<uint32_t>(v)); }

void b2StateStream::WriteFixed(b2Fixed v) { WriteInt32(v.raw()); }

void b2StateStream::WriteVec2(const b2Vec2& v)
{
    WriteFixed(v.x);
    WriteFixed(v.y);
}

void b2StateStream::WriteUInt16(uint16_t v)
{
    if (uint8_t* p = reserveWrite(2))
    {
        p[0] = static_cast<uint8_t>(v >> 8);
        p[1] = static_cast<uint8_t>(v);
    }
}

void b2StateStream::WriteInt16(int16_t v) { WriteUInt16(static_cast<uint16_t>(v)); }

void b2StateStream::WriteByte(uint8_t v)
{
    if (uint8_t* p = reserveWrite(1))
        p[0] = v;
}

void b2StateStream::WriteBool(bool v) { WriteByte(v ? 1 : 0); }

// Bit pattern, least significant byte first: the one little-endian field.
void b2StateStream::WriteFloat(float v)
{
    // memcpy takes the bits without breaking the aliasing rules. 1.0f is 0x3F800000 and is stored
    // as 00 00 80 3F.
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    if (uint8_t* p = reserveWrite(4))
    {
        p[0] = static_cast<uint8_t>(bits);
        p[1] = static_cast<uint8_t>(bits >> 8);
        p[2] = static_cast<uint8_t>(bits >> 16);
        p[3] = static_cast<uint8_t>(bits >> 24);
    }
}

uint32_t b2StateStream::ReadUInt32()
{
    const uint8_t* p = reserveRead(4);
    if (!p)
        return 0;
    // Each byte is widened to unsigned first, since shifting a promoted int of 0x80 or more by 24
    // would reach the sign bit.
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

int32_t b2StateStream::ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }

b2Fixed b2StateStream::ReadFixed() { return b2Fixed::fromRaw(ReadInt32()); }

b2Vec2 b2StateStream::ReadVec2()
{
    // Must read x before y, as WriteVec2 writes them. With only 4 bytes left, x is read, y becomes
    // 0 and the stream is failed.
    b2Vec2 v;
    v.x = ReadFixed();
    v.y = ReadFixed();
    return v;
}

uint16_t b2StateStream::ReadUInt16()
{
    const uint8_t* p = reserveRead(2);
    if (!p)
        return 0;
    // The bytes FF FE give 65534, which ReadInt16 turns into -2.
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

int16_t b2StateStream::ReadInt16() { return static_cast<int16_t>(ReadUInt16()); }

uint8_t b2StateStream::ReadByte()
{
    const uint8_t* p = reserveRead(1);
    return p ? p[0] : 0;
}

int8_t b2StateStream::ReadSignedByte() { return static_cast<int8_t>(ReadByte()); }

bool b2StateStream::ReadBool() { return ReadByte() != 0; }

float b2StateStream::ReadFloat()
{
    const uint8_t* p = reserveRead(4);
    if (!p)
        return 0.0f;
    const uint32_t bits = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                          (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
