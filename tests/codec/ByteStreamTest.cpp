/*
 * Pins down the byte format of ByteStream and how it behaves on damaged input. Values carry no
 * type tags, so a reader has to repeat the writer's calls in the same order. One buffer serves
 * both directions: writing moves the offset forward, and resetOffset rewinds it for reading
 * without forgetting the written length. Neighbouring booleans share a byte, which ties them to
 * the bit index that other calls reset or keep. Failed reads return zero or null and set an error
 * flag that stays until it is cleared or new bytes are set.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/util/LogicLong.h"
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "support/CodecRoundTrip.h"

namespace {

using codectest::Bytes;
using codectest::Reader;
using codectest::written;

// Encodes one value in a stream of its own. The bytes are copied out before destruct, which frees
// the stream's buffer.
Bytes vintBytes(int32_t value)
{
    ByteStream stream(0);
    stream.writeVInt(value);
    Bytes out = written(stream);
    stream.destruct();
    return out;
}

// Each 'x' takes one byte, so the argument is the exact byte length that the string limit is
// tested against.
String bigText(int32_t bytes)
{
    std::string text(static_cast<size_t>(bytes), 'x');
    return String(text.c_str(), bytes);
}

} // namespace

// The first byte holds a continuation bit (0x80), a sign bit (0x40) and the low 6 bits; each later
// byte holds 7 more. For 64 the low 6 bits are zero, giving 0x80, and 64 >> 6 = 1 follows. For -65
// they are 0x3F, giving 0xFF, and -65 >> 6 = -2 leaves 0x7E. The fifth byte carries only bits 27
// to 30, so INT_MIN ends in 0x00 and gets its top bit from the sign.
TEST(ByteStreamVInt, KnownEncodings)
{
    struct Case {
        int32_t value;
        Bytes bytes;
    };
    const Case cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {63, {0x3F}},
        {64, {0x80, 0x01}},
        {8191, {0xBF, 0x7F}},
        {8192, {0x80, 0x80, 0x01}},
        {1048575, {0xBF, 0xFF, 0x7F}},
        {1048576, {0x80, 0x80, 0x80, 0x01}},
        {134217727, {0xBF, 0xFF, 0xFF, 0x7F}},
        {134217728, {0x80, 0x80, 0x80, 0x80, 0x01}},
        {INT_MAX, {0xBF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {-1, {0x7F}},
        {-63, {0x41}},
        {-64, {0xC0, 0x7F}},
        {-65, {0xFF, 0x7E}},
        {-8191, {0xC1, 0x00}},
        {-8192, {0xC0, 0x80, 0x7F}},
        {-1048575, {0xC1, 0x80, 0x00}},
        {-1048576, {0xC0, 0x80, 0x80, 0x7F}},
        {-134217727, {0xC1, 0x80, 0x80, 0x00}},
        {-134217728, {0xC0, 0x80, 0x80, 0x80, 0x0F}},
        {INT_MIN, {0xC0, 0x80, 0x80, 0x80, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(vintBytes(c.value), c.bytes);
        Reader r(c.bytes);
        EXPECT_EQ(r.stream.readVInt(), c.value);
        EXPECT_EQ(r.stream.getOffset(), static_cast<int32_t>(c.bytes.size()));
        EXPECT_FALSE(r.stream.hasReadError());
    }
}

TEST(ByteStreamVInt, WidthChangesExactlyAtEachBoundary)
{
    // (first value of a width, its byte count) on both sides of zero.
    const std::pair<int32_t, size_t> edges[] = {
        {0, 1}, {64, 2}, {8192, 3}, {1048576, 4}, {134217728, 5},
        {-1, 1}, {-64, 2}, {-8192, 3}, {-1048576, 4}, {-134217728, 5},
    };
    for (const auto& [value, width] : edges) {
        SCOPED_TRACE(value);
        EXPECT_EQ(vintBytes(value).size(), width);
        // The neighbour one step closer to zero must be one byte shorter: 8192 takes 3 bytes and
        // 8191 takes 2. For 0 and -1 there is no shorter form, so they are left out.
        const int32_t inner = value >= 0 ? value - 1 : value + 1;
        if (value != 0 && value != -1) {
            EXPECT_EQ(vintBytes(inner).size(), width - 1);
        }
    }
    EXPECT_EQ(vintBytes(INT_MAX).size(), 5u);
    EXPECT_EQ(vintBytes(INT_MIN).size(), 5u);
}

TEST(ByteStreamVInt, EveryBitPatternFamilyRoundTrips)
{
    std::vector<int32_t> values;
    for (int bit = 0; bit < 32; ++bit) {
        const uint32_t one = 1u << bit;
        // The patterns sit on and next to each power of two, where a wrong shift or sign extension
        // would show. Unsigned arithmetic lets one - 2 and the negation wrap around without
        // undefined behaviour.
        for (uint32_t pattern : {one, one - 1, ~(one - 1), ~one, one + 1, one - 2}) {
            values.push_back(static_cast<int32_t>(pattern));
            values.push_back(static_cast<int32_t>(0u - pattern));
        }
    }
    // A fixed start value makes each run test the same numbers.
    uint32_t x = 0x12345678u;
    for (int i = 0; i < 100000; ++i) {
        x = x * 1664525u + 1013904223u;
        // Shifting by a varying amount gives numbers of all sizes; unshifted 32-bit values would
        // nearly all need five bytes.
        values.push_back(static_cast<int32_t>(x >> (x & 31u)));
        values.push_back(static_cast<int32_t>(x));
    }

    // Five bytes is the longest form, so this room is enough for all the values.
    ByteStream out(static_cast<int32_t>(values.size()) * 5);
    for (int32_t v : values) {
        out.writeVInt(v);
    }
    out.resetOffset();
    for (int32_t v : values) {
        ASSERT_EQ(out.readVInt(), v);
    }
    EXPECT_FALSE(out.hasReadError());
    // Reading has to end exactly where writing did; a value decoded correctly from the wrong
    // number of bytes would show up here.
    EXPECT_EQ(out.getBytesLeft(), 0);
    out.destruct();
}

// The reader does not insist on the shortest form. 0x40 is a sign with six zero bits and gives
// -64, which the writer spells with two bytes, and 0x80 0x00 is a zero with a needless second
// byte. The consumed count matters as much as the value, because the next read starts there.
TEST(ByteStreamVInt, ReaderAcceptsFormsTheWriterNeverMakes)
{
    struct Case {
        Bytes bytes;
        int32_t value;
        int32_t consumed;
    };
    const Case cases[] = {
        {{0x40}, -64, 1},
        {{0xC0, 0x00}, -8192, 2},
        {{0x80, 0x00}, 0, 2},
        {{0x80, 0x80, 0x80, 0x80, 0x00}, 0, 5},
        // The fifth byte always ends the value, even with bit 7 set.
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, -1, 5},
        // Bit 4 of the fifth byte lands in bit 31.
        {{0x80, 0x80, 0x80, 0x80, 0x10}, INT_MIN, 5},
    };
    for (const Case& c : cases) {
        Reader r(c.bytes);
        EXPECT_EQ(r.stream.readVInt(), c.value);
        EXPECT_EQ(r.stream.getOffset(), c.consumed);
        EXPECT_FALSE(r.stream.hasReadError());
    }
}

TEST(ByteStreamBoolean, PackedLowBitFirstAndEndedByOtherValues)
{
    ByteStream s(0);
    s.writeBoolean(true);
    s.writeBoolean(false);
    s.writeBoolean(true);
    s.writeInt(1);
    // True, false, true fill bits 0 to 2: 1 + 4 = 0x05. The int does not use the five free bits
    // but starts on the next byte.
    EXPECT_EQ(written(s), (Bytes{0x05, 0x00, 0x00, 0x00, 0x01}));
    s.destruct();

    ByteStream nine(0);
    for (int i = 0; i < 9; ++i) {
        nine.writeBoolean(true);
    }
    // Eight booleans fill the first byte and the ninth opens a new one.
    EXPECT_EQ(written(nine), (Bytes{0xFF, 0x01}));
    nine.destruct();
}

TEST(ByteStreamBoolean, RawBytesKeepTheBitIndex)
{
    ByteStream s(0);
    const uint8_t raw[] = {0xA0, 0x00};
    s.writeBoolean(true);
    // Raw bytes leave the bit index at 1, unlike writeInt. The next booleans therefore go into the
    // last raw byte: 0x00 with bits 1 and 2 set becomes 0x06.
    s.writeRawBytes(raw, 2);
    s.writeBoolean(true); // bit 1 of the last raw byte
    s.writeBoolean(true); // bit 2
    EXPECT_EQ(written(s), (Bytes{0x01, 0xA0, 0x06}));

    s.resetOffset();
    EXPECT_TRUE(s.readBoolean());
    uint8_t* back = s.readBytes(2, 2);
    ASSERT_NE(back, nullptr);
    // Only the first byte is compared, since the second one now also holds the two booleans.
    EXPECT_EQ(back[0], 0xA0);
    delete[] back;
    EXPECT_TRUE(s.readBoolean());
    EXPECT_TRUE(s.readBoolean());
    EXPECT_FALSE(s.hasReadError());
    s.destruct();
}

// Puts booleans between all kinds of values, so that any call that wrongly keeps or drops the bit
// index shifts what is read after it.
TEST(ByteStreamBoolean, MixedWithEveryOtherKindRoundTrips)
{
    const String text("h\xC3\xA9llo w\xC3\xB6rld, a longer text");
    const uint8_t blob[] = {1, 2, 3, 250};
    const LogicLong id(-7, 123456789);

    ByteStream s(16);
    s.writeBoolean(true);
    s.writeVInt(-65);
    s.writeBoolean(false);
    s.writeBoolean(true);
    s.writeString(&text);
    s.writeBoolean(true);
    s.writeString(nullptr);
    s.writeBoolean(false);
    s.writeStringReference(text);
    // Ten in a row cross from one shared byte into a second.
    for (int i = 0; i < 10; ++i) {
        s.writeBoolean(i % 3 == 0);
    }
    s.writeBytes(blob, 4);
    s.writeBytes(nullptr, 0);
    s.writeLong(-5000000000LL);
    s.writeLogicLong(&id);
    s.writeInt8(-128);
    // Only the low byte 0xFF is kept, and it reads back as -1 because readByte is signed.
    s.writeByte(0x1FF);
    s.writeInt16(-32768);
    s.writeShort(0xFFFE);
    s.writeInt24(-8388608);
    s.writeInt(INT_MIN);
    s.writeBoolean(true);

    s.resetOffset();
    EXPECT_TRUE(s.readBoolean());
    EXPECT_EQ(s.readVInt(), -65);
    EXPECT_FALSE(s.readBoolean());
    EXPECT_TRUE(s.readBoolean());
    std::unique_ptr<String> a(s.readString(900000));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->equals(text));
    EXPECT_EQ(a->getCodePointLength(), text.getCodePointLength());
    EXPECT_TRUE(s.readBoolean());
    EXPECT_EQ(s.readString(900000), nullptr);
    EXPECT_FALSE(s.readBoolean());
    EXPECT_TRUE(s.readStringReference(900000).equals(text));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(s.readBoolean(), i % 3 == 0) << i;
    }
    // Blobs are read in two steps: the length first, then that many bytes with an upper limit. The
    // array belongs to the caller, which has to use delete[].
    const int32_t blobLength = s.readBytesLength();
    ASSERT_EQ(blobLength, 4);
    std::unique_ptr<uint8_t[]> b(s.readBytes(blobLength, 1000));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Bytes(b.get(), b.get() + 4), Bytes(blob, blob + 4));
    // A null blob is stored as length -1, and passing that on to readBytes gives null again,
    // without an error.
    EXPECT_EQ(s.readBytesLength(), -1);
    EXPECT_EQ(s.readBytes(-1, 1000), nullptr);
    EXPECT_EQ(s.readLong(), -5000000000LL);
    std::unique_ptr<LogicLong> idBack(s.readLogicLong());
    EXPECT_TRUE(idBack->equals(&id));
    EXPECT_EQ(s.readInt8(), -128);
    EXPECT_EQ(s.readByte(), -1);
    EXPECT_EQ(s.readInt16(), -32768);
    EXPECT_EQ(s.readUnsignedShort(), 0xFFFE);
    EXPECT_EQ(s.readInt24(), -8388608);
    EXPECT_EQ(s.readInt(), INT_MIN);
    EXPECT_TRUE(s.readBoolean());
    EXPECT_FALSE(s.hasReadError());
    EXPECT_EQ(s.getBytesLeft(), 0);
    s.destruct();
}

// Numbers are stored with the highest byte first, and narrow writes keep just the low bits:
// 0x12345 as int16 becomes 0x23 0x45. Strings and blobs begin with a 4-byte length that counts
// bytes, not characters, and null is stored as -1. A null LogicLong becomes eight zero bytes, the
// same as an id whose halves are both 0.
TEST(ByteStreamFixed, ExactImages)
{
    struct Case {
        const char* name;
        void (*write)(ByteStream&);
        Bytes bytes;
    };
    const Case cases[] = {
        {"int", [](ByteStream& s) { s.writeInt(0x01020304); }, {0x01, 0x02, 0x03, 0x04}},
        {"negative int", [](ByteStream& s) { s.writeInt(-2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"int8 truncates", [](ByteStream& s) { s.writeInt8(0x1234); }, {0x34}},
        {"byte", [](ByteStream& s) { s.writeByte(-1); }, {0xFF}},
        {"int16 truncates", [](ByteStream& s) { s.writeInt16(0x12345); }, {0x23, 0x45}},
        {"short", [](ByteStream& s) { s.writeShort(-2); }, {0xFF, 0xFE}},
        {"int24", [](ByteStream& s) { s.writeInt24(-2); }, {0xFF, 0xFF, 0xFE}},
        {"long", [](ByteStream& s) { s.writeLong(0x0102030405060708LL); },
         {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
        {"logic long", [](ByteStream& s) { const LogicLong id(1, -1); s.writeLogicLong(&id); },
         {0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"null logic long", [](ByteStream& s) { s.writeLogicLong(nullptr); }, Bytes(8, 0x00)},
        {"string", [](ByteStream& s) { const String t("abc"); s.writeString(&t); },
         {0x00, 0x00, 0x00, 0x03, 'a', 'b', 'c'}},
        {"utf-8 string counts bytes", [](ByteStream& s) { const String t("\xC3\xA9"); s.writeString(&t); },
         {0x00, 0x00, 0x00, 0x02, 0xC3, 0xA9}},
        {"null string", [](ByteStream& s) { s.writeString(nullptr); }, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"empty reference", [](ByteStream& s) { s.writeStringReference(String()); }, {0x00, 0x00, 0x00, 0x00}},
        {"bytes", [](ByteStream& s) { const uint8_t b[] = {9, 8}; s.writeBytes(b, 2); },
         {0x00, 0x00, 0x00, 0x02, 0x09, 0x08}},
        {"null bytes", [](ByteStream& s) { s.writeBytes(nullptr, 5); }, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"negative length bytes", [](ByteStream& s) { const uint8_t b[] = {1}; s.writeBytes(b, -3); },
         {0xFF, 0xFF, 0xFF, 0xFF}},
        {"raw bytes", [](ByteStream& s) { const uint8_t b[] = {7, 6, 5}; s.writeRawBytes(b, 3); }, {7, 6, 5}},
        {"null raw bytes", [](ByteStream& s) { s.writeRawBytes(nullptr, 3); }, {}},
        {"int after booleans", [](ByteStream& s) { s.writeBoolean(true); s.writeIntToByteArray(2); },
         {0x01, 0x00, 0x00, 0x00, 0x02}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new stream, so no bit index or offset carries over from the one before.
        ByteStream s(0);
        c.write(s);
        EXPECT_EQ(written(s), c.bytes);
        s.destruct();
    }
}

TEST(ByteStreamFixed, ReadsSignExtendWhereTheyShould)
{
    // The 11 bytes divide into 1, 2, 3, 2 and 3. The first three values have the top bit set and
    // must come out negative. readUnsignedShort gives 65535 for FF FF, and 7F FF FF stays
    // positive.
    Reader r({0x80, 0x80, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF});
    EXPECT_EQ(r.stream.readByte(), -128);
    EXPECT_EQ(r.stream.readInt16(), -32768);
    EXPECT_EQ(r.stream.readInt24(), -8388608);
    EXPECT_EQ(r.stream.readUnsignedShort(), 0xFFFF);
    EXPECT_EQ(r.stream.readInt24(), 0x7FFFFF);
    EXPECT_EQ(r.stream.getBytesLeft(), 0);
    EXPECT_FALSE(r.stream.hasReadError());
}

TEST(ByteStreamString, LongestStringIsWrittenWholeLongerBecomesNull)
{
    const String limit = bigText(900000);
    const String over = bigText(900001);

    ByteStream s(0);
    s.writeString(&limit);
    // 900000 bytes of text plus the 4-byte length.
    EXPECT_EQ(s.getLength(), 900004);
    s.writeString(&over);
    s.writeStringReference(over);
    // Each string over the limit is stored as just the 4 bytes of -1, which adds 8 and not a
    // cut-off text.
    EXPECT_EQ(s.getLength(), 900012);

    s.resetOffset();
    std::unique_ptr<String> back(s.readString(900000));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->equals(limit));
    EXPECT_EQ(s.readString(900000), nullptr);
    // The second null is read as a plain int, because readStringReference treats a length of -1 as
    // an error.
    EXPECT_EQ(s.readIntFromByteArray(), -1);
    EXPECT_FALSE(s.hasReadError());
    s.destruct();
}

// The length in the prefix, not the NUL, decides where the next value starts. Without that, "b"
// and "c" would be taken for part of the next length.
TEST(ByteStreamString, ReadStopsTheTextAtANulButConsumesAllBytes)
{
    Reader r({0x00, 0x00, 0x00, 0x04, 'a', 0x00, 'b', 'c', 0x00, 0x00, 0x00, 0x01, 'z'});
    std::unique_ptr<String> a(r.stream.readString(100));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->equals(String("a")));
    EXPECT_TRUE(r.stream.readStringReference(100).equals(String("z")));
    EXPECT_FALSE(r.stream.hasReadError());
}

TEST(ByteStreamString, WithIdAndSmallMaximum)
{
    const String id("name");
    Reader r({0x00, 0x00, 0x00, 0x02, 'o', 'k', 0x00, 0x00, 0x00, 0x03, 'b', 'a', 'd', 0x00, 0x00, 0x00, 0x00});
    std::unique_ptr<String> ok(r.stream.readStringWithId(id, 2));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->equals(String("ok")));
    // Over the maximum: null, the offset just after the prefix.
    EXPECT_EQ(r.stream.readStringWithId(id, 2), nullptr);
    EXPECT_EQ(r.stream.getOffset(), 10);
    EXPECT_TRUE(r.stream.hasReadError());
    // The refused text was not skipped, so the test steps over its 3 bytes by hand: 10 + 3 = 13.
    r.stream.setOffset(13, 0);
    std::unique_ptr<String> empty(r.stream.readStringWithId(id, 2));
    // The error flag is still set from before, yet the read works: the flag only reports and does
    // not block later reads. A length of 0 gives an empty string, not null.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getByteLength(), 0);
}

TEST(ByteStreamBuffer, GrowthAndLength)
{
    ByteStream s(0);
    EXPECT_EQ(s.getCapacity(), 0);
    s.ensureCapacity(4);
    // The buffer grows by the requested room plus 100 spare bytes, 4 + 100 = 104, and only when
    // the request does not fit. The second call asks for exactly what is there and changes
    // nothing.
    EXPECT_EQ(s.getCapacity(), 104);
    s.ensureCapacity(104);
    EXPECT_EQ(s.getCapacity(), 104);
    for (int32_t i = 0; i < 30; ++i) {
        s.writeInt(i);
    }
    // 26 ints fit, the 27th grows by 4 + 100.
    EXPECT_EQ(s.getCapacity(), 208);
    // Length counts the written bytes, 30 * 4 = 120, not the 208 that were allocated.
    EXPECT_EQ(s.getLength(), 120);
    EXPECT_EQ(s.getOffset(), 120);
    EXPECT_TRUE(s.isAtEnd());
    s.resetOffset();
    for (int32_t i = 0; i < 30; ++i) {
        ASSERT_EQ(s.readInt(), i);
    }
    // A VInt reserves 5 bytes even when it needs fewer.
    ByteStream v(0);
    v.writeVInt(1);
    EXPECT_EQ(v.getCapacity(), 105);
    // A string reserves its length + 4 at once.
    ByteStream t(0);
    const String text("0123456789");
    t.writeString(&text);
    EXPECT_EQ(t.getCapacity(), 114);
    s.destruct();
    v.destruct();
    t.destruct();
}

TEST(ByteStreamBuffer, ReceivedBytesLengthAndEnd)
{
    Reader r(Bytes(10, 0x11));
    EXPECT_EQ(r.stream.getCapacity(), 10);
    EXPECT_FALSE(r.stream.isAtEnd());
    r.stream.readInt();
    // For received bytes the length is the size of the array and does not move while reading; only
    // the offset does.
    EXPECT_EQ(r.stream.getLength(), 10);
    EXPECT_EQ(r.stream.getOffset(), 4);
    EXPECT_EQ(r.stream.getDataPointer(), r.stream.getByteArray() + 4);
    EXPECT_EQ(r.stream.getBytesLeft(), 6);
    r.stream.setOffset(10, 0);
    EXPECT_TRUE(r.stream.isAtEnd());
}

TEST(ByteStreamBuffer, OwnershipMovesInAndOut)
{
    ByteStream s(0);
    s.writeInt(42);
    s.writeVInt(-3);
    const int32_t length = s.getLength();
    // From here on the caller owns the array and the stream forgets it. Passing it to setByteArray
    // hands it to the second stream, whose destruct frees it.
    uint8_t* bytes = s.releaseByteArray();
    EXPECT_EQ(s.getByteArray(), nullptr);

    ByteStream in(0);
    in.setByteArray(bytes, length);
    EXPECT_EQ(in.getByteArray(), bytes);
    EXPECT_EQ(in.getLength(), 5);
    EXPECT_EQ(in.readInt(), 42);
    EXPECT_EQ(in.readVInt(), -3);
    EXPECT_TRUE(in.isAtEnd());
    // The same array again is kept, not freed.
    in.setByteArray(bytes, length);
    // Setting the array also rewinds the offset, so the first int is read once more.
    EXPECT_EQ(in.readInt(), 42);

    // A stream whose buffer was released can be written again from nothing.
    s.resetOffset();
    s.writeInt(7);
    s.resetOffset();
    EXPECT_EQ(s.readInt(), 7);

    in.destruct();
    EXPECT_EQ(in.getByteArray(), nullptr);
    EXPECT_EQ(in.getLength(), 0);
    EXPECT_EQ(in.getCapacity(), 0);
    s.destruct();
}

// A written stream rewound for reading still knows its length and where it
// ends; a decoder that stops at the end for optional fields reads them all.
TEST(ByteStreamBuffer, RewoundStreamKeepsWhatWasWritten)
{
    ByteStream s(0);
    s.writeInt(1);
    s.writeVInt(300);
    s.writeBoolean(true);
    const int32_t written = s.getLength();
    // 4 bytes for the int, 2 for 300, which is between 64 and 8191, and 1 for the boolean.
    ASSERT_EQ(written, 7);
    s.resetOffset();
    EXPECT_EQ(s.getLength(), written);
    EXPECT_EQ(s.getBytesLeft(), written);
    EXPECT_FALSE(s.isAtEnd());
    EXPECT_EQ(s.readInt(), 1);
    EXPECT_EQ(s.readVInt(), 300);
    EXPECT_TRUE(s.readBoolean());
    EXPECT_TRUE(s.isAtEnd());
    EXPECT_EQ(s.getLength(), written);

    // A released buffer takes its length along; what is written next stands alone.
    delete[] s.releaseByteArray();
    s.resetOffset();
    // Without the reset of the length, a reader would expect 7 bytes in a buffer that is gone.
    EXPECT_EQ(s.getLength(), 0);
    EXPECT_TRUE(s.isAtEnd());
    s.writeInt(7);
    s.resetOffset();
    EXPECT_EQ(s.getBytesLeft(), 4);
    EXPECT_EQ(s.readInt(), 7);
    EXPECT_TRUE(s.isAtEnd());
    EXPECT_FALSE(s.hasReadError());
    s.destruct();
}

TEST(ByteStreamBuffer, DestructorFreesAForgottenBuffer)
{
    // Run under LeakSanitizer: a stream dropped without destruct() must not leak.
    auto* s = new ByteStream(64);
    s->writeString(nullptr);
    delete s;
}

TEST(ByteStreamBuffer, OffsetMovedPastTheBufferStillWritesSafely)
{
    ByteStream s(4);
    // The offset may point beyond the 4 allocated bytes. The next write has to grow the buffer to
    // at least 50 + 4 = 54 and clear the gap, or the reader would see uninitialised memory.
    s.setOffset(50, 0);
    s.writeInt(0x01020304);
    EXPECT_GE(s.getCapacity(), 54);
    s.resetOffset();
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(s.readByte(), 0) << i; // the gap reads as zeros
    }
    EXPECT_EQ(s.readInt(), 0x01020304);

    // A bit index with no byte before the offset starts a fresh byte.
    ByteStream b(0);
    b.setOffset(0, 5);
    b.writeBoolean(true);
    EXPECT_EQ(written(b), Bytes{0x01});
    s.destruct();
    b.destruct();
}

namespace {

// Turns text into capitals and counts how often it is released. The private destructor keeps it
// off the stack, so the only way to end it is release, which deletes the object.
class UpperFilter final : public ByteStream::StringFilter {
public:
    explicit UpperFilter(int* releases) : m_releases(releases) {}
    String map(const String& text) override { return text.toUpperCase(); }
    void release() override
    {
        // Must come before the delete, because the pointer is a member of the object that goes
        // away.
        ++*m_releases;
        delete this;
    }

private:
    ~UpperFilter() = default;
    int* m_releases;
};

} // namespace

TEST(ByteStreamFilter, FilteredWritesUseTheMappedText)
{
    int releases = 0;
    const String text("abc");
    ByteStream plain(0);
    plain.writeFilteredString(&text);
    plain.writeFilteredString(nullptr);
    plain.writeFilteredStringReference(text);
    EXPECT_EQ(written(plain), (Bytes{0, 0, 0, 3, 'a', 'b', 'c', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 3, 'a', 'b', 'c'}));

    ByteStream filtered(0);
    // The stream takes over the filter and releases it in destruct, exactly once.
    filtered.setStringFilter(new UpperFilter(&releases));
    filtered.writeFilteredString(&text);
    // A null string is written as -1 with or without a filter.
    filtered.writeFilteredString(nullptr);
    filtered.writeFilteredStringReference(text);
    EXPECT_EQ(written(filtered),
              (Bytes{0, 0, 0, 3, 'A', 'B', 'C', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 3, 'A', 'B', 'C'}));
    // Same lengths, so the same checksum.
    EXPECT_EQ(filtered.getCheckSum(), plain.getCheckSum());
    filtered.destruct();
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(filtered.getStringFilter(), nullptr);
    plain.destruct();
}

// ---- hostile input ----------------------------------------------------------

namespace {

// One damaged input together with the read to try on it. The offset afterwards is part of the
// contract, since it decides what a later read would see.
struct Hostile {
    const char* name;
    Bytes input;
    // Runs the read and returns what it produced, in a comparable form.
    int64_t (*read)(ByteStream&);
    int64_t expected;
    bool error;
    int32_t offsetAfter;
};

// Null becomes -1 and any string its byte length, so an empty string (0) is told apart from a
// failed read. It also frees the string, which the read handed to the caller.
int64_t stringResult(String* s)
{
    const int64_t r = s == nullptr ? -1 : s->getByteLength();
    delete s;
    return r;
}

int64_t bytesResult(uint8_t* b)
{
    // A zero-length blob is still an array and counts as 1. This is why "bytes prefix cut" expects
    // 1 along with an error: the broken length reads as 0, and readBytes(0) succeeds.
    const int64_t r = b == nullptr ? -1 : 1;
    delete[] b;
    return r;
}

} // namespace

TEST(ByteStreamHostile, EveryReadStaysInsideAndReportsFailure)
{
    // Two kinds of failure leave the offset in different places. When data runs out, the read uses
    // up what is left: a length of 5 with one byte behind it ends at 5. When the length itself is
    // refused, as negative or over the maximum, the offset stays right after the prefix, at 4. A
    // length of -1 is a proper null for strings and blobs but an error for references.
    const Hostile cases[] = {
        {"int on 3 bytes", {1, 2, 3}, [](ByteStream& s) -> int64_t { return s.readInt(); }, 0, true, 3},
        {"int on nothing", {}, [](ByteStream& s) -> int64_t { return s.readInt(); }, 0, true, 0},
        {"long on 7 bytes", Bytes(7, 0xFF), [](ByteStream& s) -> int64_t { return s.readLong(); }, 0, true, 7},
        {"byte on nothing", {}, [](ByteStream& s) -> int64_t { return s.readByte(); }, 0, true, 0},
        {"short on 1 byte", {0x12}, [](ByteStream& s) -> int64_t { return s.readUnsignedShort(); }, 0, true, 1},
        {"int24 on 2 bytes", {1, 2}, [](ByteStream& s) -> int64_t { return s.readInt24(); }, 0, true, 2},
        {"boolean on nothing", {}, [](ByteStream& s) -> int64_t { return s.readBoolean(); }, 0, true, 0},
        {"vint cut after continuation", {0x80}, [](ByteStream& s) -> int64_t { return s.readVInt(); }, 0, true, 1},
        {"vint cut at 4 bytes", {0xFF, 0xFF, 0xFF, 0xFF},
         [](ByteStream& s) -> int64_t { return s.readVInt(); }, 0, true, 4},
        {"logic long on 4 bytes", {0, 0, 0, 1},
         [](ByteStream& s) -> int64_t {
             // The two halves are read separately. The upper one succeeds with 1 and the missing
             // lower one counts as 0, which gives 0x100000000.
             std::unique_ptr<LogicLong> id(s.readLogicLong());
             return id->toInt64();
         },
         0x100000000LL, true, 4},
        {"string prefix cut", {0, 0}, [](ByteStream& s) { return stringResult(s.readString(900000)); }, -1, true, 2},
        {"string longer than data", {0, 0, 0, 5, 'a'},
         [](ByteStream& s) { return stringResult(s.readString(900000)); }, -1, true, 5},
        {"string huge length", {0x7F, 0xFF, 0xFF, 0xFF, 'a'},
         [](ByteStream& s) { return stringResult(s.readString(INT_MAX)); }, -1, true, 5},
        {"string over max", {0, 0, 0, 3, 'a', 'b', 'c'},
         [](ByteStream& s) { return stringResult(s.readString(2)); }, -1, true, 4},
        {"string null", {0xFF, 0xFF, 0xFF, 0xFF},
         [](ByteStream& s) { return stringResult(s.readString(900000)); }, -1, false, 4},
        {"string length -2", {0xFF, 0xFF, 0xFF, 0xFE, 'a'},
         [](ByteStream& s) { return stringResult(s.readString(900000)); }, -1, true, 4},
        {"string INT_MIN length", {0x80, 0, 0, 0},
         [](ByteStream& s) { return stringResult(s.readString(900000)); }, -1, true, 4},
        {"reference -1", {0xFF, 0xFF, 0xFF, 0xFF},
         [](ByteStream& s) -> int64_t { return s.readStringReference(900000).getByteLength(); }, 0, true, 4},
        {"reference over max", {0, 0, 0, 2, 'a', 'b'},
         [](ByteStream& s) -> int64_t { return s.readStringReference(1).getByteLength(); }, 0, true, 4},
        {"reference longer than data", {0, 0, 1, 0, 'a', 'b'},
         [](ByteStream& s) -> int64_t { return s.readStringReference(900000).getByteLength(); }, 0, true, 6},
        {"bytes huge length", {0x7F, 0xFF, 0xFF, 0xFF, 1, 2},
         [](ByteStream& s) { return bytesResult(s.readBytes(s.readBytesLength(), INT_MAX)); }, -1, true, 6},
        {"bytes over max", {0, 0, 0, 3, 1, 2, 3},
         [](ByteStream& s) { return bytesResult(s.readBytes(s.readBytesLength(), 2)); }, -1, true, 4},
        {"bytes length -7", {0xFF, 0xFF, 0xFF, 0xF9},
         [](ByteStream& s) { return bytesResult(s.readBytes(s.readBytesLength(), 100)); }, -1, true, 4},
        {"bytes null", {0xFF, 0xFF, 0xFF, 0xFF},
         [](ByteStream& s) { return bytesResult(s.readBytes(s.readBytesLength(), 100)); }, -1, false, 4},
        {"bytes prefix cut", {0, 0, 0},
         [](ByteStream& s) { return bytesResult(s.readBytes(s.readBytesLength(), 100)); }, 1, true, 3},
        {"offset moved past the data", {1, 2, 3, 4},
         [](ByteStream& s) -> int64_t {
             // The offset is not pulled back to the end of the data, so it is still 100 after the
             // failed read.
             s.setOffset(100, 0);
             return s.readInt();
         },
         0, true, 100},
        {"negative offset is clamped", {0, 0, 0, 9},
         [](ByteStream& s) -> int64_t {
             // A negative offset becomes 0, and the read then succeeds as usual.
             s.setOffset(-8, 0);
             return s.readInt();
         },
         9, false, 4},
        {"bit index with no byte behind", {0xFF},
         [](ByteStream& s) -> int64_t {
             s.setOffset(0, 3);
             return s.readBoolean();
         },
         0, true, 1},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        Reader r(c.input);
        EXPECT_EQ(c.read(r.stream), c.expected);
        EXPECT_EQ(r.stream.hasReadError(), c.error);
        EXPECT_EQ(r.stream.getOffset(), c.offsetAfter);
        // Never negative, even when the offset is beyond the data: 4 - 100 counts as 0.
        EXPECT_EQ(r.stream.getBytesLeft(), static_cast<int32_t>(c.input.size()) - c.offsetAfter > 0
                                               ? static_cast<int32_t>(c.input.size()) - c.offsetAfter
                                               : 0);
    }
}

TEST(ByteStreamHostile, ErrorIsStickyAndLaterReadsGiveZeros)
{
    Reader r({0, 0, 0, 1, 0x80});
    EXPECT_EQ(r.stream.readInt(), 1);
    // The cut-off VInt uses up the last byte. The reads that follow have nothing left, so they
    // return zero, false or null, and the offset stays at 5.
    EXPECT_EQ(r.stream.readVInt(), 0);
    EXPECT_TRUE(r.stream.hasReadError());
    EXPECT_EQ(r.stream.readInt(), 0);
    EXPECT_FALSE(r.stream.readBoolean());
    EXPECT_EQ(r.stream.readString(10), nullptr);
    EXPECT_TRUE(r.stream.readStringReference(10).isEmpty());
    EXPECT_TRUE(r.stream.hasReadError());
    EXPECT_EQ(r.stream.getOffset(), 5);

    // Clearing the flag and rewinding are separate steps; rewinding alone is not shown to reset
    // the error.
    r.stream.clearReadError();
    r.stream.resetOffset();
    EXPECT_EQ(r.stream.readInt(), 1);
    EXPECT_FALSE(r.stream.hasReadError());

    // Handing the stream new bytes starts clean.
    auto* fresh = new uint8_t[1]{0x05};
    // Sets the error on purpose: after the first int only one byte is left, which is too short for
    // a second.
    r.stream.readInt();
    EXPECT_TRUE(r.stream.hasReadError());
    r.stream.setByteArray(fresh, 1);
    EXPECT_FALSE(r.stream.hasReadError());
    EXPECT_EQ(r.stream.readVInt(), 5);
}

TEST(ByteStreamHostile, EmptyAndBufferlessStreams)
{
    ByteStream none(0);
    EXPECT_EQ(none.getDataPointer(), nullptr);
    EXPECT_EQ(none.readVInt(), 0);
    EXPECT_TRUE(none.hasReadError());

    // A null array has no data whatever length is claimed for it, so 12 is treated as 0.
    ByteStream fromNull(nullptr, 12);
    EXPECT_EQ(fromNull.getLength(), 0);
    EXPECT_EQ(fromNull.readInt(), 0);
    EXPECT_TRUE(fromNull.hasReadError());

    // Unwritten capacity is not readable data.
    ByteStream roomy(64);
    EXPECT_EQ(roomy.readInt(), 0);
    EXPECT_TRUE(roomy.hasReadError());

    // A negative capacity counts as 0, and the stream grows normally on the first write.
    ByteStream negative(-5);
    EXPECT_EQ(negative.getCapacity(), 0);
    negative.writeInt(3);
    negative.resetOffset();
    EXPECT_EQ(negative.readInt(), 3);

    auto* owned = new uint8_t[4]{1, 2, 3, 4};
    ByteStream bad(0);
    // With a negative length the stream reads as empty but still takes the array. The test never
    // deletes it and leaves that to destruct.
    bad.setByteArray(owned, -4);
    EXPECT_EQ(bad.getLength(), 0);
    EXPECT_EQ(bad.readByte(), 0);
    EXPECT_TRUE(bad.hasReadError());

    none.destruct();
    fromNull.destruct();
    roomy.destruct();
    negative.destruct();
    bad.destruct();
}
