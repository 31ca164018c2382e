// An online battle against the local server that loses its way part way
// through: the server's full state is read into the running battle, and the
// screen catches it up once while the battle goes on with the server's.
#include "support/app/GamePeerFixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/fight/StateProtoFootball.h"
#include "battle/match/Match.h"
#include "menus/hub/StateMain.h"
#include "platform/analytics/Analytics.h"
#include "protocol/session/GameMode.h"
#include "protocol/session/SessionServices.h"
#include "protocol/session/SessionTurnSync.h"
#include "support/RecordingAnalyticsSink.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/CameraController.h"

namespace {

class FightReconnectPeer : public gamepeer::GamePeerFixture {
protected:
    FightReconnectPeer() { m_drawn = true; }
    static Zenthar::GameMode* sessionGame()
    {
        auto* sync = dynamic_cast<Zenthar::SessionTurnSync*>(&Zenthar::turnSync());
        return sync != nullptr ? sync->getGameMode() : nullptr;
    }
    static const kv::Match* shownMatch()
    {
        return f::StateMachine::findInStack(kv::StateProtoFootball::Id) >= 0 ? kv::getBattleMatch() : nullptr;
    }
    static size_t countNamed(const kvtest::RecordingAnalyticsSink& sink, const std::string& name)
    {
        return static_cast<size_t>(std::count_if(sink.entries.begin(), sink.entries.end(),
                                                 [&](const auto& entry) { return entry.record.text("name") == name; }));
    }
};

TEST_F(FightReconnectPeer, TheServersFullStateIsCaughtUpOnceAndTheChecksumsStillAgree)
{
    m_battleTicks = 900;
    startServer(0, true);
    startGame();
    auto* hub = dynamic_cast<kv::StateMain*>(f::StateMachine::getState(kv::StateIdMain));
    ASSERT_NE(hub, nullptr);
    hub->requestBattle(0);
    ASSERT_TRUE(framesUntil([] {
        const kv::Match* m = shownMatch();
        return m != nullptr && m->state == kv::Match::RUNNING && m->tick >= 300;
    }, 40.0)) << "top " << f::StateMachine::topStateId() << " match "
              << (kv::getBattleMatch() != nullptr ? kv::getBattleMatch()->tick : -1) << " state "
              << (kv::getBattleMatch() != nullptr ? kv::getBattleMatch()->state : -1);
    Zenthar::GameMode* game = sessionGame();
    ASSERT_NE(game, nullptr);

    kvtest::RecordingAnalyticsSink sink;
    kv::Analytics::setSink(&sink);
    // The camera in flight far off: a caught-up state lands it at once.
    kv::battleCamera().progress = 0.0f;
    kv::battleCamera().eye[0] = 40.0f;
    const int32_t before = kv::getBattleMatch()->tick;
    // The client lost its way (as after a reconnect): it asks for the
    // server's state and waits for it.
    game->requireFullState();
    bool caughtUp = false;
    int32_t deltaSeen = 0;
    ASSERT_TRUE(framesUntil([&] {
        if (countNamed(sink, "FULL SYNC") == 0)
            return false;
        const kv::Match* m = kv::getBattleMatch();
        caughtUp = m != nullptr && m->tick == game->getTick();
        deltaSeen = kv::lastCatchUpTickDelta();
        return true;
    }, 20.0));
    EXPECT_TRUE(caughtUp) << "the world's tick is the session's";
    EXPECT_GT(kv::battleCamera().progress, 1.0f) << "snapped";
    EXPECT_FLOAT_EQ(kv::battleCamera().eye[0], kv::battleCamera().targetEye[0]);
    EXPECT_FLOAT_EQ(kv::battleFieldClip(kv::getBattleMatch()->world)[0], -16.0f);
    EXPECT_NE(deltaSeen, 0) << "from tick " << before;
    EXPECT_EQ(countNamed(sink, "FULL SYNC from Server"), 1u);

    ASSERT_TRUE(m_server->waitForBattleReports(1, std::chrono::milliseconds(0)) ||
                framesUntil([&] { return !m_server->battleReports().empty(); }, 40.0));
    kv::Analytics::setSink(nullptr);
    EXPECT_EQ(countNamed(sink, "FULL SYNC"), 1u) << "reported once";
    const LocalServer::BattleReport report = m_server->battleReports().at(0);
    EXPECT_EQ(report.statesResent, 1);
    EXPECT_EQ(report.checksumMismatches, 0);
    EXPECT_GT(report.checksumsCompared, 0);
    kv::Analytics::resetState();
}

}  // namespace
