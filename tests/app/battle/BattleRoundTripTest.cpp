#include "support/app/SampleSessionFixture.h"

#include "support/ScriptedHomeMessage.h"
#include "support/app/RecordingAppServices.h"

#include <atomic>
#include <map>
#include <memory>

#include "app/battle/AppBattleWorld.h"
#include "app/server/AppClientFlow.h"
#include "app/server/AppServerDispatcher.h"
#include "app/server/ClientLogicHookTarget.h"
#include "battle/ai/BattleHome.h"
#include "battle/match/Match.h"
#include "battle/runner/BattleRunner.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/OpponentNames.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/battle/LogicGameBattle.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/records/LogicChallengeProgress.h"
#include "online/services/MatchMake.h"
#include "protocol/client/ClientMessageDecoder.h"
#include "protocol/session/ClientSessionAdapter.h"
#include "protocol/session/GameMode.h"
#include "protocol/session/MessageManager.h"
#include "protocol/session/Session.h"
#include "protocol/session/SessionTurnSync.h"
#include "protocol/wire/factory/LogicGameMessageFactory.h"
#include "protocol/wire/home/BattleResultMessage.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "app/server/ServerHooks.h"
#include "server/BattleScript.h"
#include "server/PeerFrame.h"

namespace {

constexpr int32_t kRoundTripGoHomeType = 14101;

// The hooks over the client logic, keeping the battle's checksum at every
// fifteenth tick (where the server's heartbeats carry theirs).
class CheckpointHookTarget : public kv::ClientLogicHookTarget {
public:
    using ClientLogicHookTarget::ClientLogicHookTarget;
    void tickBattle() override
    {
        ClientLogicHookTarget::tickBattle();
        const kv::Match* match = world != nullptr ? world->match() : nullptr;
        if (match != nullptr && match->tick % 15 == 0) {
            checkpoints[match->tick] = battleChecksum();
        }
    }
    const kv::AppBattleWorld* world = nullptr;
    std::map<int32_t, int32_t> checkpoints;
};

class RecordingResults : public kv::AppServerDispatcher::ResultsSeam {
public:
    void onBattleResult(QuillonMessage& message) override
    {
        auto* result = dynamic_cast<BattleResultMessage*>(&message);
        scores.push_back(result != nullptr ? result->getValue9() * 10 + result->getValue10() : -1);
    }
    std::vector<int32_t> scores;
};

// The application's side of a whole battle against the in-process peer:
// the server's home installed, matchmaking, the battle created by the
// client logic over the application's match, stepped by the session's
// ticks with the checksums of the server, the result, and the next home.
class BattleRoundTripTest : public SampleSessionFixture {
protected:
    void SetUp() override
    {
        SampleSessionFixture::SetUp();
        dispatcher.setLogic(&logic);
        dispatcher.setResultsSeam(&results);
        hooks.world = &world;
        kv::ServerHooks::install(&hooks, 2);
        // The matchmaking screen's part: stop the home when the server asks,
        // start the battle when it found one (before its state arrives).
        Zenthar::setMatchmakingDirectCallback([this](int32_t code, int32_t, int32_t) {
            matchmakingCodes.push_back(code);
            if (code == 2) {
                th::MatchMake::stopHomeLogic();
            } else if (code == 5) {
                battle = world.start(logic);
            }
        });
        // The server answers go-home with the next home (sent below).
        peer.onType(kRoundTripGoHomeType, [this](PeerConnection&, const PeerFrame&) { ++goHomes; });
    }

    void TearDown() override
    {
        world.stop(logic);
        kv::ServerHooks::uninstall();
        Zenthar::setRealtimeMode(1);
        SampleSessionFixture::TearDown();
    }

    Zenthar::TurnSync* installedTurnSync() override { return &sync; }
    Zenthar::GameMode& game() { return *sync.getGameMode(); }

    void sendScriptedHome()
    {
        OwnHomeDataMessage message;
        ASSERT_TRUE(hometest::scriptHomeMessage(message));
        peerSends(message);
    }

