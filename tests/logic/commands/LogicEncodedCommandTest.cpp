/*
 * Tests the record form of a command, which is a type, three ticks and a payload, alone and in
 * lists, and then the nested form written by LogicCommandManager. Decoding takes two permissions,
 * one for debug types and one for server types, and checks them right after reading the type. The
 * tests therefore compare the stream offset as well as the result. Round trips are judged by
 * encoding the decoded value again and comparing bytes. The list tests also cover the checksum,
 * bad counts, cut input and the release of the records.
 */
#include "support/logic/CommandTestSupport.h"

#include "logic/commands/LogicCommand.h"
#include "logic/commands/LogicCommandManager.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "logic/commands/server/LogicChangeAvatarScoreCommand.h"

#include <gtest/gtest.h>

#include <memory>

using commandtest::bytesOf;

TEST(LogicEncodedCommand, FreshAndClearedRecordsAreUnset)
{
    LogicEncodedCommand record;
    const uint8_t payload[] = {1, 2, 3};
    record.setType(500);
    record.setSortTick(4);
    record.setGivenTick(5);
    record.setExecuteTick(6);
    record.setExecutor(LogicLong(1, 2));
    record.setPayload(payload, 3);
    // Each field was given a value other than its unset one above, so a field that clear() forgets
    // is caught below.
    record.clear();
    EXPECT_EQ(record.getType(), -1);
    EXPECT_EQ(record.getSortTick(), -1);
    EXPECT_EQ(record.getGivenTick(), -1);
    EXPECT_EQ(record.getExecuteTick(), -1);
    EXPECT_EQ(record.getExecutor().higherInt, 0);
    EXPECT_EQ(record.getExecutor().lowerInt, 0);
    EXPECT_EQ(record.getPayload(), nullptr);

    // Four vints of -1 and a null payload.
    ByteStream stream(16);
    // The executor set earlier has no place in this form: the eight bytes are the type, the three
    // ticks and a four-byte payload length of -1.
    record.encode(stream);
    EXPECT_EQ(bytesOf(stream), (std::vector<uint8_t>{0x7F, 0x7F, 0x7F, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(LogicEncodedCommand, DecodeRefusesDisallowedTypesAfterTheTypeOnly)
{
    struct Case {
        int32_t type;
        bool allowDebug, allowServer, decoded;
    };
    // Types 1000 and 1234 are refused without the debug permission, 250 and 499 without the server
    // one. The neighbours 199 and 500 pass with neither, which marks both ends of the server
    // range.
    const Case cases[] = {
        {1000, false, true, false}, {1000, true, false, true}, {1234, false, true, false},
        {250, true, false, false},  {250, false, true, true},  {199, false, false, true},
        {500, false, false, true},  {1, false, false, true},   {499, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        LogicEncodedCommand record;
        const uint8_t payload[] = {9, 8};
        record.setType(c.type);
        record.setSortTick(3);
        record.setGivenTick(70);
        record.setExecuteTick(100);
        record.setPayload(payload, 2);
        ByteStream out(16);
        record.encode(out);
        // Measures how many bytes the type alone takes, so the expected offset of a refusal is not
        // tied to the width of a vint.
        ByteStream typeOnly(16);
        typeOnly.writeVInt(c.type);

        const std::vector<uint8_t> bytes = bytesOf(out);
        ByteStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
        std::unique_ptr<LogicEncodedCommand> decoded(LogicEncodedCommand::decode(in, c.allowDebug, c.allowServer));
        ASSERT_EQ(decoded != nullptr, c.decoded);
        if (!c.decoded) {
            // Ticks and payload stay unread after a refusal, so the stream is not left at the
            // start of a next record.
            EXPECT_EQ(in.getOffset(), typeOnly.getLength());
            continue;
        }
        EXPECT_EQ(in.getOffset(), static_cast<int32_t>(bytes.size()));
        EXPECT_EQ(decoded->getType(), c.type);
        EXPECT_EQ(decoded->getSortTick(), 3);
        EXPECT_EQ(decoded->getGivenTick(), 70);
        EXPECT_EQ(decoded->getExecuteTick(), 100);
        EXPECT_EQ(decoded->getPayloadLength(), 2);
        EXPECT_EQ(decoded->getPayload()[1], 8);
        EXPECT_EQ(decoded->getExecutor().lowerInt, 0);
    }
}

TEST(LogicEncodedCommand, ListRoundTripsWithoutTouchingTheChecksum)
{
    LogicEncodedCommand::List list;
    for (int32_t i = 0; i < 3; ++i) {
        // Gives the types 1000, 202 and 203, so a debug type and server types sit in one list;
        // decodeList takes no permissions.
        LogicEncodedCommand* record = commandtest::makeRecord(i == 0 ? 1000 : 201 + i, 10 + i, 20 + i);
        const uint8_t payload[] = {static_cast<uint8_t>(i), 7};
        record->setPayload(payload, i); // lengths 0, 1 and 2
        list.add(record);
    }
    ByteStream out(64);
    // The 77 before and the 88 after fence the list in: reading 88 back proves that decodeList
    // stopped at the list's last byte.
    out.writeVInt(77);
    const int32_t checksumBefore = out.getCheckSum();
    LogicEncodedCommand::encodeList(out, list);
    // The list's bytes are written but left out of the checksum, so the value is the same as
    // before the call.
    EXPECT_EQ(out.getCheckSum(), checksumBefore);
    out.writeVInt(88); // what follows the list still counts

    const std::vector<uint8_t> bytes = bytesOf(out);
    ByteStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(in.readVInt(), 77);
    LogicEncodedCommand::List decoded;
    decoded.add(commandtest::makeRecord(5, 5, 5)); // replaced
    ASSERT_TRUE(LogicEncodedCommand::decodeList(in, decoded));
    EXPECT_EQ(in.readVInt(), 88);
    ASSERT_EQ(decoded.size(), 3);
    ByteStream again(64);
    // Encoding both lists compares the written fields of all three records at once, and their
    // order.
    LogicEncodedCommand::encodeList(again, decoded);
    ByteStream firstList(64);
    LogicEncodedCommand::encodeList(firstList, list);
    EXPECT_EQ(bytesOf(again), bytesOf(firstList));
    EXPECT_EQ(decoded.get(0)->getType(), 1000);
    EXPECT_EQ(decoded.get(2)->getPayloadLength(), 2);
    // The lists hold raw pointers, so they are emptied through clearList() before they go out of
    // scope.
    LogicEncodedCommand::clearList(list);
    LogicEncodedCommand::clearList(decoded);
}

TEST(LogicEncodedCommand, ListDecoderRefusesBadCountsAndCutsAndLeavesAnEmptyList)
{
    LogicEncodedCommand::List list;
    list.add(commandtest::makeRecord(201, 1, 2));
    list.add(commandtest::makeRecord(202, 1, 2));
    ByteStream out(64);
    LogicEncodedCommand::encodeList(out, list);
    const std::vector<uint8_t> whole = bytesOf(out);
    LogicEncodedCommand::clearList(list);

    for (size_t cut = 0; cut < whole.size(); ++cut) {
        ByteStream in(whole.data(), static_cast<int32_t>(cut));
        // Puts an old record in first, so the empty list after the refusal shows that decodeList
        // drops earlier content even when it fails.
        list.add(commandtest::makeRecord(5, 5, 5));
        EXPECT_FALSE(LogicEncodedCommand::decodeList(in, list)) << cut;
        EXPECT_EQ(list.size(), 0);
    }
    for (int32_t count : {-1, 1000000, 2000000000}) {
        ByteStream huge(16);
        huge.writeVInt(count);
        const std::vector<uint8_t> bytes = bytesOf(huge);
        ByteStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
        EXPECT_FALSE(LogicEncodedCommand::decodeList(in, list)) << count;
        // The announced count must not be used to reserve room: two billion entries with no bytes
        // behind them may not grow the list.
        EXPECT_EQ(list.getCapacity() < 100, true);
    }
    // A payload over the 900000-byte limit is refused.
    ByteStream big(64);
    big.writeVInt(1);
    for (int32_t v : {201, 1, 1, 1}) {
        big.writeVInt(v);
    }
    // The length follows the type and the three ticks as a plain int, not a vint, and is one past
    // the limit.
    big.writeIntToByteArray(900001);
    const std::vector<uint8_t> bigBytes = bytesOf(big);
    ByteStream in(bigBytes.data(), static_cast<int32_t>(bigBytes.size()));
    EXPECT_FALSE(LogicEncodedCommand::decodeList(in, list));
}

TEST(LogicEncodedCommand, NestedFormRefusesWithoutPermissionAfterTheTypeOnly)
{
    LogicChangeAvatarScoreCommand inner;
    inner.setScore(321);
    ByteStream out(32);
    LogicCommandManager::encodeCommand(out, inner);
    const std::vector<uint8_t> bytes = bytesOf(out);

    ByteStream refused(bytes.data(), static_cast<int32_t>(bytes.size()));
    // The debug permission does not stand in for the server one: type 204 is refused although
    // debug is allowed.
    EXPECT_EQ(LogicCommandManager::decodeCommand(refused, true, false), nullptr);
    ByteStream typeOnly(8);
    typeOnly.writeVInt(204);
    EXPECT_EQ(refused.getOffset(), typeOnly.getLength());

    ByteStream allowed(bytes.data(), static_cast<int32_t>(bytes.size()));
    std::unique_ptr<LogicCommand> decoded(LogicCommandManager::decodeCommand(allowed, false, true));
    ASSERT_NE(decoded, nullptr);
    ByteStream again(32);
    LogicCommandManager::encodeCommand(again, *decoded);
    // Equal bytes stand for equal fields, so the score of 321 is checked without reading it back.
    EXPECT_EQ(bytesOf(again), bytes);

    // Unknown and cut-short nested commands give null.
    ByteStream unknown(8);
    unknown.writeVInt(999);
    // The stream was just written to, so its offset goes back to the start before it is read.
    unknown.resetOffset();
    EXPECT_EQ(LogicCommandManager::decodeCommand(unknown, true, true), nullptr);
    // One byte short is enough to refuse the whole command.
    ByteStream cut(bytes.data(), static_cast<int32_t>(bytes.size()) - 1);
    EXPECT_EQ(LogicCommandManager::decodeCommand(cut, true, true), nullptr);
}
