#include "protocol/session/SessionTestSupport.h"

#include "foundation/util/Fnv1a.h"
#include "logic/commands/LogicCommandManager.h"
#include "protocol/transport/Messaging.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "logic/commands/home/LogicStartMatchmakeCommand.h"
#include "protocol/codec/ByteStream.h"
#include "protocol/session/CommandSendRequest.h"
#include "protocol/session/CommandSubmission.h"
#include "protocol/session/GameMode.h"
#include "protocol/session/RealtimeCb.h"
#include "protocol/session/SessionTurnSync.h"
#include "testpeer/BattleScript.h"
#include "testpeer/PeerBattle.h"
#include "testpeer/PeerUdp.h"

namespace {

// A matchmaking record; the session runs the command itself, so it carries
// a whole payload.
std::unique_ptr<LogicEncodedCommand> matchmakeRecord()
{
    auto record = std::make_unique<LogicEncodedCommand>();
    record->setType(BattleScript::MATCHMAKE_COMMAND_TYPE);
    LogicStartMatchmakeCommand command;
    command.setMode(1);
    ByteStream payload(8);
    command.encode(payload);
    record->setPayload(payload.getByteArray(), payload.getLength());
    return record;
}

using session_test::SessionFixture;

// A home session, matchmaking and a battle against the loopback peer, with
// the session's own turn synchronisation; the game side is a PeerBattle.
class SessionMatchTest : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        Zenthar::setLogicTickCallback([this] { battle.tick(); });
        Zenthar::setChecksumCallback([this] { return battle.getChecksum(); });
        Zenthar::setRestoreStateCallback(
            [this](const uint8_t* bytes, int32_t count, int32_t) { return battle.restore(bytes, count); });
        Zenthar::setServerCommandCallback([this](const Zenthar::ServerCommandRecord& command, int32_t flags) {
            int32_t value = 0;
            if (command.type == PeerBattle::COMMAND_TYPE && flags == 2 &&
                PeerBattle::decodePayload(command.payload, command.length, &value))
                battle.apply(value);
            return 0;
        });
        // The game's matchmaking side: stop the home when asked, publish the
        // battle when its state arrives.
        Zenthar::setMatchmakingDirectCallback([this](int32_t code, int32_t, int32_t) {
            matchmakingCodes.push_back(code);
            if (code == 2) {
                Zenthar::setRealtimeMode(0);
                Zenthar::sendHomeLogicStopped();
            } else if (code == 5) {
                Zenthar::setBattle(&battle);
            }
        });
        Zenthar::setRawMessageCallback([this](std::unique_ptr<RawMessage> raw) { rawTypes.push_back(raw->getType()); });
    }

    void TearDown() override
    {
        Zenthar::setBattle(nullptr);
        Zenthar::setRealtimeMode(1);
        SessionFixture::TearDown();
    }

    Zenthar::TurnSync* installedTurnSync() override { return &sync; }
    Zenthar::GameMode& game() { return *sync.getGameMode(); }

    // Frames the peer received from index on, but for the login and the
    // timing-driven keep-alives and capabilities.
    uint32_t digestOfFrames(size_t from)
    {
        Fnv1a32 digest;
        const std::vector<PeerFrame> frames = peer.frames();
        for (size_t i = from; i < frames.size(); ++i) {
            const int32_t type = frames[i].type;
            if (type == 10101 || type == 10108 || type == 10107)
                continue;
            digest.addInt32(type);
            for (uint8_t byte : frames[i].payload)
                digest.addByte(byte);
        }
        return digest.value();
    }

    // The whole match; returns the battle's final checksum.
    int32_t playMatch()
    {
        Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
        battle.reset(99); // replaced by the battle's state
        for (int32_t i = 0; i < 3; ++i)
            Zenthar::update(Zenthar::UPDATE_TURN, 0.05f);
        EXPECT_EQ(Zenthar::addCommand(matchmakeRecord().release()), 0);
        Zenthar::update(Zenthar::UPDATE_TURN, 0.0f);
        EXPECT_TRUE(pumpUntil([&] {
            return Zenthar::getRealtimeMode() == 2 && Zenthar::getBattle() != nullptr && game().getMaxTick() == 29;
        }));
        EXPECT_EQ(battle.getChecksum(), PeerBattle(BattleScript::Options().seed).getChecksum());
        for (int32_t turn = 1; turn <= 12; ++turn) {
            script.advanceTo(turn * 15);
            EXPECT_TRUE(pumpUntil([&] { return game().getMaxTick() == turn * 15 + 29; })) << turn;
            clock.now += 240;
            Zenthar::update(Zenthar::UPDATE_TURN, 0.24f);
            if (turn == 3) {
                CommandSendRequest request;
                request.type = PeerBattle::COMMAND_TYPE;
                const int32_t sectorCommandsBefore = script.sectorCommandCount();
                EXPECT_EQ(Zenthar::reserveCommand(&request), 0);
                uint8_t payload[4];
                PeerBattle::encodePayload(5, payload);
                request.payload = payload;
                request.length = 4;
                EXPECT_EQ(Zenthar::attachCommandPayload(&request), 0);
                EXPECT_TRUE(script.waitUntil(
                    [&](BattleScript& s) { return s.sectorCommandCount() == sectorCommandsBefore + 1; }));
            }
        }
        // Let the client catch up with the last heartbeat and stop there.
        while (game().getTick() < 12 * 15)
            Zenthar::update(Zenthar::UPDATE_TURN, 0.016f);
        EXPECT_FALSE(game().isWaitingForFullUpdate());
        EXPECT_EQ(script.stateRequestCount(), 0);
        EXPECT_EQ(battle.getValue(), 5);
        const int32_t checksum = battle.getChecksum();
        script.advanceTo(game().getTick());
        EXPECT_EQ(checksum, script.getBattleChecksum());

        script.sendBattleResult(3, 1);
        EXPECT_TRUE(pumpUntil([&] { return !rawTypes.empty(); }));
        Zenthar::setRealtimeMode(0);
        Zenthar::setBattle(nullptr);
        const int32_t homeDataBefore = script.homeDataCount();
        Zenthar::sendGoHome();
        EXPECT_TRUE(script.waitUntil([&](BattleScript& s) { return s.homeDataCount() == homeDataBefore + 1; }));
        // Nothing of the battle survives into the home.
        EXPECT_EQ(game().getTick(), 0);
        EXPECT_EQ(game().getMaxTick(), 0);
        EXPECT_FALSE(game().hasRevertState());
        EXPECT_EQ(game().getClientCheckpointCount(), 0);
        return checksum;
    }

    Zenthar::SessionTurnSync sync;
    PeerBattle battle{1};
    BattleScript script{peer, BattleScript::Options{}};
    std::vector<int32_t> matchmakingCodes;
    std::vector<int32_t> rawTypes;
};

