// Friendly challenges in the running game against the local
// server: a clan mate (a friend by the clan) challenges the player, the
// avatar stream's entry is verified, the hub opens the popup on its received
// panel, the popup closes on the player's acceptance, the acceptance
// reaches the server and the friendly battle starts.
#include "support/app/GamePeerFixture.h"

#include <chrono>
#include <vector>

#include "engine/ui/UINode.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/util/LogicLong.h"
#include "menus/profile/StateMenuFriendlyChallenge.h"
#include "online/services/Alliance.h"
#include "online/social/AvatarReceivers.h"
#include "protocol/localserver/PeerServices.h"
#include "protocol/wire/clan/AllianceJoinOkMessage.h"
#include "protocol/wire/clan/JoinAllianceMessage.h"
#include "protocol/wire/matchmaking/FriendlyChallengeAcceptedMessage.h"
#include "protocol/wire/session/LoginOkMessage.h"
#include "protocol/wire/session/SectorStateMessage.h"
#include "protocol/wire/session/StopHomeLogicMessage.h"
#include "screens/ScreenServices.h"
#include "screens/main/MainNodes.h"
#include "support/DirectChallenge.h"
#include "support/SoakDriver.h"

namespace {

using kv::StateMenuFriendlyChallenge;
constexpr int32_t kBattleScreen = 45;

class FriendlyChallengePeer : public gamepeer::GamePeerFixture {};

TEST_F(FriendlyChallengePeer, AClanMatesChallengeOpensThePopupAndTheAcceptanceReachesTheServer)
{
    constexpr int32_t kFriend = 99902;
    startAs("hub_clan");
    // The clan's members are the player's friends once the clan's data came.
    th::Alliance::askForAllianceData(0, PeerServices::SAMPLE_CLAN_ID);
    ASSERT_TRUE(framesUntil([] { return kv::findSocialRelation(kFriend) >= 0; }));
    const int32_t count = m_server->peer().connectionCount();
    ASSERT_GT(count, 0);
    ASSERT_TRUE(m_server->services().sendFriendChallenge(*m_server->peer().connection(count - 1), kFriend,
                                                         "Up for one?"));
    ASSERT_TRUE(framesUntil([] {
        return f::StateMachine::topStateId() == StateMenuFriendlyChallenge::Id && !f::StateMachine::isTransitioning();
    }));
    StateMenuFriendlyChallenge* popup = StateMenuFriendlyChallenge::instance();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->popupState(), StateMenuFriendlyChallenge::Received);
    f::UINode* received = popup->root()->findChild("BASE_RECEIVED", true);
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(kv::mainnodes::textOf(received->findChild("FRIEND_NAME", true)), "Bo Member");
    EXPECT_EQ(kv::mainnodes::textOf(received->findChild("MESSAGE_TXT", true)), "Up for one?");
    f::UINode* accept = received->findChild("ACCEPT", true);
    ASSERT_NE(accept, nullptr);
    accept->getListener()->invoke(accept, f::UIFunctorBase::Up, nullptr);
    // The acceptance goes with the home's next turn: slow in a sanitizer build.
    EXPECT_TRUE(framesUntil([this] { return m_server->services().friendlyAccepts() == 1; }, 60.0));
    // The acceptance is played: through the loading screen into the battle
    // against the built-in AI in the friend's place.
    EXPECT_TRUE(framesUntil([] { return f::StateMachine::findInStack(kBattleScreen) >= 0; }, 60.0));
    EXPECT_TRUE(logged("(friendly): 0-1 against the built-in AI"));
}

// The profile's friendly button to a friend: the request is sent, the local
// server's friends are never online players, and its failure closes the
// request panel with the offline notice.
TEST_F(FriendlyChallengePeer, AChallengeToAFriendIsSentAndItsFailureClosesTheRequest)
{
    startAs("hub_clan");
    kv::screenServices().openFriendlyChallenge(99901, 4, "Ada Leader", true);
    ASSERT_TRUE(framesUntil([] {
        return f::StateMachine::topStateId() == StateMenuFriendlyChallenge::Id && !f::StateMachine::isTransitioning();
    }));
    StateMenuFriendlyChallenge* popup = StateMenuFriendlyChallenge::instance();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->popupState(), StateMenuFriendlyChallenge::Composing);
    f::UINode* send = popup->root()->findChild("SEND", true);
    ASSERT_NE(send, nullptr);
    send->getListener()->invoke(send, f::UIFunctorBase::Up, nullptr);
    EXPECT_EQ(popup->popupState(), StateMenuFriendlyChallenge::Sent);
    EXPECT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateIdMain; }, 60.0));
}

}  // namespace

