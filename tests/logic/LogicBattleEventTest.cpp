/*
 * Tests the limits and the byte form of LogicBattleEvent, which holds a type, an id and three
 * short lists of integers. Decoding keeps at most 2 ticks, 4 coords and 6 params, yet it must read
 * past the values it drops so that the next field in the stream starts in the right place. A count
 * that the remaining bytes cannot hold is reported as a read error on the stream. A round trip
 * then checks that encode and decode agree.
 */
#include "logic/LogicBattleEvent.h"

#include "codec/ByteStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Copies the list into a vector, so that a failed comparison prints the values.
std::vector<int32_t> listOf(LogicList<int32_t>& list)
{
    std::vector<int32_t> values;
    for (int32_t i = 0; i < list.size(); ++i) {
        values.push_back(list.get(i));
    }
    return values;
}

// type, id, then three lists of the given counts (values 1, 2, ...); written,
// when set, is how many params values really follow their count.
std::vector<uint8_t> eventBytes(int32_t ticks, int32_t coords, int32_t params, int32_t written = -1)
{
    ByteStream stream(64);
    stream.writeByte(3);
    stream.writeVInt(0);
    stream.writeVInt(9);
    for (int32_t count : {ticks, coords, params}) {
        stream.writeVInt(count);
        // The params list is recognised by its count, so a caller that sets written must give
        // params a count unlike the other two. A negative count is written as it is, with no
        // values after it.
        const int32_t n = written >= 0 && count == params ? written : count;
        for (int32_t i = 0; i < n; ++i) {
            stream.writeVInt(i + 1);
        }
    }
    stream.writeByte(0x55); // a trailing byte the decoder must not take
    return std::vector<uint8_t>(stream.getByteArray(), stream.getByteArray() + stream.getOffset());
}

TEST(LogicBattleEvent, SetParamGrowsWithZerosUpToSix)
{
    LogicBattleEvent event;
    event.setParam(3, 7);
    // Setting index 3 of an empty list fills 0 to 2 with zeros. Indexes 6 and -1 are then ignored.
    EXPECT_EQ(listOf(event.getParams()), (std::vector<int32_t>{0, 0, 0, 7}));
    event.setParam(6, 1);
    event.setParam(-1, 1);
    EXPECT_EQ(listOf(event.getParams()), (std::vector<int32_t>{0, 0, 0, 7}));
}

TEST(LogicBattleEvent, DecodeKeepsTheFirstValuesOfEachList)
{
    struct Case {
        int32_t ticks, coords, params;
        size_t keptTicks, keptCoords, keptParams;
    };
    // The first three columns are the counts written, the last three the sizes expected after
    // decoding: 50 ticks shrink to 2, and a count of -5 gives an empty list.
    const Case cases[] = {
        {1, 2, 3, 1, 2, 3},
        {2, 4, 6, 2, 4, 6},
        {50, 50, 50, 2, 4, 6},
        {-5, 0, 7, 0, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ticks << "/" << c.coords << "/" << c.params);
        const std::vector<uint8_t> bytes = eventBytes(c.ticks, c.coords, c.params);
        ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
        LogicBattleEvent event;
        event.decode(&stream);
        ASSERT_FALSE(stream.hasReadError());
        EXPECT_EQ(event.getType(), 3);
        EXPECT_EQ(event.getId()->lowerInt, 9);
        EXPECT_EQ(event.getTicks().size(), static_cast<int32_t>(c.keptTicks));
        EXPECT_EQ(event.getCoords().size(), static_cast<int32_t>(c.keptCoords));
        EXPECT_EQ(event.getParams().size(), static_cast<int32_t>(c.keptParams));
        if (c.keptParams > 0) {
            EXPECT_EQ(event.getParam(0), 1);
        }
        // Every value was read, dropped or kept: the trailing byte is next.
        EXPECT_EQ(stream.readByte(), 0x55);
    }
}

TEST(LogicBattleEvent, ACountBeyondTheBytesRefusesTheEvent)
{
    for (int32_t count : {200000, 100000, 40}) {
        // Only three params values and the trailing byte follow the count, so even 40 cannot be
        // met.
        const std::vector<uint8_t> bytes = eventBytes(1, 1, count, 3);
        ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
        LogicBattleEvent event;
        event.decode(&stream);
        EXPECT_TRUE(stream.hasReadError()) << count;
        EXPECT_LE(event.getParams().size(), LogicBattleEvent::MAX_PARAMS);
    }
}

TEST(LogicBattleEvent, EncodeDecodeRoundTrip)
{
    LogicBattleEvent event(LogicLong(2, 5));
    event.setType(-2);
    event.getTicks().add(30);
    event.getCoords().add(-4);
    for (int32_t i = 0; i < 6; ++i) {
        // Gives -250 to 250 in steps of 100, so both signs pass through the encoding.
        event.setParam(i, 100 * i - 250);
    }
    ByteStream out(64);
    event.encode(&out);
    ByteStream in(out.getByteArray(), out.getOffset());
    LogicBattleEvent decoded;
    decoded.decode(&in);
    ASSERT_FALSE(in.hasReadError());
    EXPECT_EQ(decoded.getType(), -2);
    EXPECT_EQ(decoded.getId()->higherInt, 2);
    EXPECT_EQ(listOf(decoded.getTicks()), std::vector<int32_t>{30});
    EXPECT_EQ(listOf(decoded.getCoords()), std::vector<int32_t>{-4});
    EXPECT_EQ(listOf(decoded.getParams()), listOf(event.getParams()));
    // Nothing may be left over: decode has to take exactly the bytes that encode wrote.
    EXPECT_TRUE(in.isAtEnd());
}

} // namespace
