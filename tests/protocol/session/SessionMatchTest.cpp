#include "protocol/session/SessionTestSupport.h"

#include "support/HeadlessDataFixture.h"
#include "support/StaticDataFixture.h"

#include <map>

#include "foundation/util/Fnv1a.h"
#include "logic/battle/LogicGameBattle.h"
#include "logic/commands/LogicCommandManager.h"
#include "protocol/transport/Messaging.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "logic/commands/home/LogicStartMatchmakeCommand.h"
#include "codec/ByteStream.h"
#include "protocol/session/CommandSendRequest.h"
#include "protocol/session/ClientSessionAdapter.h"
#include "protocol/session/CommandSubmission.h"
#include "protocol/session/GameMode.h"
#include "protocol/session/RealtimeCb.h"
#include "protocol/session/SessionTurnSync.h"
#include "server/BattleScript.h"
#include "server/PeerMatch.h"
#include "server/PeerUdp.h"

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
// the session's own turn synchronisation; the game side runs the real match
// from the states the peer sends, as the peer does.
class SessionMatchTest : public SessionFixture {
protected:
    static void SetUpTestSuite()
    {
        headlessdata::load();
        ASSERT_TRUE(statictest::loadSample());
    }
    static void TearDownTestSuite() { headlessdata::release(); }

