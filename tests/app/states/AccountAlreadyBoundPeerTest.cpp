// The already-bound answer through the application: the server names
// another account for the player's Facebook login, the hub opens the popup,
// and loading that account logs the game in as it.
#include "support/app/GamePeerFixture.h"

#include "app/platform/ApplicationSeams.h"
#include "engine/ui/state/StateMachine.h"
#include "menus/account/StateMenuAccountAlreadyBound.h"
#include "server/PeerMessages.h"
#include "protocol/wire/account/FacebookAccountAlreadyBoundMessage.h"
#include "support/app/AccountFixtures.h"

namespace {

class AccountAlreadyBoundPeer : public gamepeer::GamePeerFixture {
protected:
    // The server's answer to a Facebook bind whose id belongs to account 0-2.
    void sendBoundElsewhere(const std::string& token)
    {
        const int32_t count = m_server->peer().connectionCount();
        std::shared_ptr<PeerConnection> link = count > 0 ? m_server->peer().connection(count - 1) : nullptr;
        ASSERT_NE(link, nullptr);
        FacebookAccountAlreadyBoundMessage answer;
        BoundAccountRecord& account = answer.getAccount();
        account.setAccountId(LogicLong(0, 2));
        account.setPassToken(std::make_unique<String>(token.c_str()));
        account.setFirstDisplayText(std::make_unique<String>("Fixture"));
        account.setDisplayNumber(3100);
        account.setSocialId(std::make_unique<String>("fb-77"));
        ASSERT_TRUE(PeerMessages::send(*link, answer));
    }
    kv::StateMenuAccountAlreadyBound* popupOnTop()
    {
        if (!framesUntil([] {
                return f::StateMachine::topStateId() == kv::StateMenuAccountAlreadyBound::Id &&
                       !f::StateMachine::isTransitioning();
            }))
            return nullptr;
        return dynamic_cast<kv::StateMenuAccountAlreadyBound*>(f::StateMachine::topState());
    }
};

TEST_F(AccountAlreadyBoundPeer, LoadingTheOfferedAccountLogsTheGameInAsIt)
{
    // The other account (0-2) first: the game's key store then names 0-1.
    const accountfixtures::Written other = accountfixtures::writeAccountFile("shop_gems_500", m_home + "/server", 2);
    ASSERT_TRUE(other.ok) << other.refusal;
    startAs("hub_chests");
    ASSERT_TRUE(logged("account 0-1: loaded its save"));
    sendBoundElsewhere(other.passToken);
    kv::StateMenuAccountAlreadyBound* popup = popupOnTop();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(kv::StateMenuAccountAlreadyBound::situation(), kv::StateMenuAccountAlreadyBound::LoadOther);
    popup->onAccept(nullptr, f::UIFunctorBase::Up, nullptr);

    EXPECT_TRUE(framesUntil([this] { return logged("account 0-2: loaded its save") && onHub(); }, 40.0));
    kv::ApplicationKeyStore keys;
    EXPECT_STREQ(keys.get(String("Low_PROD")).c_str(), "2");
    EXPECT_STREQ(keys.get(String("Pass_PROD")).c_str(), other.passToken.c_str());
}

// Declining reopens the popup from the hub, now offering to bind the login
// to the current account; nothing is stored.
TEST_F(AccountAlreadyBoundPeer, DecliningReopensThePopupOfferingTheBind)
{
    const accountfixtures::Written other = accountfixtures::writeAccountFile("shop_gems_500", m_home + "/server", 2);
    ASSERT_TRUE(other.ok) << other.refusal;
    startAs("hub_chests");
    sendBoundElsewhere(other.passToken);
    kv::StateMenuAccountAlreadyBound* popup = popupOnTop();
    ASSERT_NE(popup, nullptr);
    popup->onDecline(nullptr, f::UIFunctorBase::Up, nullptr);
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::findInStack(kv::StateMenuAccountAlreadyBound::Id) < 0; }));
    popup = popupOnTop();
    ASSERT_NE(popup, nullptr) << "the hub opens it again";
    EXPECT_EQ(kv::StateMenuAccountAlreadyBound::situation(), kv::StateMenuAccountAlreadyBound::BindAfterDecline);
    popup->onAccept(nullptr, f::UIFunctorBase::Up, nullptr);
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::findInStack(kv::StateMenuAccountAlreadyBound::Id) < 0; }));
    kv::ApplicationKeyStore keys;
    EXPECT_STREQ(keys.get(String("Low_PROD")).c_str(), "1");
    EXPECT_FALSE(logged("account 0-2: loaded"));
}

}  // namespace
