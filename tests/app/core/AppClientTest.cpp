#include "protocol/session/SessionTestSupport.h"

#include "support/HeadlessDataFixture.h"
#include "support/ScriptedHome.h"
#include "support/StaticDataFixture.h"
#include "support/app/RecordingAppServices.h"

#include <memory>

#include "app/battle/AppBattleWorld.h"
#include "app/core/AppClient.h"
#include "app/server/AppServerDispatcher.h"
#include "app/server/ClientLogicHookTarget.h"
#include "battle/runner/BattleRunner.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "protocol/localserver/PeerMatch.h"

namespace {

class AppClientTest : public session_test::SessionFixture {
protected:
    static void SetUpTestSuite()
    {
        headlessdata::load();
        ASSERT_TRUE(statictest::loadSample());
    }
    static void TearDownTestSuite() { headlessdata::release(); }
    apptest::RecordingAppServices services;
};

// The assembled client against the in-process peer: its hooks and versions
// go to the session, the server's home becomes the logic's, a matchmade
// battle gets the application's match, and the client leaves the session
// without hooks when it goes.
TEST_F(AppClientTest, AssembledClientTakesItsHomeAndBattle)
{
    auto client = std::make_unique<kv::AppClient>();
    client->setupServerConnection(2);
    initAndLogIn(initData());

    auto avatar = std::unique_ptr<LogicClientAvatar>(LogicClientAvatar::createNewAvatar());
    OwnHomeDataMessage::OwnedHome home(new LogicGameHome());
    home->setAvatar(avatar.get());
    ASSERT_TRUE(hometest::scriptHome(*home, *avatar));
    OwnHomeDataMessage message;
    message.setHome(std::move(home));
    message.setAvatar(std::move(avatar));
    peerSends(message);
    ASSERT_TRUE(pumpUntil([&] { return client->dispatcher().homesInstalled() == 1; }));
    EXPECT_EQ(client->logic().getClientState(), kv::ClientLogic::STATE_HOME);

    ASSERT_NE(client->startMatchmadeBattle(), nullptr);
    EXPECT_EQ(client->logic().getClientState(), kv::ClientLogic::STATE_BATTLE);
    EXPECT_EQ(kv::battleRunner().currentMatch(), client->battleWorld().match());
    const std::vector<uint8_t> record = PeerMatch::setUpRecord(3);
    const Zenthar::SessionCallbacks& cb = Zenthar::getCallbacks();
    ASSERT_TRUE(cb.restoreState);
    EXPECT_EQ(cb.restoreState(record.data(), static_cast<int32_t>(record.size()), 1),
              static_cast<int32_t>(record.size()));
    client->stopBattle();
    EXPECT_EQ(client->logic().getGameBattle(), nullptr);
    EXPECT_FALSE(kv::battleRunner().isRunning());

    // A battle the server resumes at login starts through the resume hook.
    client->logic().setClientState(kv::ClientLogic::STATE_HOME);
    EXPECT_EQ(cb.restoreState(record.data(), static_cast<int32_t>(record.size()), 1),
              static_cast<int32_t>(record.size()));
    EXPECT_NE(client->logic().getGameBattle(), nullptr);

    client.reset();
    EXPECT_FALSE(Zenthar::getCallbacks().restoreState);
    EXPECT_FALSE(Zenthar::getCallbacks().logicTick);
    EXPECT_FALSE(kv::battleRunner().isRunning());
}

}  // namespace