    Zenthar::SessionTurnSync sync;
    BattleScript script{peer, BattleScript::Options{}};
    apptest::RecordingAppServices services;
    LogicGameMessageFactory factory;
    Zenthar::ClientSessionAdapter session;
    kv::AppClientFlow flow;
    kv::AppServerDispatcher dispatcher;
    kv::ClientMessageDecoder decoder{&factory, &dispatcher};
    // Outlives the logic: the logic's battle drives its match.
    kv::AppBattleWorld world;
    kv::ClientLogic logic{kv::ClientServices{.session = &session, .appFlow = &flow, .messaging = &decoder}};
    CheckpointHookTarget hooks{logic};
    RecordingResults results;
    LogicGameBattle* battle = nullptr;
    std::vector<int32_t> matchmakingCodes;
    std::atomic<int32_t> goHomes{0};
};

TEST_F(BattleRoundTripTest, HomeToBattleToResultsAndTheNextHome)
{
    initAndLogIn(initData());
    sendScriptedHome();
    ASSERT_TRUE(pumpUntil([&] { return dispatcher.homesInstalled() == 1; }));
    ASSERT_EQ(logic.getClientState(), kv::ClientLogic::STATE_HOME);
    for (int32_t i = 0; i < 3; ++i) {
        Zenthar::update(Zenthar::UPDATE_TURN, 0.05f);
    }

    th::MatchMake::startMatchmaking(1);
    Zenthar::update(Zenthar::UPDATE_TURN, 0.0f);
    ASSERT_TRUE(pumpUntil([&] { return battle != nullptr && game().getMaxTick() == 29; }));
    EXPECT_EQ(matchmakingCodes, (std::vector<int32_t>{0, 2, 5}));
    EXPECT_EQ(logic.getClientState(), kv::ClientLogic::STATE_BATTLE);
    EXPECT_EQ(logic.getGameBattle(), battle);
    kv::Match& match = *world.match();
    EXPECT_EQ(kv::battleRunner().currentMatch(), &match);

    // The match asks the client logic's home: its cards, bot names and the
    // tier of the challenge in progress.
    const LogicGameHome& home = *logic.getHome();
    EXPECT_EQ(match.home().getOwnedCardCount(), home.getSpellCount());
    EXPECT_GT(match.home().getOwnedCardCount(), 0);
    EXPECT_EQ(match.home().getBotName(1, 2), std::string(getBotName(1, 2).c_str()));
    EXPECT_FALSE(match.home().getBotName(1, 2).empty());
    const LogicChallengeProgress& challenge = *home.getChallengeProgress();
    EXPECT_EQ(match.home().getChallengeDifficulty(challenge.getCurrentChallenge()),
              LogicStaticData::getChallengeDifficulty(challenge.getCurrentChallenge(), challenge.getProgress(0)));
    EXPECT_EQ(battle->getChecksum(), script.getBattleChecksum());

    const int32_t outOfSync = kv::ServerHooks::outOfSyncCount();
    const int32_t manaAtStart = match.players[0].mana;
    for (int32_t turn = 1; turn <= 12; ++turn) {
        script.advanceTo(turn * 15);
        ASSERT_TRUE(pumpUntil([&] { return game().getMaxTick() == turn * 15 + 29; })) << turn;
        clock.now += 240;
        Zenthar::update(Zenthar::UPDATE_TURN, 0.24f);
        if (turn == 3) {
            // The player's card goes out through the client logic and comes
            // back as the server's command for the battle.
            const int32_t before = script.sectorCommandCount();
            EXPECT_EQ(logic.sendDoSpellCommand(match.players[0].deck.hand[0], 0, 0, 0, 0), 0);
            EXPECT_TRUE(script.waitUntil([&](BattleScript& s) { return s.sectorCommandCount() == before + 1; }));
        }
    }
    while (game().getTick() < 12 * 15) {
        Zenthar::update(Zenthar::UPDATE_TURN, 0.016f);
    }
    const std::map<int32_t, int32_t> heartbeats = script.heartbeatChecksums();
    for (int32_t tick = 15; tick <= 12 * 15; tick += 15) {
        ASSERT_EQ(heartbeats.count(tick), 1u) << tick;
        ASSERT_EQ(hooks.checkpoints.count(tick), 1u) << tick;
        EXPECT_EQ(hooks.checkpoints.at(tick), heartbeats.at(tick)) << tick;
    }
    EXPECT_EQ(kv::ServerHooks::outOfSyncCount(), outOfSync);
    EXPECT_EQ(script.stateRequestCount(), 0);
    EXPECT_NE(match.players[0].mana, manaAtStart);
    EXPECT_EQ(match.players[0].mana, script.getBattleMana(0));
    script.advanceTo(game().getTick());
    EXPECT_EQ(battle->getChecksum(), script.getBattleChecksum());

    // The result reaches the results seam and the session asks to go home.
    script.sendBattleResult(3, 1);
    ASSERT_TRUE(pumpUntil([&] { return !results.scores.empty() && goHomes == 1; }));
    EXPECT_EQ(results.scores, (std::vector<int32_t>{31}));
    EXPECT_EQ(Zenthar::getRealtimeMode(), 0);

    // The next home replaces the home; the battle logic stays for the
    // results screen.
    sendScriptedHome();
    ASSERT_TRUE(pumpUntil([&] { return dispatcher.homesInstalled() == 2; }));
    EXPECT_EQ(logic.getClientState(), kv::ClientLogic::STATE_HOME);
    EXPECT_NE(logic.getHome(), nullptr);
    EXPECT_EQ(logic.getGameBattle(), battle);
    EXPECT_EQ(session.getState(), Zenthar::RUN_STATE_RUNNING);
    EXPECT_EQ(dispatcher.messagesDropped(), 0);
}

}  // namespace
