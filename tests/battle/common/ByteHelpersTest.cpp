/*
 * Checks reading and appending raw bytes, and saving the battle's random generator to a stream and
 * back. Both readers must leave their target as it was when the input is bad: the string reader
 * keeps cursor and text, the generator keeps its state. Their integers differ in byte order, with
 * little-endian string lengths and big-endian generator indices.
 */
#include "battle/common/BattleRandomState.h"
#include "battle/common/ByteHelpers.h"
#include "foundation/battleconfig/BattleRandom.h"
#include "physics/common/b2StateStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ByteHelpers, ReadSizedStringTakesLengthThenBytesAndRefusesOverlongLengths)
{
    // Four records in a row: length 3 with abc, length 0, length -1, and length 9 with a single
    // byte behind it.
    const std::vector<uint8_t> data = {3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 9, 0, 0, 0, 'x'};
    const uint8_t* cursor = data.data();
    const uint8_t* end = data.data() + data.size();
    std::string text = "old";
    ASSERT_TRUE(kv::readSizedString(cursor, end, text));
    EXPECT_EQ(text, "abc");
    // Lengths 0 and -1 consume only their four bytes.
    for (int i = 0; i < 2; ++i) {
        const uint8_t* before = cursor;
        ASSERT_TRUE(kv::readSizedString(cursor, end, text));
        EXPECT_EQ(cursor, before + 4);
        EXPECT_EQ(text, "abc");
    }
    const uint8_t* before = cursor;
    EXPECT_FALSE(kv::readSizedString(cursor, end, text));
    EXPECT_EQ(cursor, before);
    EXPECT_EQ(text, "abc");
    // Two bytes cannot even hold the length prefix.
    const uint8_t* shortEnd = data.data() + 2;
    const uint8_t* start = data.data();
    EXPECT_FALSE(kv::readSizedString(start, shortEnd, text));
}

TEST(ByteHelpers, AppendBytesKeepsBothInOrder)
{
    std::vector<uint8_t> a = {1, 2};
    kv::appendBytes(a, {3, 4, 5});
    kv::appendBytes(a, {});
    EXPECT_EQ(a, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

TEST(BattleRandomState, RoundTripContinuesTheSequenceAndBadIndicesFail)
{
    kv::BattleRandom writer;
    writer.setSeed(1234);
    // One draw moves the state off its freshly seeded position, so the round trip covers a
    // generator already in use.
    writer.next();
    uint8_t buffer[64] = {};
    b2StateStream out(buffer, sizeof(buffer));
    kv::writeBattleRandom(out, writer);
    ASSERT_FALSE(out.HasFailed());
    ASSERT_EQ(out.GetPosition(), kv::BattleRandom::STATE_SIZE);
    // i first, big-endian.
    EXPECT_EQ(buffer[3], static_cast<uint8_t>(writer.getIndexI()));

    kv::BattleRandom reader;
    b2StateStream in(static_cast<const uint8_t*>(buffer), kv::BattleRandom::STATE_SIZE);
    kv::readBattleRandom(in, reader);
    ASSERT_FALSE(in.HasFailed());
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(reader.next(), writer.next());
    }

    // Copied after the twenty draws, so a failed read that changes even part of the state shows up
    // below.
    const kv::BattleRandom untouched = reader;
    // Byte 3 is the low byte of i, and an index of 11 is out of range.
    buffer[3] = 11;
    b2StateStream bad(static_cast<const uint8_t*>(buffer), kv::BattleRandom::STATE_SIZE);
    kv::readBattleRandom(bad, reader);
    EXPECT_TRUE(bad.HasFailed());
    EXPECT_TRUE(reader == untouched);
    b2StateStream cut(static_cast<const uint8_t*>(buffer), kv::BattleRandom::STATE_SIZE - 1);
    kv::readBattleRandom(cut, reader);
    EXPECT_TRUE(cut.HasFailed());
    EXPECT_TRUE(reader == untouched);
}

} // namespace
