// The cheats menu in the game against the local server: a cheat's debug
// command reaches the saved home when the server runs cheats, and is
// dropped as a real server drops it when it does not.
#include "support/app/GamePeerFixture.h"

#include "engine/ui/state/StateMachine.h"
#include "menus/dev/StateMenuCheats.h"

namespace {

class CheatsPeer : public gamepeer::GamePeerFixture {
protected:
    // Opens the menu as "debug push 49" does, adds gold, logs in again: the
    // gold the server's home holds.
    int32_t goldAfterTheGoldCheat()
    {
        startServer(LocalServer::Options().opponentWaitMilliseconds, true);
        startGame();
        const int32_t before = ownAvatar()->getGold();
        f::StateMachine::push(kv::StateMenuCheats::Id, 1);
        auto* cheats = dynamic_cast<kv::StateMenuCheats*>(f::StateMachine::getState(kv::StateMenuCheats::Id));
        EXPECT_NE(cheats, nullptr);
        if (cheats == nullptr)
            return 0;
        const int32_t saved = m_server->homeTurnsSaved();
        cheats->runCheat(0);
        EXPECT_TRUE(framesUntil([&] { return m_server->homeTurnsSaved() > saved; })) << "the turn with the cheat";
        f::StateMachine::pop();
        loginAgain();
        return ownAvatar()->getGold() - before;
    }
};

TEST_F(CheatsPeer, AServerRunningCheatsAddsTheGold)
{
    m_cheats = true;
    EXPECT_EQ(goldAfterTheGoldCheat(), 10000);
}

TEST_F(CheatsPeer, AServerWithoutCheatsDropsThem)
{
    EXPECT_EQ(goldAfterTheGoldCheat(), 0);
}

}  // namespace
