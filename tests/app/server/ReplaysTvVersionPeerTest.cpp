// The replays tab against the local server on a home of an older TV
// version: asking for the TV list forgets every seen TV replay (all the
// removals of one frame reach the server), the server keeps the client's
// version on the home, and the next login neither resets again nor loses
// a replay seen since.
#include "support/app/GamePeerFixture.h"

#include "logic/home/LogicGameHome.h"
#include "menus/hub/StateMain.h"
#include "online/services/ActivityLog.h"
#include "protocol/session/Session.h"
#include "screens/replays/ScreenReplays.h"
#include "support/app/AccountFixtures.h"

namespace {

class ReplaysTvVersionPeer : public gamepeer::GamePeerFixture {
protected:
    static LogicGameHome* home() { return ownHome(); }
    static bool currentVersion(const LogicGameHome& h)
    {
        return h.isTvVersion(Zenthar::getMajorVersion(), Zenthar::getBuildVersion(), Zenthar::getContentVersion());
    }
    void openReplaysTab()
    {
        kv::StateMain* hub = kv::StateMain::instance();
        ASSERT_NE(hub, nullptr);
        hub->selectTab(kv::ScreenReplays::Tab);
        for (int i = 0; i < 30; ++i)
            frame();
    }
};

TEST_F(ReplaysTvVersionPeer, AnOlderTvVersionForgetsTheSeenReplaysOnce)
{
    startAs("replays_tv_outdated");
    ASSERT_NE(home(), nullptr);
    ASSERT_EQ(home()->getSeenReplayCount(), 3);
    ASSERT_FALSE(currentVersion(*home()));

    const int32_t saved = m_server->homeTurnsSaved();
    openReplaysTab();
    ASSERT_TRUE(framesUntil([] { return home()->getSeenReplayCount() == 0; }));
    ASSERT_TRUE(framesUntil([&] { return m_server->homeTurnsSaved() > saved; }, 60.0));
    EXPECT_FALSE(logged("command 524 failed"));
    const OwnHomeDataMessage::OwnedHome server = accountfixtures::savedHome(m_home + "/server", 1);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->getSeenReplayCount(), 0) << "every removal of the frame arrived";
    EXPECT_TRUE(currentVersion(*server)) << "the server keeps the version the list was asked with";

    // A replay seen after the reset survives the next login's tab.
    const int32_t before = m_server->homeTurnsSaved();
    th::ActivityLog::markTvReplaySeen(0, 4);
    ASSERT_TRUE(framesUntil([] { return home()->getSeenReplayCount() == 1; }));
    ASSERT_TRUE(framesUntil([&] { return m_server->homeTurnsSaved() > before; }, 60.0));
    loginAgain();
    ASSERT_NE(home(), nullptr);
    EXPECT_TRUE(currentVersion(*home()));
    openReplaysTab();
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(home()->getSeenReplayCount(), 1);
    EXPECT_TRUE(home()->hasSeenReplay(4));
}

}  // namespace
