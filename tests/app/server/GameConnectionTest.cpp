// The client as korvane runs it (the application over the game connection)
// against the local server in this process, driven by frames and input as a
// player's.
#include "support/app/GamePeerFixture.h"

#include "app/flow/StateGameMatchMake.h"
#include "menus/hub/StateMain.h"

namespace {

class GameConnectionFlow : public gamepeer::GamePeerFixture {
protected:
    void start(int32_t opponentWaitMilliseconds)
    {
        startServer(opponentWaitMilliseconds, true);
        launchGame();
    }
    static kv::StateGameMatchMake* search()
    {
        return dynamic_cast<kv::StateGameMatchMake*>(f::StateMachine::getState(kv::StateGameMatchMake::Id));
    }
    void openSearch()
    {
        auto* hub = dynamic_cast<kv::StateMain*>(f::StateMachine::getState(kv::StateIdMain));
        ASSERT_NE(hub, nullptr);
        hub->requestBattle(0);
        ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateGameMatchMake::Id; }));
        // The server answers the request with its information.
        ASSERT_TRUE(framesUntil([] { return search()->status() == kv::StateGameMatchMake::InfoReceived; }));
    }
};

// A search left with the back button or Escape: the server drops it, says
// the cancel is done, and the client is back on the hub; no battle is ever
// made of it, however long the server would have waited for an opponent.
TEST_F(GameConnectionFlow, ACancelledSearchLeadsBackToTheHubWithoutABattle)
{
    start(8000);
    ASSERT_TRUE(framesUntil(onHub)) << f::StateMachine::topStateId();
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "the back button");
        openSearch();
        if (escape)
            m_app->keyEvent("Escape", true);
        else
            search()->onBack();
        ASSERT_TRUE(framesUntil(onHub)) << "top " << f::StateMachine::topStateId() << " status "
                                        << search()->status();
        EXPECT_EQ(search()->status(), kv::StateGameMatchMake::Leaving);
    }
    EXPECT_TRUE(logged("0-1: search cancelled"));
    EXPECT_FALSE(logged("battle 0")) << "no battle was made";
    EXPECT_TRUE(m_server->battleReports().empty());
    EXPECT_FALSE(kv::battleRunner().isRunning());
}

}  // namespace