TEST_F(SessionMatchTest, ScriptedHomeAndBattleGiveTheSameBytesAndChecksumsEveryRun)
{
    initAndLogIn(initData());
    const size_t firstFrom = 0;
    const int32_t first = playMatch();
    const uint32_t firstDigest = digestOfFrames(firstFrom);
    EXPECT_EQ(matchmakingCodes, (std::vector<int32_t>{0, 2, 5}));
    EXPECT_EQ(rawTypes, (std::vector<int32_t>{20225}));
    const std::vector<PeerTurn> turns = script.turns();
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(turns[0].commandTypes, (std::vector<int32_t>{BattleScript::MATCHMAKE_COMMAND_TYPE}));
    EXPECT_EQ(turns[1].type, 14105);

    // Again on a fresh session: the same frames and the same checksum.
    Zenthar::stop(Zenthar::STOP_FULL);
    const size_t secondFrom = peer.frames().size();
    matchmakingCodes.clear();
    rawTypes.clear();
    initAndLogIn(initData());
    EXPECT_EQ(playMatch(), first);
    EXPECT_EQ(digestOfFrames(secondFrom), firstDigest);
}

TEST_F(SessionMatchTest, SubmissionCodes)
{
    initAndLogIn(initData());
    CommandSendRequest request;
    request.type = 500;
    CommandSendRequest other;
    other.type = 501;
    auto reserve = [&](CommandSendRequest* r) { return Zenthar::reserveCommand(r); };
    auto attach = [&](CommandSendRequest* r) { return Zenthar::attachCommandPayload(r); };
    struct Step {
        const char* what;
        std::function<int32_t()> run;
        int32_t code;
    };
    const std::vector<Step> steps = {
        {"reserve before running", [&] { return reserve(&request); }, Zenthar::COMMAND_NOT_RUNNING},
        {"attach with none pending", [&] { return attach(&request); }, Zenthar::COMMAND_NONE_PENDING},
        {"running", [&] { Zenthar::setState(Zenthar::RUN_STATE_RUNNING); return 0; }, 0},
        {"reserve null", [&] { return reserve(nullptr); }, Zenthar::COMMAND_NULL},
        {"reserve", [&] { return reserve(&request); }, Zenthar::COMMAND_ACCEPTED},
        {"reserve again", [&] { return reserve(&request); }, Zenthar::COMMAND_ALREADY_PENDING},
        {"attach another type", [&] { return attach(&other); }, Zenthar::COMMAND_TYPE_MISMATCH},
        {"attach", [&] { return attach(&request); }, Zenthar::COMMAND_ACCEPTED},
        {"out of sync", [&] { game().setOutOfSync(true); return reserve(&request); },
         Zenthar::COMMAND_FULL_UPDATE_PENDING},
        {"closed", [&] {
             peer.connection(0)->close();
             pumpUntil([&] { return !connection().getMessaging()->isConnected(); });
             return reserve(&request);
         }, Zenthar::COMMAND_NOT_CONNECTED},
    };
    for (const Step& step : steps)
        EXPECT_EQ(step.run(), step.code) << step.what;
    // The accepted command waits in the queue for its tick, stamped 1.
    ASSERT_EQ(game().getCommandManager().getCommandCount(), 1);
    EXPECT_EQ(request.issueTick, 1);
    EXPECT_EQ(request.executeTick, 1);
}

