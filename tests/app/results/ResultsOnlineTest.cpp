// An online battle against the in-process peer ends in the results: the
// server's result reaches the results state through the dispatcher's seam
// while the battle still runs, the battle screen ends the battle at the
// server's tick, the results are pushed over it and reveal the server's
// crowns, and continue leads through the loading state to the hub.
#include "support/app/SampleSessionFixture.h"

#include "support/ScriptedHomeMessage.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/battle/AppBattleWorld.h"
#include "app/core/MainApp.h"
#include "app/fight/FightSling.h"
#include "app/fight/FightSound.h"
#include "app/fight/StateProtoFootball.h"
#include "app/flow/StateGameLoading.h"
#include "app/results/ResultsServerSeam.h"
#include "app/results/StateGameResults.h"
#include "app/server/AppClientFlow.h"
#include "app/server/AppServerDispatcher.h"
#include "app/server/ClientLogicHookTarget.h"
#include "app/server/ServerHooks.h"
#include "app/states/StateRegistry.h"
#include "battle/match/Match.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/system/File.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/battle/LogicGameBattle.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "online/services/MatchMake.h"
#include "protocol/client/ClientMessageDecoder.h"
#include "server/BattleScript.h"
#include "protocol/session/ClientSessionAdapter.h"
#include "protocol/session/GameMode.h"
#include "protocol/session/SessionTurnSync.h"
#include "protocol/wire/factory/LogicGameMessageFactory.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "visual/world/BattleViewState.h"

namespace {

// Joins the whole client to the in-process peer: the decoder passes server messages to the
// dispatcher, which feeds the client logic and the results seam, while the application object runs
// the screens. Tests alternate between pumping the session and running application frames, as
// neither does the other's work.
class ResultsOnlineFixture : public SampleSessionFixture {
protected:
    void SetUp() override
    {
        SampleSessionFixture::SetUp();
        char pattern[] = "/tmp/kv_resonline_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        f::File::setUserDirectories(m_folder.c_str(), m_folder.c_str());
        f::setScreenSize(1334, 750, 1.0f);
        // A fixed step, so the frame limits in the test's loops stand for the same screen time on
        // each run.
        f::frameDeltaTime = 1.0f / 60.0f;
        app.init();
        dispatcher.setLogic(&logic);
        dispatcher.setResultsSeam(&kv::resultsServerSeam());
        kv::ServerHooks::install(&hooks, 2);
        kv::setFightSoundRecorder(&sounds);
        kv::setFightSling(&sling);
        kv::setFightClientLogic(&logic);
        // Matchmaking drives the change from home to battle: code 2 stops the home logic, code 5
        // starts the battle world and stores the battle, whose pointer the test waits for.
        Zenthar::setMatchmakingDirectCallback([this](int32_t code, int32_t, int32_t) {
            if (code == 2) {
                th::MatchMake::stopHomeLogic();
            } else if (code == 5) {
                battle = world.start(logic);
            }
        });
    }
    void TearDown() override
    {
        // Going home has the peer start its next battle on its own thread,
        // reading the packs the application closes.
        peer.stop();
        // The application goes first, while the world, logic and sling its screens use still
        // exist. The process-wide pointers to this fixture's members are cleared after that,
        // before those members are destroyed.
        if (app.initialised()) {
            app.deinit();
        }
        world.stop(logic);
        kv::battleRunner().stop();
        kv::battleViewState().mirrored = false;
        kv::setFightClientLogic(nullptr);
        kv::setFightSoundRecorder(nullptr);
        kv::setFightSling(nullptr);
        kv::ServerHooks::uninstall();
        Zenthar::setRealtimeMode(1);
        SampleSessionFixture::TearDown();
        f::File::setUserDirectories(nullptr, nullptr);
        std::filesystem::remove_all(m_folder);
    }

    // Hands the session the fixture's own turn sync, so game() reads the same tick limits that the
    // peer's messages move.
    Zenthar::TurnSync* installedTurnSync() override { return &sync; }
    Zenthar::GameMode& game() { return *sync.getGameMode(); }

    void sendScriptedHome()
    {
        OwnHomeDataMessage message;
        ASSERT_TRUE(hometest::scriptHomeMessage(message));
        peerSends(message);
    }
    // One application frame is an update followed by a render; session time does not advance here,
    // the test does that through Zenthar::update.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            app.update();
            app.render();
        }
    }

    // Declaration order matters: the decoder takes the addresses of the factory and dispatcher,
    // the logic those of the session, flow and decoder, and the hooks refer to the logic.
    // Destruction runs in reverse, so users go before what they use.
    Zenthar::SessionTurnSync sync;
    BattleScript script{peer, BattleScript::Options{}};
    LogicGameMessageFactory factory;
    Zenthar::ClientSessionAdapter session;
    kv::AppClientFlow flow;
    kv::AppServerDispatcher dispatcher;
    kv::ClientMessageDecoder decoder{&factory, &dispatcher};
    kv::AppBattleWorld world;
    kv::ClientLogic logic{kv::ClientServices{.session = &session, .appFlow = &flow, .messaging = &decoder}};
    kv::ClientLogicHookTarget hooks{logic};
    // Null until matchmaking reports code 5; owned elsewhere, the fixture only keeps the pointer.
    LogicGameBattle* battle = nullptr;
    std::vector<kv::FightSoundCall> sounds;
    kv::FightSling sling;
    kv::MainApp app{2};
    std::string m_folder;
};

