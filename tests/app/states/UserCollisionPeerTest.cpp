// The account conflict found by the game itself: when the Facebook login
// connects, the game asks the local server's web side whether its id is
// bound elsewhere, and the server's answer (the id held by account 0-2)
// fills the conflict record, so the hub offers the choice of account.
#include "support/app/GamePeerFixture.h"

#include "engine/ui/state/StateMachine.h"
#include "online/social/LoginProviders.h"
#include "online/web/OnlineController.h"
#include "online/web/WebApi.h"
#include "server/PeerServices.h"
#include "support/app/AccountFixtures.h"

namespace {

constexpr int32_t kConflictState = 36;

class UserCollisionPeer : public gamepeer::GamePeerFixture {
protected:
    void TearDown() override
    {
        if (kv::Online::ApiUser* user = kv::Online::controller().user())
            user->clearCollision();
        GamePeerFixture::TearDown();
        kv::Online::setApiHost("127.0.0.1:8380");
    }
};

TEST_F(UserCollisionPeer, AFacebookIdHeldByAnotherAccountOpensTheChoiceOfAccount)
{
    const accountfixtures::Written other = accountfixtures::writeAccountFile("shop_gems_500", m_home + "/server", 2);
    ASSERT_TRUE(other.ok) << other.refusal;
    const accountfixtures::Written own = accountfixtures::writeAccountFile("hub_chests", m_home + "/server", 1);
    ASSERT_TRUE(own.ok) << own.refusal;
    startServer();
    const std::string web = m_server->getContentUrl();
    kv::Online::setApiHost(web.substr(7, web.find('/', 7) - 7));
    startGame();
    m_server->services().bindFacebookId("fb-77", 2);

    kv::Login::Provider* facebook = kv::LoginProviders::get(kv::LoginProviders::kFacebook);
    ASSERT_NE(facebook, nullptr);
    facebook->setBoundId("fb-77");
    kv::LoginProviders::onProviderConnected(kv::LoginProviders::kFacebook, kv::Login::Provider::StateConnected);
    // The game server's answer to the same bind opens the already-bound
    // popup first; the hub offers the choice once it is on top again.
    ASSERT_TRUE(framesUntil([] {
        return kv::Online::controller().user()->getCollisionState().state != 0 &&
               f::StateMachine::topStateId() != 0 && !f::StateMachine::isTransitioning();
    }));
    if (f::StateMachine::topStateId() != kConflictState)
        f::StateMachine::requestPop();
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kConflictState; }))
        << f::StateMachine::topStateId();
    const kv::Online::ApiUser::Collision& record = kv::Online::controller().user()->getCollisionState();
    EXPECT_EQ(record.state, 3) << "a Facebook conflict";
    EXPECT_EQ(record.userId, "0-2");
    EXPECT_EQ(record.name, "Fixture");
    EXPECT_TRUE(logged("account 0-1: its Facebook id is bound to 0-2"));
}

}  // namespace