namespace {

constexpr std::chrono::seconds kSecondPlayerWait(60);

// Two players of the local server: a second client (a new account that
// joins the sample clan, so a clan mate of the game's player) challenges the
// game's player directly; the game knows the challenger from the clan's
// data, opens the popup, and its acceptance puts both into one battle.
TEST_F(FriendlyChallengePeer, AnotherPlayersChallengeIsAcceptedAndBothEnterTheBattle)
{
    startAs("hub_clan");
    soak_test::SoakClient rival{TransportSettings()};
    ASSERT_TRUE(rival.connect(m_server->getPort()));
    LoginMessage login;
    std::vector<uint8_t> payload;
    ASSERT_TRUE(rival.send(login));
    ASSERT_TRUE(rival.readFrameOfType(soak_test::kSoakLoginOk, &payload, kSecondPlayerWait));
    LoginOkMessage ok;
    ASSERT_TRUE(soak_test::decodeSoakPayload(ok, payload));
    const int32_t rivalLow = ok.getAccountId().lowerInt;
    ok.destruct();
    ASSERT_NE(rivalLow, 1);
    JoinAllianceMessage join;
    join.setAllianceId(LogicLong(0, PeerServices::SAMPLE_CLAN_ID));
    ASSERT_TRUE(rival.send(join));
    ASSERT_TRUE(rival.readFrameOfType(AllianceJoinOkMessage::MESSAGE_TYPE, &payload, kSecondPlayerWait));

    // The game's player sees the rival among the clan's members.
    th::Alliance::askForAllianceData(0, PeerServices::SAMPLE_CLAN_ID);
    ASSERT_TRUE(framesUntil([rivalLow] { return kv::findSocialRelation(rivalLow) >= 0; }));

    ASSERT_TRUE(soak_test::sendDirectChallenge(rival, 1, "Clan mate duel?"));

    ASSERT_TRUE(framesUntil([] {
        return f::StateMachine::topStateId() == StateMenuFriendlyChallenge::Id && !f::StateMachine::isTransitioning();
    }));
    StateMenuFriendlyChallenge* popup = StateMenuFriendlyChallenge::instance();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->popupState(), StateMenuFriendlyChallenge::Received);
    f::UINode* received = popup->root()->findChild("BASE_RECEIVED", true);
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(kv::mainnodes::textOf(received->findChild("MESSAGE_TXT", true)), "Clan mate duel?");
    f::UINode* accept = received->findChild("ACCEPT", true);
    ASSERT_NE(accept, nullptr);
    accept->getListener()->invoke(accept, f::UIFunctorBase::Up, nullptr);

    // The acceptance makes the battle of the two; the rival is told and
    // stops its home, and the game goes into the battle.
    ASSERT_TRUE(framesUntil([this] { return m_server->battlesRunning() == 1; }, 60.0));
    ASSERT_TRUE(rival.readFrameOfType(FriendlyChallengeAcceptedMessage::MESSAGE_TYPE, &payload, kSecondPlayerWait));
    ASSERT_TRUE(rival.readFrameOfType(StopHomeLogicMessage::MESSAGE_TYPE, &payload, kSecondPlayerWait));
    HomeLogicStoppedMessage stopped;
    ASSERT_TRUE(rival.send(stopped));
    EXPECT_TRUE(framesUntil([] { return f::StateMachine::findInStack(kBattleScreen) >= 0; }, 60.0));
    EXPECT_TRUE(rival.readFrameOfType(SectorStateMessage::MESSAGE_TYPE, &payload, kSecondPlayerWait));
    EXPECT_TRUE(logged("(friendly): 0-" + std::to_string(rivalLow) + " against 0-1"));
}

}  // namespace
