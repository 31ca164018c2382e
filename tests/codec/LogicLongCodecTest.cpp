/*
 * Checks the byte layouts of ids and integer lists and that decoding restores the values. The
 * usual path writes to a ByteStream, compares the bytes, calls resetOffset to return to the start,
 * and decodes; ChecksumEncoder runs check the fold of the same encoders. List tests also feed
 * counts that are negative, too large or larger than the data, where decoding must stay bounded
 * and leave the read position right.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "foundation/util/LogicIntArray.h"
#include "foundation/util/LogicLong.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "codec/ChecksumEncoder.h"
#include "codec/LogicList.h"
#include "support/CodecRoundTrip.h"

namespace {

using codectest::Bytes;
using codectest::Reader;
using codectest::written;
} // namespace

// The high int goes first, most significant byte in front: 1 becomes 00 00 00 01 and -1 becomes
// four FF bytes.
TEST(LogicLongCodec, FixedIntFormTakesEightBytes)
{
    const LogicLong id(1, -1);
    ByteStream s(0);
    LogicLongCodec::encodeAsInts(&s, id);
    EXPECT_EQ(written(s), (Bytes{0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}));
    s.resetOffset();
    LogicLong back;
    LogicLongCodec::decodeAsInts(&s, back);
    EXPECT_TRUE(back.equals(&id));

    // Given null, the reader allocates the id and the caller must delete it; a failed read still
    // yields a zero id.
    LogicLong* filled = s.readLogicLongInto(nullptr); // past the end
    EXPECT_EQ(filled->toInt64(), 0);
    EXPECT_TRUE(s.hasReadError());
    delete filled;
    s.destruct();

    ChecksumEncoder e;
    LogicLongCodec::encodeAsInts(&e, id);
    EXPECT_EQ(e.getCheckSum(), 28); // 10, then 20 + (-1 + 9)
}

// A vint's first byte holds a continue bit, a sign bit and six value bits; later bytes hold up to
// seven. So 64 is 0x80 (low six bits 0, more follows), then 0x01.
TEST(LogicLongCodec, TwoVIntFormTakesTwoToTenBytes)
{
    struct Case {
        LogicLong id;
        Bytes bytes;
    };
    const Case cases[] = {
        {LogicLong(0, 0), {0x00, 0x00}},
        {LogicLong(-1, -1), {0x7F, 0x7F}},
        {LogicLong(64, -64), {0x80, 0x01, 0xC0, 0x7F}},
        {LogicLong(INT_MIN, INT_MAX), {0xC0, 0x80, 0x80, 0x80, 0x00, 0xBF, 0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const Case& c : cases) {
        ByteStream s(0);
        LogicLongCodec::encode(&s, &c.id);
        EXPECT_EQ(written(s), c.bytes);
        s.resetOffset();
        // Starts as (5, 5) so that the (0, 0) case fails if decode leaves its target untouched.
        LogicLong back(5, 5);
        LogicLongCodec::decode(&s, &back);
        EXPECT_TRUE(back.equals(&c.id));
        EXPECT_FALSE(s.hasReadError());
        s.destruct();
    }

    ChecksumEncoder e;
    const LogicLong zero;
    LogicLongCodec::encode(&e, &zero);
    EXPECT_EQ(e.getCheckSum(), 99); // 33, then 66 + 33
}

// A missing id is written as (0, 0), and a missing target still consumes two vints. If either side
// alone skipped them, the 77 that follows would be misread.
TEST(LogicLongCodec, MissingIdsKeepTheStreamInStep)
{
    ByteStream s(0);
    LogicLongCodec::encode(&s, nullptr);
    s.writeVInt(77);
    EXPECT_EQ(written(s), (Bytes{0x00, 0x00, 0x8D, 0x01}));
    s.resetOffset();
    LogicLongCodec::decode(&s, nullptr);
    EXPECT_EQ(s.readVInt(), 77);
    s.destruct();

    // Null encoders and streams are ignored.
    LogicLong id(3, 4);
    LogicLongCodec::encodeAsInts(nullptr, id);
    LogicLongCodec::decodeAsInts(nullptr, id);
    LogicLongCodec::encode(nullptr, &id);
    LogicLongCodec::decode(nullptr, &id);
    EXPECT_EQ(id.toInt64(), (int64_t{3} << 32) | 4);
}

// Capacity becomes 5 on the first add and 10 when the sixth element no longer fits.
TEST(LogicListCodec, GrowsLikeTheOtherLogicLists)
{
    LogicList<int32_t> list;
    EXPECT_EQ(list.getCapacity(), 0);
    list.add(1);
    EXPECT_EQ(list.getCapacity(), 5);
    for (int32_t i = 2; i <= 6; ++i) {
        list.add(i);
    }
    EXPECT_EQ(list.getCapacity(), 10);
    EXPECT_EQ(list.size(), 6);
    LogicList<int32_t> copy(list);
    copy.set(0, 9);
    EXPECT_EQ(list.get(0), 1);
    EXPECT_EQ(copy[0], 9);
    EXPECT_EQ(copy.size(), 6);
}

// The count comes first as a vint: 0x06, then 1, -1 and 64 as 01, 7F and 80 01.
TEST(LogicListCodec, WireFormAndRoundTrip)
{
    LogicList<int32_t> list;
    for (int32_t v : {1, -1, 64, INT_MIN, INT_MAX, 0}) {
        list.add(v);
    }
    ByteStream s(0);
    LogicList<int32_t>::encode(&s, &list);
    const Bytes image = written(s);
    ASSERT_GE(image.size(), 5u);
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 5), (Bytes{0x06, 0x01, 0x7F, 0x80, 0x01}));

    s.resetOffset();
    LogicList<int32_t> back;
    back.add(42); // decode appends
    LogicList<int32_t>::decode(&s, &back);
    ASSERT_EQ(back.size(), 7);
    EXPECT_EQ(back[0], 42);
    for (int32_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(back[i + 1], list[i]);
    }
    EXPECT_FALSE(s.hasReadError());
    s.destruct();

    ByteStream empty(0);
    // The cast names the list type, as encode also takes a LogicIntArray. A null list is written
    // as count 0.
    LogicList<int32_t>::encode(&empty, static_cast<const LogicList<int32_t>*>(nullptr));
    EXPECT_EQ(written(empty), Bytes{0x00});
    empty.destruct();

    ChecksumEncoder e;
    LogicList<int32_t> one;
    one.add(1);
    LogicList<int32_t>::encode(&e, &one);
    EXPECT_EQ(e.getCheckSum(), 102); // 34, then 68 + 34
}

TEST(LogicListCodec, CountIsClampedTo100000)
{
    ByteStream s(200010);
    s.writeVInt(200000);
    // Masking with 31 keeps elements to one byte each, and the count takes three, so the offset
    // after the clamp is exactly 3 + 100000. Surplus elements stay unread without an error.
    for (int i = 0; i < 200000; ++i) {
        s.writeVInt(i & 31);
    }
    s.resetOffset();
    LogicList<int32_t> list;
    LogicList<int32_t>::decode(&s, &list);
    EXPECT_EQ(list.size(), 100000);
    EXPECT_EQ(s.getOffset(), 3 + 100000);
    EXPECT_EQ(list[99999], 99999 & 31);
    EXPECT_FALSE(s.hasReadError());
    s.destruct();

    // 0x7F is -1: a negative count means no elements, and the 0x05 behind it stays unread.
    Reader negative({0x7F, 0x05});
    LogicList<int32_t> none;
    LogicList<int32_t>::decode(&negative.stream, &none);
    EXPECT_EQ(none.size(), 0);
    EXPECT_EQ(negative.stream.getOffset(), 1);
}

TEST(LogicListCodec, ShortInputReservesOnlyWhatItHolds)
{
    // Announces 100000 elements but carries two.
    Reader r({0xA0, 0x9A, 0x0C, 0x01, 0x02});
    // Confirms the count bytes: 32 + (26 << 6) + (12 << 13) = 100000, which the clamp still lets
    // through.
    ASSERT_EQ(r.stream.readVInt(), 100000);
    r.stream.resetOffset();
    LogicList<int32_t> list;
    LogicList<int32_t>::decode(&r.stream, &list);
    EXPECT_EQ(list.size(), 2);
    // An element takes at least one byte, so the two bytes left cap the reserve at 2.
    EXPECT_LE(list.getCapacity(), 2);
    EXPECT_TRUE(r.stream.hasReadError());
    EXPECT_EQ(r.stream.getOffset(), 5);

    // A failure recorded before the list stays recorded; the list is still read.
    Reader late({0x02, 0x07, 0x08});
    late.stream.setReadError();
    LogicList<int32_t> after;
    LogicList<int32_t>::decode(&late.stream, &after);
    // The earlier flag must not end the loop, so decode can't take hasReadError() alone as a sign
    // that this list ran short.
    EXPECT_EQ(after.size(), 2);
    EXPECT_TRUE(late.stream.hasReadError());

    // Without a list the elements are consumed all the same.
    Reader skip({0x02, 0x07, 0x08, 0x09});
    LogicList<int32_t>::decode(&skip.stream, static_cast<LogicList<int32_t>*>(nullptr));
    EXPECT_EQ(skip.stream.readVInt(), 9);
}

// Both containers must give the same bytes and checksum, so either can read what the other wrote.
TEST(LogicListCodec, LogicIntArrayTravelsTheSameWay)
{
    LogicList<int32_t> list;
    LogicIntArray array;
    for (int32_t v : {5, -300, 70000}) {
        list.add(v);
        array.add(v);
    }
    ByteStream a(0);
    ByteStream b(0);
    LogicList<int32_t>::encode(&a, &list);
    LogicList<int32_t>::encode(&b, &array);
    EXPECT_EQ(written(a), written(b));
    EXPECT_EQ(a.getCheckSum(), b.getCheckSum());

    b.resetOffset();
    LogicIntArray back;
    LogicList<int32_t>::decode(&b, &back);
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back.get(1), -300);
    EXPECT_EQ(back.get(2), 70000);

    // The same clamp and the same bounded reserve.
    Reader hostile({0xA0, 0x9A, 0x0C, 0x01});
    LogicIntArray cut;
    LogicList<int32_t>::decode(&hostile.stream, &cut);
    EXPECT_EQ(cut.size(), 1);
    EXPECT_LE(cut.getCapacity(), 1);
    EXPECT_TRUE(hostile.stream.hasReadError());
    a.destruct();
    b.destruct();
}
