/*
 * Pins the byte format of the state stream and its behaviour on bad input. One group of tests
 * compares written bytes with literal arrays, another writes values and reads them back in the
 * same order, and the rest run into the ends of the buffer. A stream carries a position and a
 * failure flag: a refused access sets the flag and leaves the position alone, and later reads
 * return zero values. Callers can therefore read a whole record and check HasFailed once at the
 * end.
 */
#include "physics/common/b2StateStream.h"

#include "physics/common/b2Math.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

// Copies the part of the buffer before the current position, which for a stream started at 0 is
// what has been written so far.
std::vector<uint8_t> bytes(const b2StateStream& s)
{
    return std::vector<uint8_t>(s.GetBuffer(), s.GetBuffer() + s.GetPosition());
}

TEST(b2StateStreamTest, PrimitiveByteLayout)
{
    const struct
    {
        const char* name;
        void (*write)(b2StateStream&);
        // Integers and fixed-point values are big-endian, but floats are little-endian: 1.0f has
        // the bit pattern 0x3F800000 and is stored as 00 00 80 3F. Fixed 1.0 is raw 65536, or
        // 0x00010000. A change to either order would break records that are already stored.
        std::vector<uint8_t> expected;
    } cases[] = {
        {"int32 -1", [](b2StateStream& s) { s.WriteInt32(-1); }, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"int32", [](b2StateStream& s) { s.WriteInt32(0x01020304); }, {1, 2, 3, 4}},
        {"fixed 1.0", [](b2StateStream& s) { s.WriteFixed(b2Fixed::fromInt(1)); }, {0x00, 0x01, 0x00, 0x00}},
        {"vec2", [](b2StateStream& s) { s.WriteVec2(b2Vec2(b2Fixed::fromRaw(1), b2Fixed::fromRaw(-2))); },
         {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE}},
        {"int16 -2", [](b2StateStream& s) { s.WriteInt16(-2); }, {0xFF, 0xFE}},
        {"uint16", [](b2StateStream& s) { s.WriteUInt16(0xABCD); }, {0xAB, 0xCD}},
        {"byte", [](b2StateStream& s) { s.WriteByte(0x9C); }, {0x9C}},
        {"bool", [](b2StateStream& s) { s.WriteBool(true); s.WriteBool(false); }, {1, 0}},
        {"float 1.0", [](b2StateStream& s) { s.WriteFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"float -2.5", [](b2StateStream& s) { s.WriteFloat(-2.5f); }, {0x00, 0x00, 0x20, 0xC0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        uint8_t buffer[16] = {};
        b2StateStream s(buffer, sizeof buffer);
        c.write(s);
        EXPECT_FALSE(s.HasFailed());
        EXPECT_EQ(bytes(s), c.expected);
    }
}

TEST(b2StateStreamTest, ReadsSignsAndBools)
{
    // Consumed in order: FF FE is -2, 80 is -128 as a signed byte, 02 and 00 are the two bools,
    // and 80 00 00 00 is the lowest int32. That makes 2 + 1 + 1 + 1 + 4 = 9 bytes.
    const uint8_t data[] = {0xFF, 0xFE, 0x80, 0x02, 0x00, 0x80, 0x00, 0x00, 0x00};
    b2StateStream s(data, sizeof data);
    EXPECT_EQ(s.ReadInt16(), -2);
    EXPECT_EQ(s.ReadSignedByte(), -128);
    EXPECT_TRUE(s.ReadBool());  // any non-zero byte
    EXPECT_FALSE(s.ReadBool());
    EXPECT_EQ(s.ReadInt32(), static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(s.GetPosition(), 9);
    EXPECT_FALSE(s.HasFailed());
}

TEST(b2StateStreamTest, RoundTripKeepsPositionsInStep)
{
    uint8_t buffer[64] = {};
    // Starts at offset 3 to show that positions count from the start of the buffer, not from the
    // first byte written. The 30 bytes of data therefore end at position 33.
    b2StateStream w(buffer, sizeof buffer, 3);
    w.WriteInt32(-123456789);
    w.WriteFixed(b2Fixed::fromRaw(-7));
    w.WriteVec2(b2Vec2(b2Fixed::fromInt(3), b2Fixed::fromRaw(0x7FFFFFFF)));
    w.WriteInt16(-32768);
    w.WriteUInt16(65535);
    w.WriteByte(200);
    w.WriteBool(true);
    w.WriteFloat(3.25f);
    w.WriteUInt32(0xDEADBEEFu);
    ASSERT_FALSE(w.HasFailed());
    const int64_t written = w.GetPosition();
    EXPECT_EQ(written, 3 + 4 + 4 + 8 + 2 + 2 + 1 + 1 + 4 + 4);

    // The cast to a const pointer selects the read-only stream. Its size is the end position, 33,
    // so the last read must finish exactly at the limit.
    b2StateStream r(static_cast<const uint8_t*>(buffer), written, 3);
    EXPECT_EQ(r.ReadInt32(), -123456789);
    EXPECT_EQ(r.ReadFixed().raw(), -7);
    EXPECT_EQ(r.ReadVec2(), b2Vec2(b2Fixed::fromInt(3), b2Fixed::fromRaw(0x7FFFFFFF)));
    EXPECT_EQ(r.ReadInt16(), -32768);
    EXPECT_EQ(r.ReadUInt16(), 65535);
    EXPECT_EQ(r.ReadByte(), 200);
    EXPECT_TRUE(r.ReadBool());
    EXPECT_EQ(r.ReadFloat(), 3.25f);
    EXPECT_EQ(r.ReadUInt32(), 0xDEADBEEFu);
    EXPECT_EQ(r.GetPosition(), written);
    EXPECT_FALSE(r.HasFailed());
}

TEST(b2StateStreamTest, ReadPastEndIsRefusedAndSticky)
{
    const uint8_t data[] = {0x00, 0x01, 0x02};
    b2StateStream s(data, sizeof data);
    EXPECT_EQ(s.ReadInt16(), 1);
    EXPECT_EQ(s.ReadInt32(), 0);  // needs 4, only 1 left
    EXPECT_TRUE(s.HasFailed());
    EXPECT_EQ(s.GetPosition(), 2);
    EXPECT_EQ(s.ReadByte(), 0);   // a byte is available, but the stream has failed
    EXPECT_EQ(s.GetPosition(), 2);
    EXPECT_FALSE(s.ReadBool());
    EXPECT_EQ(s.ReadFloat(), 0.0f);
    EXPECT_EQ(s.ReadVec2(), b2Vec2());
}

TEST(b2StateStreamTest, EveryReadRefusesTruncation)
{
    const struct
    {
        const char* name;
        int64_t size;
        void (*read)(b2StateStream&);
    } cases[] = {
        {"int32", 4, [](b2StateStream& s) { s.ReadInt32(); }},
        {"uint32", 4, [](b2StateStream& s) { s.ReadUInt32(); }},
        {"fixed", 4, [](b2StateStream& s) { s.ReadFixed(); }},
        {"vec2", 8, [](b2StateStream& s) { s.ReadVec2(); }},
        {"int16", 2, [](b2StateStream& s) { s.ReadInt16(); }},
        {"uint16", 2, [](b2StateStream& s) { s.ReadUInt16(); }},
        {"byte", 1, [](b2StateStream& s) { s.ReadByte(); }},
        {"signed byte", 1, [](b2StateStream& s) { s.ReadSignedByte(); }},
        {"bool", 1, [](b2StateStream& s) { s.ReadBool(); }},
        {"float", 4, [](b2StateStream& s) { s.ReadFloat(); }},
    };
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        b2StateStream exact(data, c.size);
        c.read(exact);
        EXPECT_FALSE(exact.HasFailed());
        EXPECT_EQ(exact.GetPosition(), c.size);

        // One byte less than the value needs. For the one-byte types this is a stream of size 0,
        // which is valid until something is read from it.
        b2StateStream shortBy1(data, c.size - 1);
        c.read(shortBy1);
        EXPECT_TRUE(shortBy1.HasFailed());
    }
}

TEST(b2StateStreamTest, WritePastCapacityIsRefused)
{
    // The array is one byte longer than the capacity given to the stream. The 0xAA filling in
    // bytes 4 and 5 shows that a refused int16 does not write even its first byte, which would
    // have fitted.
    uint8_t buffer[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    b2StateStream s(buffer, 5);
    s.WriteInt32(0x11223344);
    s.WriteInt16(0x5566);  // needs 2, 1 left
    EXPECT_TRUE(s.HasFailed());
    EXPECT_EQ(s.GetPosition(), 4);
    s.WriteByte(0x77);     // refused after the failure
    EXPECT_EQ(buffer[4], 0xAA);
    EXPECT_EQ(buffer[5], 0xAA);
}

TEST(b2StateStreamTest, ReadOnlyAndInvalidStreams)
{
    const uint8_t data[4] = {};
    b2StateStream ro(data, sizeof data);
    ro.WriteByte(1);
    EXPECT_TRUE(ro.HasFailed());

    b2StateStream empty;
    empty.ReadByte();
    EXPECT_TRUE(empty.HasFailed());

    uint8_t buffer[4] = {};
    EXPECT_TRUE(b2StateStream(buffer, -1).HasFailed());
    // A start position may equal the size but not exceed it: 5 of 4 fails at construction, 4 of 4
    // does not.
    EXPECT_TRUE(b2StateStream(buffer, 4, 5).HasFailed());
    EXPECT_TRUE(b2StateStream(static_cast<uint8_t*>(nullptr), 4).HasFailed());
    EXPECT_FALSE(b2StateStream(buffer, 4, 4).HasFailed());  // at the end, nothing read yet

    b2StateStream s(buffer, 4);
    s.SetPosition(4);
    EXPECT_FALSE(s.HasFailed());
    s.SetPosition(5);
    EXPECT_TRUE(s.HasFailed());
    // A refused SetPosition keeps the earlier position instead of clamping or moving past the end.
    EXPECT_EQ(s.GetPosition(), 4);
}

TEST(b2StateStreamTest, RecordReaderCanRejectTheBuffer)
{
    // A reader that meets a count outside its limits marks the stream.
    uint8_t buffer[8] = {};
    b2StateStream w(buffer, sizeof buffer);
    // The stream accepts this number as an ordinary int32. Only the code that knows what the
    // number means can see that it is one over the limit, which is why readers can call SetFailed
    // themselves.
    w.WriteInt32(b2_maxPolygonVertices + 1);
    b2StateStream r(static_cast<const uint8_t*>(buffer), w.GetPosition());
    const int32_t count = r.ReadInt32();
    if (count < 0 || count > b2_maxPolygonVertices)
        r.SetFailed();
    EXPECT_TRUE(r.HasFailed());
    EXPECT_EQ(r.ReadInt32(), 0);
}

}  // namespace
