/*
 * Pins the running checksum kept by ChecksumEncoder and checks that ByteStream, passed through the
 * same base reference, arrives at the same values. Table rows pair a writer with a hand-folded
 * result, and one loop runs them against both classes. Further tests switch the checksum off and
 * on, reset it and reuse an encoder after destruct. A seeded run pins checksum, length and byte
 * hash, so its draw order is part of the expected values.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "foundation/util/LogicLong.h"
#include "foundation/util/Fnv1a.h"
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "codec/ChecksumEncoder.h"

namespace {

// The writer is a plain function pointer, so row lambdas can't capture and must build their inputs
// inside.
struct ChecksumCase {
    const char* name;
    void (*write)(ChecksumEncoder&);
    int32_t expected;
};

String bytesText(const char* bytes)
{
    return String(bytes);
}

// Each expected value is folded by hand: c = rotl32(c, 1) + contribution.
const ChecksumCase kCases[] = {
    {"the documented mixed run",
     [](ChecksumEncoder& e) {
         // A write adds a constant for its kind: 5 + 9 = 14, then 28 + 7 = 35, then 70 + (-1 + 33)
         // = 102.
         e.writeInt(5);        // 14
         e.writeBoolean(false); // 35
         e.writeVInt(-1);      // 102
         e.writeString(nullptr); // 231
         // The high word goes first: 462 + (1 + 67) = 530, then 1060 + (2 + 91) = 1153.
         e.writeLong((int64_t{1} << 32) | 2); // 530, 1153
     },
     1153},
    {"true", [](ChecksumEncoder& e) { e.writeBoolean(true); }, 13},
    {"false", [](ChecksumEncoder& e) { e.writeBoolean(false); }, 7},
    {"three trues", [](ChecksumEncoder& e) { for (int i = 0; i < 3; ++i) e.writeBoolean(true); }, 91},
    {"int wraps below zero", [](ChecksumEncoder& e) { e.writeInt(-10); }, -1},
    {"int8 counts the low byte", [](ChecksumEncoder& e) { e.writeInt8(300); }, 55},
    {"byte of -1", [](ChecksumEncoder& e) { e.writeByte(-1); }, 266},
    {"int16 of -1", [](ChecksumEncoder& e) { e.writeInt16(-1); }, 65554},
    {"short counts the low 16 bits", [](ChecksumEncoder& e) { e.writeShort(0x12345); }, 9048},
    {"int24 of -1", [](ChecksumEncoder& e) { e.writeInt24(-1); }, 16777236},
    {"vint of -1", [](ChecksumEncoder& e) { e.writeVInt(-1); }, 32},
    {"vint wraps past INT_MAX", [](ChecksumEncoder& e) { e.writeVInt(INT_MAX); }, -2147483616},
    {"null bytes", [](ChecksumEncoder& e) { e.writeBytes(nullptr, 4); }, 37},
    {"three bytes", [](ChecksumEncoder& e) { const uint8_t b[] = {1, 2, 3}; e.writeBytes(b, 3); }, 41},
    {"null string", [](ChecksumEncoder& e) { e.writeString(nullptr); }, 27},
    {"empty string", [](ChecksumEncoder& e) { const String s; e.writeString(&s); }, 28},
    {"utf-16 length, not bytes", [](ChecksumEncoder& e) { const String s("h\xC3\xA9llo"); e.writeString(&s); }, 33},
    {"astral code point counts 2",
     [](ChecksumEncoder& e) { const String s = bytesText("\xF0\x9F\x98\x80"); e.writeString(&s); }, 30},
    {"rejected pair counts 1",
     [](ChecksumEncoder& e) { const String s = bytesText("\xC3\x41"); e.writeString(&s); }, 29},
    {"cut-off sequence counts 1",
     [](ChecksumEncoder& e) { const String s = bytesText("\xE2\x82"); e.writeString(&s); }, 29},
    {"surrogate form",
     [](ChecksumEncoder& e) { const String s = bytesText("\xED\xA0\x80"); e.writeString(&s); }, 30},
    {"overlong form",
     [](ChecksumEncoder& e) { const String s = bytesText("a\xE0\x80\x80"); e.writeString(&s); }, 31},
    {"stray byte", [](ChecksumEncoder& e) { const String s = bytesText("\xFF"); e.writeString(&s); }, 29},
    {"empty reference", [](ChecksumEncoder& e) { e.writeStringReference(String()); }, 38},
    {"reference", [](ChecksumEncoder& e) { e.writeStringReference(String("abc")); }, 41},
    {"over-long string still counts its length",
     [](ChecksumEncoder& e) {
         // The length is folded in full: 900001 + 28 = 900029.
         const std::string big(900001, 'x');
         const String s(big.c_str(), 900001);
         e.writeString(&s);
     },
     900029},
    {"long of -1", [](ChecksumEncoder& e) { e.writeLong(-1); }, 222},
    {"logic long", [](ChecksumEncoder& e) { const LogicLong id(1, 2); e.writeLogicLong(&id); }, 31},
    {"null logic long", [](ChecksumEncoder& e) { e.writeLogicLong(nullptr); }, 27},
    {"rotation carries the top bit",
     [](ChecksumEncoder& e) {
         // The sum with 9 sets just the top bit. A plain left shift would lose it and end at 7
         // instead of 1 + 7 = 8.
         e.writeInt(0x7FFFFFF7); // 0x80000000
         e.writeBoolean(false);  // rotl gives 1
     },
     8},
    {"filtered writes without a filter",
     [](ChecksumEncoder& e) {
         // These fold like the unfiltered calls: 2 + 28 = 30, then 60 + 27 = 87 for null, then 174
         // + (2 + 38) = 214, since references use another constant.
         const String s("ab");
         e.writeFilteredString(&s);            // 30
         e.writeFilteredString(nullptr);       // 87
         e.writeFilteredStringReference(s);    // 214
     },
     214},
};

} // namespace

// Rows get a new encoder and stream, so no result depends on an earlier row. Non-null strings fold
// their UTF-16 length plus 28: the accented word has 6 bytes but 5 units, giving 33.
TEST(ChecksumEncoderFold, HandComputedTable)
{
    for (const ChecksumCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ChecksumEncoder encoder;
        c.write(encoder);
        EXPECT_EQ(encoder.getCheckSum(), c.expected);

        // The byte stream folds exactly the same values.
        ByteStream stream(0);
        c.write(stream);
        EXPECT_EQ(stream.getCheckSum(), c.expected);
        stream.destruct();
    }
}

TEST(ChecksumEncoderFold, RawBytesFoldLikeAnArray)
{
    ByteStream stream(0);
    const uint8_t b[] = {1, 2, 3};
    stream.writeRawBytes(b, 3);
    EXPECT_EQ(stream.getCheckSum(), 41);
    // Continues from 41, which doubles to 82. Null adds a flat 37, and the length 3 passed with it
    // plays no part.
    stream.writeRawBytes(nullptr, 3);
    EXPECT_EQ(stream.getCheckSum(), 82 + 37);
    stream.destruct();
}

TEST(ChecksumEncoderFold, Kinds)
{
    ChecksumEncoder encoder;
    EXPECT_TRUE(encoder.isChecksumOnly());
    EXPECT_FALSE(encoder.isByteStream());
    ByteStream stream(0);
    EXPECT_FALSE(stream.isChecksumOnly());
    EXPECT_TRUE(stream.isByteStream());
}

// Disabling freezes the visible value at 14, and folding later resumes from it: 28 + 7 = 35, as
// though the two writes in between never happened.
TEST(ChecksumEncoderEnable, DisabledStretchIsDiscarded)
{
    ChecksumEncoder e;
    e.writeInt(5); // 14
    e.enableCheckSum(false);
    EXPECT_EQ(e.getCheckSum(), 14);
    e.writeInt(100);
    e.writeString(nullptr);
    EXPECT_EQ(e.getCheckSum(), 14);
    e.enableCheckSum(true);
    EXPECT_EQ(e.getCheckSum(), 14);
    e.writeBoolean(false);
    EXPECT_EQ(e.getCheckSum(), 35);
}

TEST(ChecksumEncoderEnable, RepeatedSwitchesAndReset)
{
    ChecksumEncoder twiceOff;
    twiceOff.writeInt(5);
    twiceOff.enableCheckSum(false);
    twiceOff.writeInt(1);
    twiceOff.enableCheckSum(false); // already off: the saved value stays
    // Must restore the 14 from before the first disable; had writeInt(1) counted, the value would
    // be 28 + 10 = 38.
    twiceOff.enableCheckSum(true);
    EXPECT_EQ(twiceOff.getCheckSum(), 14);

    ChecksumEncoder twiceOn;
    twiceOn.writeInt(5);
    // Enabling without an earlier disable must keep the live value, not load a saved one.
    twiceOn.enableCheckSum(true);
    EXPECT_EQ(twiceOn.getCheckSum(), 14);

    ChecksumEncoder resetWhileOff;
    resetWhileOff.writeInt(5);
    resetWhileOff.enableCheckSum(false);
    // A reset while disabled does not reach the saved 14, so it survives the switch back on.
    resetWhileOff.resetCheckSum();
    EXPECT_EQ(resetWhileOff.getCheckSum(), 14);
    resetWhileOff.enableCheckSum(true);
    EXPECT_EQ(resetWhileOff.getCheckSum(), 14);

    ChecksumEncoder resetWhileOn;
    resetWhileOn.writeInt(5);
    // While enabled, a reset does clear the value: the next 5 gives 14 again, not 28 + 14 = 42.
    resetWhileOn.resetCheckSum();
    EXPECT_EQ(resetWhileOn.getCheckSum(), 0);
    resetWhileOn.writeInt(5);
    EXPECT_EQ(resetWhileOn.getCheckSum(), 14);
}

// destruct drops the saved 14 and also lifts the disabled state. Reading 0 alone wouldn't prove
// the second part, so another write follows and must fold.
TEST(ChecksumEncoderEnable, DestructStartsOverEnabled)
{
    ChecksumEncoder e;
    e.writeInt(5);
    e.enableCheckSum(false);
    e.destruct();
    EXPECT_EQ(e.getCheckSum(), 0);
    e.writeInt(5);
    EXPECT_EQ(e.getCheckSum(), 14);

    ByteStream s(0);
    s.writeInt(5);
    s.enableCheckSum(false);
    s.destruct();
    EXPECT_EQ(s.getCheckSum(), 0);
    s.writeInt(5);
    EXPECT_EQ(s.getCheckSum(), 14);
    s.destruct();
}

namespace {

// A long deterministic run over every write kind.
void writeMixed(ChecksumEncoder& e)
{
    // Xorshift generator: a zero state would stay zero, so the seed must not be 0.
    uint32_t x = 2463534242u;
    auto next = [&x]() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    const String texts[] = {String(""), String("Korvane"), String("h\xC3\xA9llo \xF0\x9F\x98\x80"),
                            String("a longer text that lives on the heap")};
    // Thirteen bytes, the largest length that % 14 can give below, so writeBytes stays within the
    // array.
    const uint8_t blob[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 250, 251, 252};
    for (int i = 0; i < 5000; ++i) {
        const uint32_t r = next();
        const auto v = static_cast<int32_t>(next());
        switch (r % 14) {
        case 0: e.writeBoolean((v & 1) != 0); break;
        case 1: e.writeInt(v); break;
        case 2: e.writeInt8(v); break;
        case 3: e.writeInt16(v); break;
        case 4: e.writeInt24(v); break;
        // r >> 27 lies in 0 to 31, so values of many sizes, and thus vints of different byte
        // lengths, are written.
        case 5: e.writeVInt(v >> (r >> 27)); break;
        // Draws a third number for the low word, which shifts the later draws along.
        case 6: e.writeLong(static_cast<int64_t>((uint64_t{static_cast<uint32_t>(v)} << 32) ^ next())); break;
        case 7: e.writeString((v & 4) != 0 ? nullptr : &texts[(r >> 8) & 3]); break;
        case 8: e.writeStringReference(texts[(r >> 8) & 3]); break;
        case 9: e.writeBytes((v & 8) != 0 ? nullptr : blob, static_cast<int32_t>((r >> 8) % 14)); break;
        case 10: e.writeByte(v); break;
        case 11: e.writeShort(v); break;
        case 12: {
            const LogicLong id(v, static_cast<int32_t>(r));
            e.writeLogicLong(&id);
            break;
        }
        default: LogicLongCodec::encode(&e, nullptr); break;
        }
    }
}

uint32_t fnv1a(const uint8_t* data, int32_t length)
{
    Fnv1a32 h;
    h.addBytes(data, static_cast<size_t>(length));
    return h.value();
}

} // namespace

// Strings and arrays fold their length, not their contents, so a changed character would leave the
// checksum alone and show up in the byte hash. Adding or reordering cases in writeMixed alters the
// pinned numbers.
TEST(ChecksumEncoderDigest, LongMixedRunIsPinned)
{
    ChecksumEncoder encoder;
    writeMixed(encoder);
    ByteStream stream(0);
    writeMixed(stream);
    EXPECT_EQ(encoder.getCheckSum(), stream.getCheckSum());
    EXPECT_EQ(static_cast<uint32_t>(stream.getCheckSum()), 3337039933u);
    EXPECT_EQ(stream.getLength(), 24386);
    EXPECT_EQ(fnv1a(stream.getByteArray(), stream.getLength()), 2008419035u);
    stream.destruct();
}