TEST_F(SessionMatchTest, CorruptCompressedStateLeavesTheBattleAndIsAskedForAgain)
{
    initAndLogIn(initData());
    Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
    battle.reset(3);
    const int32_t before = battle.getChecksum();
    auto link = peer.connection(0);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->sendFrame(21903, 0, {1, 64, 0, 0, 0, 0xde, 0xad, 0xbe, 0xef}));
    ASSERT_TRUE(pumpUntil([&] { return log.contains("Error uncompressing full update"); }));
    EXPECT_EQ(battle.getChecksum(), before);
    EXPECT_TRUE(game().isWaitingForFullUpdate());
    // The request goes out with the next turn update; the peer answers it.
    Zenthar::update(Zenthar::UPDATE_TURN, 0.016f);
    ASSERT_TRUE(script.waitUntil([](BattleScript& s) { return s.stateRequestCount() == 1; }));
    ASSERT_TRUE(pumpUntil([&] { return !game().isWaitingForFullUpdate(); }));
    EXPECT_EQ(battle.getChecksum(), PeerBattle(BattleScript::Options().seed).getChecksum());
}

TEST_F(SessionMatchTest, BattleTrafficTakesTheUdpChannelUntilItFallsSilent)
{
    ASSERT_TRUE(script.enableUdp());
    initAndLogIn(initData());
    Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
    Zenthar::update(Zenthar::UPDATE_TURN, 0.05f);
    ASSERT_EQ(Zenthar::addCommand(matchmakeRecord().release()), 0);
    Zenthar::update(Zenthar::UPDATE_TURN, 0.0f);
    ASSERT_TRUE(pumpUntil([&] { return game().getMaxTick() == 29 && sync.getUdpSocket() != nullptr; }));

    // Both clocks move: probes until the peer answers, then the check message.
    auto pumpUdp = [&](const std::function<bool()>& condition) {
        return transport_test::eventually([&] {
            script.updateUdp(0.05f);
            Zenthar::update(Zenthar::UPDATE_CONNECTION, 0.05f);
            return condition();
        });
    };
    ASSERT_TRUE(pumpUdp([&] { return script.udpCheckCount() == 1; }));
    EXPECT_GE(script.getUdp()->getProbesAnswered(), 1);

    for (int32_t turn = 1; turn <= 6; ++turn) {
        script.advanceTo(turn * 15);
        ASSERT_TRUE(pumpUdp([&] { return game().getMaxTick() == turn * 15 + 29; })) << turn;
        clock.now += 240;
        Zenthar::update(Zenthar::UPDATE_TURN, 0.24f);
        if (turn == 2) {
            CommandSendRequest request;
            request.type = PeerBattle::COMMAND_TYPE;
            ASSERT_EQ(Zenthar::reserveCommand(&request), 0);
            uint8_t payload[4];
            PeerBattle::encodePayload(4, payload);
            request.payload = payload;
            request.length = 4;
            ASSERT_EQ(Zenthar::attachCommandPayload(&request), 0);
            ASSERT_TRUE(pumpUdp([&] { return script.sectorCommandCount() == 1; }));
        }
    }
    while (game().getTick() < 6 * 15)
        Zenthar::update(Zenthar::UPDATE_TURN, 0.016f);
    EXPECT_FALSE(game().isWaitingForFullUpdate());
    EXPECT_EQ(battle.getValue(), 4);
    script.advanceTo(game().getTick());
    EXPECT_EQ(battle.getChecksum(), script.getBattleChecksum());
    auto tcpFramesOf = [&](int32_t type) {
        int32_t count = 0;
        for (const PeerFrame& frame : peer.frames())
            count += frame.type == type ? 1 : 0;
        return count;
    };
    EXPECT_EQ(tcpFramesOf(12904), 0);
    EXPECT_GT(script.getUdp()->getDatagramsSent(), 6); // heartbeats and acknowledgements

    // The peer falls silent: after 2 s the channel is given up and the next
    // battle message goes over TCP.
    script.setUdpSilent(true);
    for (int32_t i = 0; i < 5; ++i) {
        script.updateUdp(0.5f);
        Zenthar::update(Zenthar::UPDATE_CONNECTION, 0.5f);
    }
    CommandSendRequest request;
    request.type = PeerBattle::COMMAND_TYPE;
    ASSERT_EQ(Zenthar::reserveCommand(&request), 0);
    ASSERT_EQ(Zenthar::attachCommandPayload(&request), 0);
    EXPECT_EQ(sync.getUdpSocket(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return tcpFramesOf(12904) == 1; }));
}