TEST_F(ResultsOnlineFixture, TheServersResultEndsTheBattleInTheResultsAndContinueGoesHome)
{
    initAndLogIn(initData());
    sendScriptedHome();
    // The home arrives as a message, so matchmaking must wait until the dispatcher has installed
    // it.
    ASSERT_TRUE(pumpUntil([&] { return dispatcher.homesInstalled() == 1; }));
    for (int32_t i = 0; i < 3; ++i) {
        Zenthar::update(Zenthar::UPDATE_TURN, 0.05f);
    }
    th::MatchMake::startMatchmaking(1);
    Zenthar::update(Zenthar::UPDATE_TURN, 0.0f);
    // Both conditions are needed: the battle exists, and the tick limit has its starting value of
    // 29, from which the turns below count.
    ASSERT_TRUE(pumpUntil([&] { return battle != nullptr && game().getMaxTick() == 29; }));
    kv::Match& match = *world.match();
    ASSERT_EQ(match.mode, 0) << "an online battle";

    // The battle screen over the hub runs the battle the server steps.
    kv::StateProtoFootball* screen = kv::battleScreen();
    // The listener is attached before the screen is pushed and the battle announced, so events
    // from the first stepped tick reach the screen.
    match.setListener(&screen->battleListener());
    f::StateMachine::replace(kv::StateIdMain);
    f::StateMachine::push(kv::StateProtoFootball::Id, 0);
    screen->onBattleStarted(false);
    // Each turn the peer moves on 15 ticks and the limit follows 29 ahead: 44 after turn 1, 149
    // after turn 8. Waiting for the new limit before advancing the clock lets the client step into
    // ticks the server has already opened.
    for (int32_t turn = 1; turn <= 8; ++turn) {
        script.advanceTo(turn * 15);
        ASSERT_TRUE(pumpUntil([&] { return game().getMaxTick() == turn * 15 + 29; })) << turn;
        // The clock counts milliseconds and the update takes seconds, so both lines advance the
        // same 0.24 s.
        clock.now += 240;
        Zenthar::update(Zenthar::UPDATE_TURN, 0.24f);
        frames(2);
    }
    // The result must meet a battle that is still running; a finished one would not go through the
    // SERVER_RESULT state checked below.
    ASSERT_NE(match.state, kv::Match::FINISHED);
    EXPECT_GE(match.tick, 100) << "the server stepped the battle";

    // The server's result: 2 crowns to 1; the battle ends on the screen.
    kv::StateGameResults* results = kv::resultsState();
    ASSERT_NE(results, nullptr);
    script.sendBattleResult(2, 1);
    ASSERT_TRUE(pumpUntil([&] { return dispatcher.resultsReceived() == 1; }));
    // Checked before another application frame runs, because the frames below take the match on to
    // FINISHED and push the results.
    EXPECT_EQ(match.state, kv::Match::SERVER_RESULT) << "the result holds the running battle";
    for (int i = 0; i < 30 && f::StateMachine::topStateId() != kv::StateGameResults::Id; ++i) {
        frames(1);
    }
    ASSERT_EQ(match.state, kv::Match::FINISHED);
    ASSERT_EQ(f::StateMachine::topStateId(), kv::StateGameResults::Id);
    EXPECT_TRUE(results->hasScores());
    EXPECT_EQ(results->ownCrowns(), 2);
    EXPECT_EQ(results->opponentCrowns(), 1);

    // The loop is bounded so that a reveal that gets stuck fails the assertion after it instead of
    // hanging the test.
    for (int i = 0; i < 2000 && results->phase() != kv::StateGameResults::DonePhase; ++i) {
        frames(1);
    }
    ASSERT_EQ(results->phase(), kv::StateGameResults::DonePhase);
    EXPECT_EQ(results->phaseTrail().front(), 1);
    // 0 is the own side, which won by 2 crowns to 1.
    EXPECT_EQ(results->winnerShown(), 0);
    // Continue only selects loading mode 1 at first; the hub comes to the top during the frames
    // that follow.
    results->onContinue();
    EXPECT_EQ(kv::StateGameLoading::mode(), 1);
    for (int i = 0; i < 300 && f::StateMachine::topStateId() != kv::StateIdMain; ++i) {
        frames(1);
    }
    EXPECT_EQ(f::StateMachine::topStateId(), kv::StateIdMain);
}

}  // namespace
