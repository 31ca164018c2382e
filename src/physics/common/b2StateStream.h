#pragma once

#include "physics/common/b2Fixed.h"

#include <cstdint>

struct b2Vec2;

// Byte cursor through which every state record is written and read.
// Integers and b2Fixed values are big-endian, floats are their IEEE bit
// pattern least significant byte first; no tags, lengths or padding.
//
// The stream is bounded: a write that would pass the capacity, or a read
// that would pass the end of the data, is refused. It writes nothing, reads
// 0 / false, leaves the position where it was and sets a sticky failure
// flag; every later operation is refused too. Owners check HasFailed() at
// the end and reject the whole buffer. Record readers that find a count
// outside their limits call SetFailed() the same way.
class b2StateStream
{
public:
    // An empty stream: every operation fails.
    b2StateStream() = default;
    // Writable (and readable) buffer of `capacity` bytes, not owned.
    b2StateStream(uint8_t* buffer, int64_t capacity, int64_t position = 0);
    // Read-only view of `size` bytes, not owned; writes fail.
    b2StateStream(const uint8_t* data, int64_t size, int64_t position = 0);

    void WriteInt32(int32_t v);
    void WriteUInt32(uint32_t v);
    void WriteFixed(b2Fixed v);
    void WriteVec2(const b2Vec2& v);
    void WriteInt16(int16_t v);
    void WriteUInt16(uint16_t v);
    void WriteByte(uint8_t v);
    void WriteBool(bool v);
    void WriteFloat(float v);

    int32_t ReadInt32();
    uint32_t ReadUInt32();
    b2Fixed ReadFixed();
    b2Vec2 ReadVec2();
    int16_t ReadInt16();
    uint16_t ReadUInt16();
    uint8_t ReadByte();
    int8_t ReadSignedByte();
    bool ReadBool();  // any non-zero byte is true
    float ReadFloat();

    void SetFailed() { m_failed = true; }
    bool HasFailed() const { return m_failed; }

    const uint8_t* GetBuffer() const { return m_data; }
    int64_t GetCapacity() const { return m_capacity; }
    // After writing, the number of bytes used.
    int64_t GetPosition() const { return m_position; }
    // Refused (sticky failure) outside [0, capacity].
    void SetPosition(int64_t position);
    int64_t GetRemaining() const { return m_capacity - m_position; }

private:
    // Both return null (and set the failure flag) when `size` bytes are not
    // available at the position; otherwise they advance the position.
    uint8_t* reserveWrite(int64_t size);
    const uint8_t* reserveRead(int64_t size);

    uint8_t* m_buffer = nullptr;      // null for a read-only view
    const uint8_t* m_data = nullptr;
    int64_t m_capacity = 0;
    int64_t m_position = 0;
    bool m_failed = false;
};