TEST_F(SessionMatchTest, CommandReservedInsideABattleTickHasOneOwner)
{
    initAndLogIn(initData());
    Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
    auto link = peer.connection(0);
    ASSERT_NE(link, nullptr);
    PeerBattle start(BattleScript::Options().seed);
    ASSERT_TRUE(link->sendFrame(21903, 0, BattleScript::sectorStatePayload(BattleScript::stateRecord(start, 0), false)));
    ASSERT_TRUE(pumpUntil([&] { return game().getMaxTick() == 29; }));
    // The game submits a command from inside a battle tick.
    int32_t submitted = 0;
    Zenthar::setLogicTickCallback([&] {
        battle.tick();
        if (submitted++ != 0)
            return;
        CommandSendRequest request;
        request.type = PeerBattle::COMMAND_TYPE;
        EXPECT_EQ(Zenthar::reserveCommand(&request), 0);
        EXPECT_EQ(Zenthar::attachCommandPayload(&request), 0);
    });
    Zenthar::update(Zenthar::UPDATE_TURN, 0.05f);
    EXPECT_EQ(sync.getBufferedCommandCount(), 0);
    EXPECT_FALSE(sync.hasPendingCommand());
    ASSERT_TRUE(script.waitUntil([](BattleScript& s) { return s.sectorCommandCount() == 1; }));
}

} // namespace
