#include "protocol/session/TurnSyncTestSupport.h"

#include "logic/commands/LogicCommandManager.h"
#include "codec/ByteStream.h"
#include "protocol/session/CommandSubmission.h"
#include "protocol/wire/session/RequestSectorStateMessage.h"
#include "server/BattleScript.h"

namespace {

using turn_test::TurnSyncFixture;

class TurnSyncBattleTest : public TurnSyncFixture {
protected:
    void SetUp() override
    {
        TurnSyncFixture::SetUp();
        enterBattle();
    }

    // The server's checksum at tick: a reference battle run that far.
    static int32_t referenceChecksum(int32_t seed, int32_t ticks)
    {
        PeerBattle reference(seed);
        for (int32_t i = 0; i < ticks; ++i)
            reference.tick();
        return reference.getChecksum();
    }
};

TEST_F(TurnSyncBattleTest, NoTickRunsBeforeTheFirstHeartbeatAndThenAtMostTheLeadPlusTolerance)
{
    sync.update(0.5f);
    EXPECT_EQ(game().getTick(), 0);
    heartbeat(0, referenceChecksum(7, 0));
    EXPECT_EQ(game().getMaxTick(), 29);
    for (int32_t i = 0; i < 200; ++i)
        sync.update(0.1f);
    EXPECT_EQ(game().getTick(), 29 + 90);
    EXPECT_FALSE(game().isWaitingForFullUpdate()); // every checkpoint matched
    EXPECT_EQ(game().getRevertTick(), 29);
}

TEST_F(TurnSyncBattleTest, HeartbeatIntervalSetsTheTargetWindowAndTheSpeed)
{
    struct Row {
        int64_t intervalMillis;
        int32_t expectedTarget;
    };
    // The target (0) is pulled towards T = 150 by at most 1 or 5 ticks' room.
    for (const Row& row : {Row{300, 149}, Row{600, 145}, Row{100, 145}, Row{480, 149}}) {
        Zenthar::GameMode mode;
        mode.resetClock();
        clock.now += row.intervalMillis;
        mode.onHeartbeatTiming(150, false);
        EXPECT_EQ(mode.getMaxTick(), 179) << row.intervalMillis;
        EXPECT_EQ(mode.getTargetTick(), row.expectedTarget) << row.intervalMillis;
        EXPECT_EQ(mode.getTicksAhead(), 0 - row.expectedTarget - 1) << row.intervalMillis;
    }
    // Ten ticks behind: 1110 per mille, but never more than ten ticks' time.
    Zenthar::GameMode behind;
    behind.resetClock();
    behind.onHeartbeatTiming(9, true); // target 0 clamped to 4: ahead -5
    EXPECT_EQ(behind.getTicksAhead(), -5);
    behind.onHeartbeatTiming(14, true); // target 9: ahead -10
    ASSERT_EQ(behind.getTicksAhead(), -10);
    EXPECT_FLOAT_EQ(behind.scaleFrameTime(0.1f), 0.111f);
    EXPECT_FLOAT_EQ(behind.scaleFrameTime(1.0f), 0.16f);
}

TEST_F(TurnSyncBattleTest, ChecksumMismatchStopsTicksUntilAFullStateArrives)
{
    heartbeat(0, referenceChecksum(7, 0));
    heartbeat(1, 12345); // the server's checksum at tick 15 differs
    for (int32_t i = 0; i < 5; ++i)
        sync.update(0.1f);
    EXPECT_TRUE(game().isWaitingForFullUpdate());
    EXPECT_EQ(log.count("OUT-OF-SYNC"), 0);
    const int32_t stoppedAt = game().getTick();
    EXPECT_EQ(stoppedAt, 15);
    EXPECT_EQ(Zenthar::addCommand(turn_test::makeCommand(1).release()), Zenthar::COMMAND_FULL_UPDATE_PENDING);

    // The request goes out once; a refused send is tried again next update.
    EXPECT_EQ(sentOfType(RequestSectorStateMessage::MESSAGE_TYPE).size(), 1u);
    EXPECT_FALSE(game().isSectorStateRequested());
    game().requireFullState();
    refuseSends = true;
    sync.update(0.1f);
    EXPECT_TRUE(game().isSectorStateRequested());
    refuseSends = false;
    sync.update(0.1f);
    EXPECT_FALSE(game().isSectorStateRequested());
    EXPECT_EQ(game().getTick(), stoppedAt);

    // A state whose checksum does not match what it restores is asked again.
    PeerBattle server(7);
    for (int32_t i = 0; i < 60; ++i)
        server.tick();
    std::vector<uint8_t> record = BattleScript::stateRecord(server, 60);
    std::vector<uint8_t> forged = record;
    forged[forged.size() - 2] ^= 0x01; // the record's checksum
    sync.onSectorState(forged.data(), static_cast<int32_t>(forged.size()));
    EXPECT_TRUE(game().isWaitingForFullUpdate());
    EXPECT_TRUE(game().isSectorStateRequested());

    sync.onSectorState(record.data(), static_cast<int32_t>(record.size()));
    EXPECT_FALSE(game().isWaitingForFullUpdate());
    EXPECT_FALSE(game().isSectorStateRequested());
    EXPECT_EQ(game().getTick(), 60);
    EXPECT_EQ(game().getMaxTick(), 89);
    EXPECT_EQ(battle.getChecksum(), server.getChecksum());
    sync.update(0.1f);
    EXPECT_GT(game().getTick(), 60);
}

// The client runs up to 29 ticks (and a tolerance) ahead of the server, so
// the server's full state is usually behind the client's tick and is read;
// only one behind a tick both sides already agreed on (an old copy) is left,
// in sync or while a state is awaited, with one line.
TEST_F(TurnSyncBattleTest, AFullStateBehindTheClientIsReadOneBehindTheAgreedTickIsLeft)
{
    const auto stateAt = [](int32_t tick) {
        PeerBattle server(7);
        for (int32_t i = 0; i < tick; ++i)
            server.tick();
        return BattleScript::stateRecord(server, tick);
    };
    heartbeat(0, referenceChecksum(7, 0));
    for (int32_t i = 0; i < 200 && game().getTick() < 29; ++i)
        sync.update(0.1f);
    ASSERT_GE(game().getTick(), 29);
    heartbeat(1, referenceChecksum(7, 15));
    ASSERT_EQ(game().getConfirmedTick(), 15);
    for (int32_t i = 0; i < 200 && game().getTick() < 44; ++i)
        sync.update(0.1f);
    ASSERT_GE(game().getTick(), 44);

    // Behind the client's tick, after the agreed one: the usual state.
    std::vector<uint8_t> usual = stateAt(30);
    sync.onSectorState(usual.data(), static_cast<int32_t>(usual.size()));
    EXPECT_EQ(game().getTick(), 30);
    EXPECT_EQ(game().getConfirmedTick(), 30);
    for (int32_t i = 0; i < 200 && game().getTick() < 40; ++i)
        sync.update(0.1f);
    const int32_t tick = game().getTick();
    const int32_t checksum = battle.getChecksum();
    ASSERT_GT(tick, 30);

    // An older copy, in sync: nothing changes, no state is asked for.
    const int32_t linesBefore = log.count("ignored");
    std::vector<uint8_t> old = stateAt(15);
    sync.onSectorState(old.data(), static_cast<int32_t>(old.size()));
    EXPECT_EQ(game().getTick(), tick);
    EXPECT_EQ(battle.getChecksum(), checksum);
    EXPECT_FALSE(game().isWaitingForFullUpdate());
    EXPECT_FALSE(game().isSectorStateRequested());
    EXPECT_EQ(log.count("ignored"), linesBefore + 1);

    // While a state is awaited the old copy leaves the wait as it is; the
    // answer ends it.
    game().requireFullState();
    sync.update(0.1f);
    sync.onSectorState(old.data(), static_cast<int32_t>(old.size()));
    EXPECT_TRUE(game().isWaitingForFullUpdate());
    EXPECT_EQ(game().getTick(), tick);
    std::vector<uint8_t> answer = stateAt(45);
    sync.onSectorState(answer.data(), static_cast<int32_t>(answer.size()));
    EXPECT_FALSE(game().isWaitingForFullUpdate());
    EXPECT_EQ(game().getTick(), 45);
}

TEST_F(TurnSyncBattleTest, LateCommandRevertsAndReplaysToTheOnTimeResult)
{
    heartbeat(0, referenceChecksum(7, 0));
    for (int32_t i = 0; i < 200; ++i)
        sync.update(0.1f);
    ASSERT_EQ(game().getTick(), 119);
    ASSERT_TRUE(game().hasRevertState());

    Zenthar::CommandList commands;
    commands.push_back(turn_test::makeCommand(PeerBattle::COMMAND_TYPE, 5));
    commands.back()->setGivenTick(20);
    clock.now += 250;
    heartbeat(2, referenceChecksum(7, 30), commands);
    EXPECT_EQ(game().getTick(), 29); // back at the revert point
    for (int32_t i = 0; i < 100 && game().getTick() < 100; ++i)
        sync.update(0.016f);
    ASSERT_GE(game().getTick(), 100);
    // As if the echo had come in time: the command ran at tick 50.
    PeerBattle onTime(7);
    for (int32_t tick = 0; tick < game().getTick(); ++tick) {
        if (tick == 50)
            onTime.apply(5);
        onTime.tick();
    }
    EXPECT_EQ(battle.getValue(), 5);
    EXPECT_EQ(battle.getChecksum(), onTime.getChecksum());
}

// A heartbeat for a checkpoint the client has already passed still counts:
// a checksum that differs from the client's own at that tick stops the battle.
class TurnSyncLateHeartbeatTest : public TurnSyncBattleTest, public testing::WithParamInterface<bool> {};

TEST_P(TurnSyncLateHeartbeatTest, ADifferentChecksumForAPassedCheckpointStopsTheBattle)
{
    const bool agrees = GetParam();
    heartbeat(0, referenceChecksum(7, 0));
    for (int32_t i = 0; i < 200; ++i)
        sync.update(0.1f);
    ASSERT_EQ(game().getTick(), 119);
    const int32_t checksum = referenceChecksum(7, 15);
    heartbeat(1, agrees ? checksum : checksum ^ 1);
    EXPECT_EQ(game().isWaitingForFullUpdate(), !agrees);
    EXPECT_EQ(game().isSectorStateRequested(), !agrees);
}

INSTANTIATE_TEST_SUITE_P(Agreeing, TurnSyncLateHeartbeatTest, testing::Values(true, false));

// The late-command rule at its edge: given 31 ticks or more behind the
// client's tick a command is late and the battle goes back to its revert
// point (tick 29); up to 30 behind it is not.
class TurnSyncLateCommandTest : public TurnSyncBattleTest,
                                public testing::WithParamInterface<std::pair<int32_t, int32_t>> {};

TEST_P(TurnSyncLateCommandTest, FromThirtyOneTicksBackRevertsFromThirtyDoesNot)
{
    const auto [behind, tickAfter] = GetParam();
    heartbeat(0, referenceChecksum(7, 0));
    for (int32_t i = 0; i < 200; ++i)
        sync.update(0.1f);
    ASSERT_EQ(game().getTick(), 119);
    Zenthar::CommandList commands;
    commands.push_back(turn_test::makeCommand(PeerBattle::COMMAND_TYPE, 5));
    commands.back()->setGivenTick(119 - behind);
    clock.now += 250;
    heartbeat(2, referenceChecksum(7, 30), commands);
    EXPECT_EQ(game().getTick(), tickAfter);
}

INSTANTIATE_TEST_SUITE_P(TicksBehind, TurnSyncLateCommandTest,
                         testing::Values(std::make_pair(29, 119), std::make_pair(30, 119), std::make_pair(31, 29),
                                         std::make_pair(32, 29)));

TEST_F(TurnSyncBattleTest, OldAndRepeatedHeartbeatsAreRefused)
{
    Zenthar::CommandList commands;
    commands.push_back(turn_test::makeCommand(PeerBattle::COMMAND_TYPE, 1));
    heartbeat(2, 0, commands);
    heartbeat(2, 0, commands);
    heartbeat(1, 0, commands);
    heartbeat(-4, 0, commands);
    EXPECT_EQ(game().getCommandManager().getCommandCount(), 1);
    EXPECT_EQ(log.count("Heartbeat"), 3);
    EXPECT_EQ(game().getMaxTick(), 59);
}

TEST_F(TurnSyncBattleTest, QuietBattleReportsTickAndChecksumEvery480Ticks)
{
    heartbeat(0, referenceChecksum(7, 0));
    for (int32_t turn = 1; turn <= 40; ++turn) {
        clock.now += 240;
        heartbeat(turn, referenceChecksum(7, turn * 15));
        for (int32_t i = 0; i < 15; ++i)
            sync.update(0.016f);
    }
    ASSERT_GE(game().getTick(), 481);
    const auto reports = sentOfType(SectorCommandMessage::MESSAGE_TYPE);
    ASSERT_EQ(reports.size(), 1u);
    auto report = turn_test::decodeSent<SectorCommandMessage>(reports[0]);
    EXPECT_EQ(report->getTick(), 481);
    EXPECT_EQ(report->getCommand(), nullptr);
}

} // namespace