    void SetUp() override
    {
        SessionFixture::SetUp();
        Zenthar::setLogicTickCallback([this] {
            match.tick();
            if (match.getTick() % 15 == 0)
                checkpoints[match.getTick()] = match.getChecksum();
        });
        Zenthar::setChecksumCallback([this] { return match.getChecksum(); });
        // A state builds the battle anew and publishes it for the state writes.
        Zenthar::setRestoreStateCallback([this](const uint8_t* bytes, int32_t count, int32_t) {
            ++restores;
            const int32_t read = match.restore(bytes, count);
            if (read >= 0)
                Zenthar::setBattle(match.getBattle());
            return read;
        });
        Zenthar::setServerCommandCallback([this](const Zenthar::ServerCommandRecord& command, int32_t flags) {
            return command.type == PeerMatch::SPELL_COMMAND_TYPE
                       ? match.executeCommand(command.type, command.payload, command.length, flags)
                       : 0;
        });
        // The game's matchmaking side: stop the home when asked.
        Zenthar::setMatchmakingDirectCallback([this](int32_t code, int32_t, int32_t) {
            matchmakingCodes.push_back(code);
            if (code == 2) {
                Zenthar::setRealtimeMode(0);
                Zenthar::sendHomeLogicStopped();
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

    // A spell of the local player's: the first card of the hand.
    void submitSpell()
    {
        CommandSendRequest request;
        request.type = PeerMatch::SPELL_COMMAND_TYPE;
        ASSERT_EQ(Zenthar::reserveCommand(&request), 0);
        const std::vector<uint8_t> payload = PeerMatch::spellPayload(PeerMatch::LOCAL_ACCOUNT, match.getHandCard(0, 0), 0, 0);
        request.payload = payload.data();
        request.length = static_cast<int32_t>(payload.size());
        ASSERT_EQ(Zenthar::attachCommandPayload(&request), 0);
    }

    // Every checkpoint the client took carries the checksum of the peer's
    // heartbeat for that tick (and there was one at each).
    void expectCheckpointsMatchHeartbeats(int32_t lastTick)
    {
        const std::map<int32_t, int32_t> heartbeats = script.heartbeatChecksums();
        for (int32_t tick = 15; tick <= lastTick; tick += 15) {
            ASSERT_EQ(heartbeats.count(tick), 1u) << tick;
            ASSERT_EQ(checkpoints.count(tick), 1u) << tick;
            EXPECT_EQ(checkpoints.at(tick), heartbeats.at(tick)) << tick;
        }
    }

    // The whole match; returns the battle's final checksum.
    int32_t playMatch()
    {
        Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
        checkpoints.clear();
        for (int32_t i = 0; i < 3; ++i)
            Zenthar::update(Zenthar::UPDATE_TURN, 0.05f);
        EXPECT_EQ(Zenthar::addCommand(matchmakeRecord().release()), 0);
        Zenthar::update(Zenthar::UPDATE_TURN, 0.0f);
        EXPECT_TRUE(pumpUntil([&] {
            return Zenthar::getRealtimeMode() == 2 && Zenthar::getBattle() != nullptr && game().getMaxTick() == 29;
        }));
        EXPECT_EQ(match.getChecksum(), script.getBattleChecksum());
        const int32_t manaAtStart = match.getMana(0);
        for (int32_t turn = 1; turn <= 12; ++turn) {
            script.advanceTo(turn * 15);
            EXPECT_TRUE(pumpUntil([&] { return game().getMaxTick() == turn * 15 + 29; })) << turn;
            clock.now += 240;
            Zenthar::update(Zenthar::UPDATE_TURN, 0.24f);
            if (turn == 3) {
                const int32_t sectorCommandsBefore = script.sectorCommandCount();
                submitSpell();
                EXPECT_TRUE(script.waitUntil(
                    [&](BattleScript& s) { return s.sectorCommandCount() == sectorCommandsBefore + 1; }));
            }
        }
        // Let the client catch up with the last heartbeat and stop there.
        while (game().getTick() < 12 * 15)
            Zenthar::update(Zenthar::UPDATE_TURN, 0.016f);
        EXPECT_FALSE(game().isWaitingForFullUpdate());
        EXPECT_EQ(script.stateRequestCount(), 0);
        expectCheckpointsMatchHeartbeats(12 * 15);
        // The spell was paid on both sides; the opponent played nothing.
        EXPECT_LT(match.getMana(0), match.getMana(1));
        EXPECT_NE(match.getMana(0), manaAtStart);
        EXPECT_EQ(match.getMana(0), script.getBattleMana(0));
        const int32_t checksum = match.getChecksum();
        script.advanceTo(game().getTick());
        EXPECT_EQ(checksum, script.getBattleChecksum());

        script.sendBattleResult(3, 1);
        EXPECT_TRUE(pumpUntil([&] { return !rawTypes.empty(); }));
        Zenthar::setRealtimeMode(0);
        Zenthar::setBattle(nullptr);
        match.clear();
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
    PeerMatch match;
    BattleScript script{peer, BattleScript::Options{}};
    std::map<int32_t, int32_t> checkpoints; // tick -> the client's checksum
    int32_t restores = 0;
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

// A caller whose battle must follow its frames tick for tick limits each
// turn update: a long frame runs one tick and the time beyond is dropped, so
// the next frame with no time runs none.
TEST_F(SessionMatchTest, ALimitedTurnUpdateRunsAtMostItsTicksAndDropsTheRest)
{
    initAndLogIn(initData());
    Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
    for (int32_t i = 0; i < 3; ++i)
        Zenthar::update(Zenthar::UPDATE_TURN, 0.05f);
    ASSERT_EQ(Zenthar::addCommand(matchmakeRecord().release()), 0);
    Zenthar::update(Zenthar::UPDATE_TURN, 0.0f);
    ASSERT_TRUE(pumpUntil([&] {
        return Zenthar::getRealtimeMode() == 2 && Zenthar::getBattle() != nullptr && game().getMaxTick() == 29;
    }));
    // The server well ahead: an unlimited update would catch up by many ticks.
    script.advanceTo(60);
    ASSERT_TRUE(pumpUntil([&] { return game().getMaxTick() == 60 + 29; }));
    struct Step {
        float seconds;
        int32_t ticks;
    };
    const Step steps[] = {{0.24f, 1}, {0.0f, 0}, {0.016f, 1}, {0.05f, 1}, {0.0f, 0}};
    Zenthar::setBattleTicksPerUpdate(1);
    for (const Step& step : steps) {
        const int32_t before = game().getTick();
        Zenthar::update(Zenthar::UPDATE_TURN, step.seconds);
        EXPECT_EQ(game().getTick() - before, step.ticks) << step.seconds;
    }
    Zenthar::setBattleTicksPerUpdate(0);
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
        {"reserve to cancel", [&] { return reserve(&request); }, Zenthar::COMMAND_ACCEPTED},
        {"cancel", [&] { return Zenthar::cancelReservedCommand() ? 1 : 0; }, 1},
        {"cancel with none", [&] { return Zenthar::cancelReservedCommand() ? 1 : 0; }, 0},
        {"attach after cancel", [&] { return attach(&request); }, Zenthar::COMMAND_NONE_PENDING},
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
    // The accepted command waits in the queue for its tick, stamped 1; the
    // cancelled one left nothing.
    ASSERT_EQ(game().getCommandManager().getCommandCount(), 1);
    EXPECT_EQ(request.issueTick, 1);
    EXPECT_EQ(request.executeTick, 1);
}

TEST_F(SessionMatchTest, ClientSessionAdapterCarriesTheLogicsSubmissions)
{
    using kv::ClientSession;
    Zenthar::ClientSessionAdapter session;
    EXPECT_FALSE(session.isLoggedIn());
    initAndLogIn(initData());
    EXPECT_TRUE(session.isLoggedIn());
    EXPECT_EQ(session.getAccountId(), PeerMatch::LOCAL_ACCOUNT);
    EXPECT_EQ(session.beginCommandSend(500), ClientSession::SEND_NOT_RUNNING);
    session.setState(Zenthar::RUN_STATE_RUNNING);
    EXPECT_EQ(Zenthar::getState(), Zenthar::RUN_STATE_RUNNING);
    Zenthar::update(Zenthar::UPDATE_TURN, 0.05f);

    // A failed attach is cancelled by the logic; the slot is free again.
    const uint8_t payload[3] = {1, 2, 3};
    EXPECT_EQ(session.beginCommandSend(500), ClientSession::SEND_OK);
    EXPECT_EQ(session.beginCommandSend(500), ClientSession::SEND_ALREADY_PENDING);
    EXPECT_EQ(session.finishCommandSend(501, payload, 3), ClientSession::SEND_TYPE_MISMATCH);
    session.cancelCommandSend();
    EXPECT_EQ(session.finishCommandSend(500, payload, 3), ClientSession::SEND_NONE_PENDING);
    EXPECT_EQ(session.beginCommandSend(500), ClientSession::SEND_OK);
    EXPECT_EQ(session.finishCommandSend(500, payload, 3), ClientSession::SEND_OK);
    ASSERT_EQ(game().getCommandManager().getCommandCount(), 1);
    EXPECT_EQ(game().getCommandManager().getCommand(0)->getPayloadLength(), 3);

    // Thirty seconds in the background: the home catches up every tick, and
    // the command runs and goes out with the end turn.
    const int32_t tick = game().getTick();
    session.catchUp(30);
    EXPECT_EQ(game().getTick(), tick + 600);
    ASSERT_TRUE(script.waitUntil([](BattleScript& s) { return !s.turns().empty(); }));
    EXPECT_EQ(script.turns()[0].commandTypes, (std::vector<int32_t>{500}));
}

TEST_F(SessionMatchTest, CorruptCompressedStateLeavesTheBattleAndIsAskedForAgain)
{
    initAndLogIn(initData());
    Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
    auto link = peer.connection(0);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->sendFrame(21903, 0, {1, 64, 0, 0, 0, 0xde, 0xad, 0xbe, 0xef}));
    ASSERT_TRUE(pumpUntil([&] { return log.contains("Error uncompressing full update"); }));
    EXPECT_EQ(restores, 0);
    EXPECT_FALSE(match.hasBattle());
    EXPECT_TRUE(game().isWaitingForFullUpdate());
    // The request goes out with the next turn update; the peer answers it.
    Zenthar::update(Zenthar::UPDATE_TURN, 0.016f);
    ASSERT_TRUE(script.waitUntil([](BattleScript& s) { return s.stateRequestCount() == 1; }));
    ASSERT_TRUE(pumpUntil([&] { return !game().isWaitingForFullUpdate(); }));
    EXPECT_EQ(match.getChecksum(), script.getBattleChecksum());
}

// The battle over the UDP channel: matchmaking, the channel opened, probes
// until the peer answers, then the check message.
class SessionMatchUdpTest : public SessionMatchTest {
protected:
    void startBattle()
    {
        ASSERT_TRUE(script.enableUdp());
        initAndLogIn(initData());
        Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
        Zenthar::update(Zenthar::UPDATE_TURN, 0.05f);
        ASSERT_EQ(Zenthar::addCommand(matchmakeRecord().release()), 0);
        Zenthar::update(Zenthar::UPDATE_TURN, 0.0f);
        ASSERT_TRUE(pumpUntil([&] { return game().getMaxTick() == 29 && sync.getUdpSocket() != nullptr; }));
        ASSERT_TRUE(pumpUdp([&] { return script.udpCheckCount() == 1; }));
        EXPECT_GE(script.getUdp()->getProbesAnswered(), 1);
    }

    // Both clocks move.
    bool pumpUdp(const std::function<bool()>& condition)
    {
        return transport_test::eventually([&] {
            script.updateUdp(0.05f);
            Zenthar::update(Zenthar::UPDATE_CONNECTION, 0.05f);
            return condition();
        });
    }

    // The peer's next heartbeat, then a frame's worth of battle ticks.
    void playTurn(int32_t turn)
    {
        script.advanceTo(turn * 15);
        ASSERT_TRUE(pumpUdp([&] { return game().getMaxTick() == turn * 15 + 29; })) << turn;
        clock.now += 240;
        Zenthar::update(Zenthar::UPDATE_TURN, 0.24f);
    }

    int32_t tcpFramesOf(int32_t type)
    {
        int32_t count = 0;
        for (const PeerFrame& frame : peer.frames())
            count += frame.type == type ? 1 : 0;
        return count;
    }
};

TEST_F(SessionMatchUdpTest, BattleTrafficTakesTheUdpChannelUntilItFallsSilent)
{
    startBattle();
    for (int32_t turn = 1; turn <= 6; ++turn) {
        playTurn(turn);
        if (turn == 2) {
            submitSpell();
            ASSERT_TRUE(pumpUdp([&] { return script.sectorCommandCount() == 1; }));
        }
    }
    while (game().getTick() < 6 * 15)
        Zenthar::update(Zenthar::UPDATE_TURN, 0.016f);
    EXPECT_FALSE(game().isWaitingForFullUpdate());
    expectCheckpointsMatchHeartbeats(6 * 15);
    EXPECT_EQ(match.getMana(0), script.getBattleMana(0));
    script.advanceTo(game().getTick());
    EXPECT_EQ(match.getChecksum(), script.getBattleChecksum());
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
    request.type = PeerMatch::SPELL_COMMAND_TYPE;
    ASSERT_EQ(Zenthar::reserveCommand(&request), 0);
    ASSERT_EQ(Zenthar::attachCommandPayload(&request), 0);
    EXPECT_EQ(sync.getUdpSocket(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return tcpFramesOf(12904) == 1; }));
}

TEST_F(SessionMatchUdpTest, MidBattleMismatchIsAskedForOverUdpAndRepairedFromTheSnapshot)
{
    startBattle();
    for (int32_t turn = 1; turn <= 4; ++turn)
        playTurn(turn);
    EXPECT_EQ(restores, 1);
    // The client's battle goes its own way: the opponent plays here only,
    // and the battle slips a tick ahead of the turns.
    const std::vector<uint8_t> stray =
        PeerMatch::spellPayload(PeerMatch::OPPONENT_ACCOUNT, match.getHandCard(1, 0), 0, 0);
    ASSERT_EQ(match.executeCommand(PeerMatch::SPELL_COMMAND_TYPE, stray.data(), static_cast<int32_t>(stray.size()), 2),
              0);
    match.tick();
    ASSERT_NE(match.getMana(1), script.getBattleMana(1));
    playTurn(5);
    EXPECT_EQ(game().getTick(), 75);
    EXPECT_TRUE(game().isWaitingForFullUpdate());
    // The request travels over the channel, the state comes back and the
    // battle resumes from the peer's snapshot at its tick.
    Zenthar::update(Zenthar::UPDATE_TURN, 0.016f);
    ASSERT_TRUE(pumpUdp([&] { return script.stateRequestCount() == 1; }));
    ASSERT_TRUE(pumpUdp([&] { return !game().isWaitingForFullUpdate(); }));
    EXPECT_EQ(tcpFramesOf(12903), 0);
    EXPECT_EQ(restores, 2);
    EXPECT_EQ(game().getTick(), 75);
    EXPECT_EQ(match.getTick(), 75);
    EXPECT_EQ(match.getMana(1), script.getBattleMana(1));
    EXPECT_EQ(match.getChecksum(), script.getBattleChecksum());
    checkpoints.clear();
    for (int32_t turn = 6; turn <= 9; ++turn)
        playTurn(turn);
    while (game().getTick() < 9 * 15)
        Zenthar::update(Zenthar::UPDATE_TURN, 0.016f);
    EXPECT_FALSE(game().isWaitingForFullUpdate());
    EXPECT_EQ(script.stateRequestCount(), 1);
    EXPECT_EQ(checkpoints.size(), 4u);
    for (const auto& [tick, checksum] : checkpoints)
        EXPECT_EQ(checksum, script.heartbeatChecksums().at(tick)) << tick;
}

TEST_F(SessionMatchTest, CommandReservedInsideABattleTickHasOneOwner)
{
    initAndLogIn(initData());
    Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
    auto link = peer.connection(0);
    ASSERT_NE(link, nullptr);
    PeerMatch start;
    const std::vector<uint8_t> setUp = script.startRecord();
    ASSERT_GT(start.restore(setUp.data(), static_cast<int32_t>(setUp.size())), 0);
    ASSERT_TRUE(link->sendFrame(21903, 0,
                                BattleScript::sectorStatePayload(BattleScript::stateRecord(*start.getBattle(), 0), false)));
    ASSERT_TRUE(pumpUntil([&] { return game().getMaxTick() == 29; }));
    // The game submits a command from inside a battle tick.
    int32_t submitted = 0;
    Zenthar::setLogicTickCallback([&] {
        match.tick();
        if (submitted++ != 0)
            return;
        CommandSendRequest request;
        request.type = PeerMatch::SPELL_COMMAND_TYPE;
        EXPECT_EQ(Zenthar::reserveCommand(&request), 0);
        EXPECT_EQ(Zenthar::attachCommandPayload(&request), 0);
    });
    Zenthar::update(Zenthar::UPDATE_TURN, 0.05f);
    EXPECT_EQ(sync.getBufferedCommandCount(), 0);
    EXPECT_FALSE(sync.hasPendingCommand());
    ASSERT_TRUE(script.waitUntil([](BattleScript& s) { return s.sectorCommandCount() == 1; }));
}

} // namespace
