/*
 * Checks how messages that carry whole records, such as commands, clan members and home data, are
 * written and read. Most tests encode a message and either compare the bytes with a hand-written
 * layout or decode them into a second, fresh message. payloadOf() and writeCommands() build
 * payloads directly, for cases such as a count that is over the limit. The tests also fix which
 * failures give an error, which give Ok with an empty list, and which already stop the encoding.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "foundation/text/String.h"
#include "logic/alliance/AllianceMemberEntry.h"
#include "logic/chests/LogicClanChest.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/commands/server/LogicJoinAllianceCommand.h"
#include "logic/home/LogicGameHome.h"
#include "protocol/wire/WireBuilders.h"
#include "protocol/wire/WireRandom.h"
#include "protocol/wire/WireTestSupport.h"
#include "protocol/wire/clan/AllianceDataMessage.h"
#include "protocol/wire/clan/AllianceJoinOkMessage.h"
#include "protocol/wire/clan/AllianceLeaveOkMessage.h"
#include "protocol/wire/clan/AllianceMemberMessage.h"
#include "protocol/wire/session/AvailableServerCommandMessage.h"
#include "protocol/wire/session/BattleCommandMessage.h"
#include "protocol/wire/session/EndClientTurnMessage.h"
#include "protocol/wire/session/HomeLogicStoppedMessage.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "protocol/wire/session/SectorCommandMessage.h"
#include "protocol/wire/session/SectorHeartbeatMessage.h"

namespace {

// Builds a command record for the tests. The default payload of two zero bytes is a whole command
// head that names player 0, 0; an empty payload is written as length -1.
std::unique_ptr<LogicEncodedCommand> command(int32_t type, int32_t givenTick = 5, const Bytes& payload = {0, 0})
{
    auto record = std::make_unique<LogicEncodedCommand>();
    record->setType(type);
    record->setGivenTick(givenTick);
    record->setPayload(payload.data(), static_cast<int32_t>(payload.size()));
    return record;
}

// Header flag, then what the case writes.
Bytes payloadOf(const std::function<void(ByteStream&)>& write)
{
    ByteStream s(16);
    s.writeBoolean(true);
    write(s);
    return Bytes(s.getByteArray(), s.getByteArray() + s.getLength());
}

void writeCommands(ByteStream& s, int32_t count)
{
    s.writeVInt(count);
    for (int32_t i = 0; i < count; ++i) {
        // Types run from 500 to 549 and start over, so neighbouring records differ and a reader
        // that lost its place would show a wrong type.
        command(500 + i % 50)->encode(s);
    }
}

TEST(CarriedRecords, CommandLayouts)
{
    Msg<SectorCommandMessage> sector;
    sector.m.setTick(5);
    sector.m.setCommand(command(1));
    // The has-command flag starts a byte of its own after the VInts.
    EXPECT_EQ(encodedBytes(sector.m), (Bytes{0x01, 0, 0, 0, 5, 0x01, 0x01, 0x7F, 0x05, 0x7F, 0, 0, 0, 2, 0, 0}));

    Msg<EndClientTurnMessage> turn;
    turn.m.setTick(3);
    turn.m.setChecksum(9);
    turn.m.getCommands().add(command(504, 10, {}));
    turn.m.getCommands().get(0)->setExecuteTick(20);
    // No payload and no debug bytes: two lengths of -1.
    EXPECT_EQ(encodedBytes(turn.m), (Bytes{0x01, 0x03, 0x09, 0x01, 0xB8, 0x07, 0x7F, 0x0A, 0x14, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));

    Msg<HomeLogicStoppedMessage> stopped;
    EXPECT_EQ(encodedBytes(stopped.m), (Bytes{0x01, 0x00, 0x00, 0x00}));

    Msg<AvailableServerCommandMessage> server;
    server.m.setCommand(command(206, -1, {7}));
    // 206 is 3 * 64 + 14, hence 0x8E and 0x03. The unset given tick and execute tick are both -1.
    EXPECT_EQ(encodedBytes(server.m), (Bytes{0x01, 0x8E, 0x03, 0x7F, 0x7F, 0x7F, 0, 0, 0, 1, 7}));

    Msg<AllianceJoinOkMessage> joined;
    auto join = std::make_unique<LogicJoinAllianceCommand>();
    join->setAllianceId(new LogicLong(0, 7));
    join->setAllianceName(new String("c"));
    join->setAllianceBadge(5);
    join->setCreated(true);
    joined.m.setCommand(std::move(join));
    // This command's own fields follow the header flag directly, with no type in front: the id as
    // two four-byte halves, high half first, the name with a four-byte length, the badge in four
    // bytes and the created flag.
    EXPECT_EQ(encodedBytes(joined.m),
              (Bytes{0x01, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 1, 'c', 0, 0, 0, 5, 0x01, 0x7F, 0x00, 0x00}));
    Msg<AllianceJoinOkMessage> joinedBack;
    ASSERT_EQ(decodeBytes(joinedBack.m, encodedBytes(joined.m)), MessageDecodeResult::Ok);
    EXPECT_EQ(joinedBack.m.getCommand()->getAllianceBadge(), 5);
    EXPECT_TRUE(joinedBack.m.getCommand()->isCreated());
}

// The heartbeat's commands and state bytes come only while the payload goes
// on; the state bytes bring a count along.
TEST(CarriedRecords, HeartbeatOptionalParts)
{
    Msg<SectorHeartbeatMessage> bare;
    // The payload ends after turn 2 and checksum 7. The list is then null and not merely empty,
    // which lets the message encode back to the same three bytes.
    ASSERT_EQ(decodeBytes(bare.m, Bytes{0x01, 0x02, 0x07}), MessageDecodeResult::Ok);
    EXPECT_EQ(bare.m.getTurn(), 2);
    EXPECT_TRUE(bare.m.getCommands().isNull());
    EXPECT_FALSE(bare.m.getStateBytes().has_value());
    EXPECT_EQ(encodedBytes(bare.m), (Bytes{0x01, 0x02, 0x07}));

    Msg<SectorHeartbeatMessage> state;
    state.m.setTurn(2);
    state.m.setChecksum(7);
    state.m.setStateBytes(Bytes{0xAA});
    // The 0x00 is a command count of zero. Without it a reader would take the start of the state
    // bytes' length for the count.
    EXPECT_EQ(encodedBytes(state.m), (Bytes{0x01, 0x02, 0x07, 0x00, 0, 0, 0, 1, 0xAA}));

    Msg<SectorHeartbeatMessage> commands;
    ASSERT_EQ(decodeBytes(commands.m, payloadOf([](ByteStream& s) {
                              s.writeVInt(30);
                              s.writeVInt(1);
                              writeCommands(s, 2);
                          })),
              MessageDecodeResult::Ok);
    EXPECT_EQ(commands.m.getCommands().size(), 2);
    EXPECT_EQ(commands.m.getCommands().get(1)->getType(), 501);
    EXPECT_FALSE(commands.m.getStateBytes().has_value());
}

// The clan's member list: -1 is no list, 0 an empty one; the chest is optional.
TEST(CarriedRecords, ClanMemberListAndChest)
{
    WireRandom r(3);
    for (int32_t count : {-1, 0, 2}) {
        SCOPED_TRACE(count);
        Msg<AllianceDataMessage> clan;
        if (count >= 0) {
            // A new entry's list is null and is written as -1; makeEmpty() turns it into a list of
            // zero members, which the reader must be able to tell apart.
            clan.m.getEntry().getMembers().makeEmpty();
        }
        for (int32_t i = 0; i < count; ++i) {
            clan.m.getEntry().getMembers().add(randomMember(r));
        }
        clan.m.getEntry().setClanChest(count == 2 ? randomClanChest(r) : nullptr);
        Msg<AllianceDataMessage> back;
        ASSERT_EQ(decodeBytes(back.m, encodedBytes(clan.m)), MessageDecodeResult::Ok);
        EXPECT_EQ(back.m.getEntry().getMembers().isNull(), count < 0);
        EXPECT_EQ(back.m.getEntry().getMembers().size(), count < 0 ? 0 : count);
        EXPECT_EQ(back.m.getEntry().getClanChest() != nullptr, count == 2);
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_TRUE(back.m.getEntry().getMembers().get(i)->equals(*clan.m.getEntry().getMembers().get(i)));
        }
    }
}

// Which command types each field takes; a type it does not take refuses the
// message with only the type read.
TEST(CarriedRecords, CommandTypeAllowances)
{
    struct Case {
        int32_t type;
        MessageDecodeResult sector, server, battle;
    };
    const MessageDecodeResult ok = MessageDecodeResult::Ok;
    const MessageDecodeResult bad = MessageDecodeResult::BadValue;
    // 499 and 500 mark the border: the server field takes 499 and refuses 500, and the sector
    // field does the opposite. The battle field takes all five types.
    const Case cases[] = {
        {1, ok, bad, ok}, {250, bad, ok, ok}, {499, bad, ok, ok}, {500, ok, bad, ok}, {1000, ok, bad, ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Msg<SectorCommandMessage> sector;
        // Setting and encoding do not check the type; the refusal comes when the bytes are
        // decoded.
        sector.m.setCommand(command(c.type));
        Msg<SectorCommandMessage> sectorBack;
        EXPECT_EQ(decodeBytes(sectorBack.m, encodedBytes(sector.m)), c.sector);
        // A refused message must not hold the command whose type was turned down.
        EXPECT_EQ(sectorBack.m.getCommand() != nullptr, c.sector == ok);

        Msg<AvailableServerCommandMessage> server;
        server.m.setCommand(command(c.type));
        Msg<AvailableServerCommandMessage> serverBack;
        EXPECT_EQ(decodeBytes(serverBack.m, encodedBytes(server.m)), c.server);
        EXPECT_EQ(serverBack.m.getCommand() != nullptr, c.server == ok);

        Msg<BattleCommandMessage> battle;
        battle.m.setCommand(command(c.type));
        Msg<BattleCommandMessage> battleBack;
        EXPECT_EQ(decodeBytes(battleBack.m, encodedBytes(battle.m)), c.battle);
    }
}

// 512 commands per turn, 1000 per heartbeat: at the limit every one is
// read; one past, the list stays empty and nothing after the count is read.
TEST(CarriedRecords, CommandCountLimits)
{
    // The first pass sits exactly at each limit and the second is one over it.
    for (int32_t past = 0; past <= 1; ++past) {
        SCOPED_TRACE(past);
        const Bytes turnBytes = payloadOf([past](ByteStream& s) {
            s.writeVInt(1);
            s.writeVInt(2);
            writeCommands(s, 512 + past);
            s.writeBytes(reinterpret_cast<const uint8_t*>("dbg"), 3);
        });
        Msg<EndClientTurnMessage> turn;
        // A count over the limit is no decoding error: the result is still Ok, and the tests have
        // to look at the list to see that it was dropped.
        ASSERT_EQ(decodeBytes(turn.m, turnBytes), MessageDecodeResult::Ok);
        EXPECT_EQ(turn.m.getCommands().size(), past == 0 ? 512 : 0);
        EXPECT_EQ(turn.m.getDebugBytes().has_value(), past == 0);
        // Bytes left in the stream show that reading stopped at the count. Reading on would have
        // taken the first command for the debug bytes.
        EXPECT_EQ(turn.m.getByteStream().getBytesLeft() == 0, past == 0);

        Msg<HomeLogicStoppedMessage> stopped;
        ASSERT_EQ(decodeBytes(stopped.m, payloadOf([past](ByteStream& s) {
                                  s.writeVInt(1);
                                  s.writeVInt(2);
                                  writeCommands(s, 512 + past);
                              })),
                  MessageDecodeResult::Ok);
        EXPECT_EQ(stopped.m.getCommands().size(), past == 0 ? 512 : 0);

        Msg<SectorHeartbeatMessage> heartbeat;
        ASSERT_EQ(decodeBytes(heartbeat.m, payloadOf([past](ByteStream& s) {
                                  s.writeVInt(1);
                                  s.writeVInt(2);
                                  writeCommands(s, 1000 + past);
                                  s.writeBytes(reinterpret_cast<const uint8_t*>("st"), 2);
                              })),
                  MessageDecodeResult::Ok);
        EXPECT_EQ(heartbeat.m.getCommands().size(), past == 0 ? 1000 : 0);
        EXPECT_EQ(heartbeat.m.getStateBytes().has_value(), past == 0);
    }
}

// Payloads cut short or announcing more than they hold are refused, and a
// message missing a record it cannot leave out refuses to encode.
TEST(CarriedRecords, TruncatedPayloadsAndMissingRecords)
{
    WireRandom r(77);
    Msg<OwnHomeDataMessage> home;
    fillRandomHomeData(home.m, r);
    const Bytes homeBytes = encodedBytes(home.m);
    // The cuts leave only the first byte, half the payload, and all but the last byte. None of
    // them may pass as a shorter but valid message.
    for (size_t cut : {size_t{1}, homeBytes.size() / 2, homeBytes.size() - 1}) {
        SCOPED_TRACE(cut);
        Msg<OwnHomeDataMessage> got;
        EXPECT_EQ(decodeBytes(got.m, Bytes(homeBytes.begin(), homeBytes.begin() + static_cast<long>(cut))),
                  MessageDecodeResult::ReadError);
    }
    Msg<OwnHomeDataMessage> homeBack;
    ASSERT_EQ(decodeBytes(homeBack.m, homeBytes), MessageDecodeResult::Ok);
    EXPECT_EQ(homeBack.m.getAvatar()->getScore(), home.m.getAvatar()->getScore());
    EXPECT_EQ(homeBack.m.getHome()->getSeenReplayCount(), home.m.getHome()->getSeenReplayCount());

    Msg<SectorHeartbeatMessage> heartbeat;
    EXPECT_EQ(decodeBytes(heartbeat.m, payloadOf([](ByteStream& s) {
                              s.writeVInt(1);
                              s.writeVInt(2);
                              // Three commands are announced and one follows. Unlike a count over
                              // the limit, a count within it that the payload cannot meet is a
                              // read error.
                              s.writeVInt(3);
                              command(1)->encode(s);
                          })),
              MessageDecodeResult::ReadError);

    // A member count far beyond the payload is refused before anything is
    // reserved; a count past the member limit that the payload holds is read.
    Msg<AllianceDataMessage> clan;
    for (int32_t i = 0; i < 51; ++i) {
        clan.m.getEntry().getMembers().add(randomMember(r));
    }
    const Bytes clanBytes = encodedBytes(clan.m);
    Msg<AllianceDataMessage> clanBack;
    ASSERT_EQ(decodeBytes(clanBack.m, clanBytes), MessageDecodeResult::Ok);
    // The command lists are dropped when they go over their limit; this member list is kept whole.
    EXPECT_EQ(clanBack.m.getEntry().getMembers().size(), 51);
    Msg<AllianceDataMessage> huge;
    // Sets the list back to null, so that its count is a single byte of -1 and the payload ends in
    // exactly the two bytes erased below.
    clan.m.getEntry().getMembers().reset();
    Bytes hugeBytes = encodedBytes(clan.m);
    hugeBytes.erase(hugeBytes.end() - 2, hugeBytes.end()); // count -1 and the chest flag
    ByteStream count(8);
    // 1 << 26 announces 67,108,864 members, and the payload ends right behind the count.
    count.writeVInt(1 << 26);
    hugeBytes.insert(hugeBytes.end(), count.getByteArray(), count.getByteArray() + count.getLength());
    EXPECT_EQ(decodeBytes(huge.m, hugeBytes), MessageDecodeResult::ReadError);

    Msg<OwnHomeDataMessage> noAvatar;
    // The home is set, so that only the missing avatar can make encode() fail.
    noAvatar.m.setHome(OwnHomeDataMessage::OwnedHome(new LogicGameHome()));
    EXPECT_FALSE(noAvatar.m.encode());
    Msg<AllianceMemberMessage> noId;
    noId.m.setMember(std::make_unique<AllianceMemberEntry>());
    EXPECT_FALSE(noId.m.encode());
    Msg<AllianceLeaveOkMessage> noLeave;
    EXPECT_FALSE(noLeave.m.encode());
    Msg<BattleCommandMessage> noBattleCommand;
    EXPECT_FALSE(noBattleCommand.m.encode());
    Msg<AllianceDataMessage> emptySlot;
    // A null entry takes a place in the count but has no record to write, so the whole message is
    // refused.
    emptySlot.m.getEntry().getMembers().add(nullptr);
    EXPECT_FALSE(emptySlot.m.encode());
}

// A record carries no executor: a received one runs as the player its
// payload's command head names (no one when the head is not whole), in a
// sector command and in a heartbeat's echo alike.
TEST(CarriedRecords, AReceivedCommandRunsAsItsPayloadNames)
{
    struct Case {
        Bytes payload;
        int32_t high, low;
    };
    const Case cases[] = {
        {{0x00, 0x07, 0x05, 0x09}, 0, 7}, // the head, then the command's own fields
        {{0x01, 0x02}, 1, 2},
        {{}, 0, 0},
        {{0x00}, 0, 0}, // cut inside the head
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload.size());
        // Builds a new record on each call, because the message and the list each take over the
        // one they are given.
        auto sentCommand = [&] {
            auto record = command(1, 5, c.payload);
            // The value 99 occurs in none of the expected results, so an executor that travelled
            // with the record would be noticed.
            record->setExecutor(LogicLong(0, 99)); // the sender's own: never on the wire
            return record;
        };
        Msg<SectorCommandMessage> sector;
        sector.m.setCommand(sentCommand());
        Msg<SectorCommandMessage> sectorBack;
        ASSERT_EQ(decodeBytes(sectorBack.m, encodedBytes(sector.m)), MessageDecodeResult::Ok);
        ASSERT_NE(sectorBack.m.getCommand(), nullptr);
        // The executor is read from the payload's first two VInts, high half first: 0x00, 0x07
        // gives player 0, 7, and the bytes after them do not matter.
        EXPECT_EQ(sectorBack.m.getCommand()->getExecutor().higherInt, c.high);
        EXPECT_EQ(sectorBack.m.getCommand()->getExecutor().lowerInt, c.low);

        Msg<SectorHeartbeatMessage> heartbeat;
        heartbeat.m.setTurn(2);
        WireCommandList echo;
        echo.add(sentCommand());
        heartbeat.m.setCommands(std::move(echo));
        Msg<SectorHeartbeatMessage> heartbeatBack;
        ASSERT_EQ(decodeBytes(heartbeatBack.m, encodedBytes(heartbeat.m)), MessageDecodeResult::Ok);
        ASSERT_EQ(heartbeatBack.m.getCommands().size(), 1);
        EXPECT_EQ(heartbeatBack.m.getCommands().get(0)->getExecutor().higherInt, c.high);
        EXPECT_EQ(heartbeatBack.m.getCommands().get(0)->getExecutor().lowerInt, c.low);
    }
}

TEST(CarriedRecords, SectorCommandKeepsTheCommandSetAgain)
{
    Msg<SectorCommandMessage> sector;
    sector.m.setCommand(command(1));
    LogicEncodedCommand* held = const_cast<LogicEncodedCommand*>(sector.m.getCommand());
    // The message is handed the very pointer it already holds. If setCommand() deleted the old
    // command before keeping the new one, both would be the same freed object and getType() below
    // would read from it.
    sector.m.setCommand(WireCommand(held));
    EXPECT_EQ(sector.m.getCommand(), held);
    EXPECT_EQ(sector.m.getCommand()->getType(), 1);
    sector.m.setCommand(command(2));
    EXPECT_EQ(sector.m.getCommand()->getType(), 2);
    // takeCommand() hands the command over to the caller and leaves the message without one, as
    // the next check shows.
    EXPECT_EQ(sector.m.takeCommand()->getType(), 2);
    EXPECT_EQ(sector.m.getCommand(), nullptr);
}

} // namespace
