// Friendly challenges in the running game against the local
// server: a clan mate (a friend by the clan) challenges the player, the
// avatar stream's entry is verified, the hub opens the popup on its received
// panel, the popup closes on the player's acceptance, the acceptance
// reaches the server and the friendly battle starts; a decline, a
// withdrawal and each friend's failure reach the popup; a clan mate's
// friendly battle posted in the clan is taken from the clan tab.
#include "support/app/GamePeerFixture.h"

#include <chrono>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/ui/UINode.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/util/LogicLong.h"
#include "menus/profile/StateMenuFriendlyChallenge.h"
#include "online/services/Alliance.h"
#include "online/social/AvatarReceivers.h"
#include "server/PeerServices.h"
#include "protocol/wire/clan/AllianceJoinOkMessage.h"
#include "protocol/wire/clan/JoinAllianceMessage.h"
#include "protocol/wire/matchmaking/FriendlyChallengeAcceptedMessage.h"
#include "protocol/wire/session/LoginOkMessage.h"
#include "protocol/wire/session/SectorStateMessage.h"
#include "protocol/wire/session/StopHomeLogicMessage.h"
#include "menus/hub/StateMain.h"
#include "online/social/ClanStream.h"
#include "online/social/LoginProviders.h"
#include "server/PeerFriendlyChallenges.h"
#include "protocol/wire/avatarstream/AvatarStreamMessage.h"
#include "protocol/wire/avatarstream/FriendlyChallengeAvatarStreamEntry.h"
#include "protocol/wire/matchmaking/CancelFriendlyChallengeDoneMessage.h"
#include "protocol/wire/matchmaking/CancelFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/DeclineFriendlyChallengeMessage.h"
#include "screens/ScreenServices.h"
#include "screens/ToastQueue.h"
#include "screens/main/MainNodes.h"
#include "screens/social/ScreenSocial.h"
#include "screens/social/SocialNodes.h"
#include "support/DirectChallenge.h"
#include "support/SoakDriver.h"

namespace {

using kv::StateMenuFriendlyChallenge;
constexpr int32_t kBattleScreen = 45;

class FriendlyChallengePeer : public gamepeer::GamePeerFixture {
protected:
    void TearDown() override
    {
        StateMenuFriendlyChallenge::setClock(nullptr);
        GamePeerFixture::TearDown();
    }
};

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

// A second client of the local server, logged in and joined to the sample
// clan (so the game's clan mate): its low id, 0 when refused.
int32_t rivalInTheClan(soak_test::SoakClient& rival, int32_t port)
{
    LoginMessage login;
    std::vector<uint8_t> payload;
    if (!rival.connect(port) || !rival.send(login) ||
        !rival.readFrameOfType(soak_test::kSoakLoginOk, &payload, kSecondPlayerWait))
        return 0;
    LoginOkMessage ok;
    const int32_t low = soak_test::decodeSoakPayload(ok, payload) ? ok.getAccountId().lowerInt : 0;
    ok.destruct();
    JoinAllianceMessage join;
    join.setAllianceId(LogicLong(0, PeerServices::SAMPLE_CLAN_ID));
    if (low == 0 || !rival.send(join) ||
        !rival.readFrameOfType(AllianceJoinOkMessage::MESSAGE_TYPE, &payload, kSecondPlayerWait))
        return 0;
    return low;
}

bool toastShown(int32_t text)
{
    const std::string wanted = kv::socialnodes::textByIndex(text);
    for (const kv::Toast& toast : kv::ToastQueue::toasts()) {
        if (toast.text == wanted)
            return true;
    }
    return false;
}

bool popupUp(int32_t popupState)
{
    return f::StateMachine::topStateId() == StateMenuFriendlyChallenge::Id && !f::StateMachine::isTransitioning() &&
           StateMenuFriendlyChallenge::instance() != nullptr &&
           StateMenuFriendlyChallenge::instance()->popupState() == popupState;
}

void press(const char* name)
{
    f::UINode* node = StateMenuFriendlyChallenge::instance()->root()->findChild(name, true);
    ASSERT_NE(node, nullptr) << name;
    node->getListener()->invoke(node, f::UIFunctorBase::Up, nullptr);
}

int64_t g_sendClock = 0;
int64_t sendClock() { return g_sendClock; }

// The rival clan mate answers the game's challenge with a decline: the
// request closes with its notice. The rival's own challenge, withdrawn,
// closes the game's received panel.
TEST_F(FriendlyChallengePeer, AClanMatesDeclineAndWithdrawalReachTheGame)
{
    startAs("hub_clan");
    soak_test::SoakClient rival{TransportSettings()};
    const int32_t rivalLow = rivalInTheClan(rival, m_server->getPort());
    ASSERT_GT(rivalLow, 1);
    th::Alliance::askForAllianceData(0, PeerServices::SAMPLE_CLAN_ID);
    ASSERT_TRUE(framesUntil([rivalLow] { return kv::findSocialRelation(rivalLow) >= 0; }));

    kv::screenServices().openFriendlyChallenge(rivalLow, kv::findSocialRelation(rivalLow), "Rival", true);
    ASSERT_TRUE(framesUntil([] { return popupUp(StateMenuFriendlyChallenge::Composing); }));
    ASSERT_NO_FATAL_FAILURE(press("SEND"));
    ASSERT_EQ(StateMenuFriendlyChallenge::instance()->popupState(), StateMenuFriendlyChallenge::Sent);
    // The challenge leaves with the game's next home turn: frames run meanwhile.
    std::vector<uint8_t> payload;
    ASSERT_TRUE(framesUntil(
        [&] {
            // A wait under 2 ms rounds down to none and reads nothing.
            return rival.readFrameOfType(AvatarStreamMessage::MESSAGE_TYPE, &payload, std::chrono::milliseconds(5));
        },
        60.0));
    AvatarStreamMessage stream;
    ASSERT_TRUE(soak_test::decodeSoakPayload(stream, payload));
    ASSERT_EQ(stream.getEntries().size(), 1);
    const auto* entry = dynamic_cast<const FriendlyChallengeAvatarStreamEntry*>(stream.getEntries().get(0));
    ASSERT_NE(entry, nullptr);
    DeclineFriendlyChallengeMessage decline;
    decline.setChallengerId(LogicLong(0, 1));
    decline.setChallengeEntryId(entry->getEntryId());
    stream.destruct();
    ASSERT_TRUE(rival.send(decline));
    EXPECT_TRUE(framesUntil([] { return toastShown(866); }, 60.0));
    EXPECT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateIdMain; }, 60.0));

    ASSERT_TRUE(soak_test::sendDirectChallenge(rival, 1, "Catch me"));
    ASSERT_TRUE(framesUntil([] { return popupUp(StateMenuFriendlyChallenge::Received); }, 60.0));
    CancelFriendlyChallengeMessage cancel;
    ASSERT_TRUE(rival.send(cancel));
    EXPECT_TRUE(rival.readFrameOfType(CancelFriendlyChallengeDoneMessage::MESSAGE_TYPE, &payload, kSecondPlayerWait));
    EXPECT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateIdMain; }, 60.0));
    EXPECT_EQ(m_server->battlesRunning(), 0);
}

// The game's challenges to its Facebook friends of the local server: each
// friend's failure closes the request with the notice of its reason.
TEST_F(FriendlyChallengePeer, EachFriendsFailureShowsTheNoticeOfItsReason)
{
    startAs("hub_clan");
    // Each send a minute after the last: the popup's limit never holds one back.
    g_sendClock = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count() +
                  StateMenuFriendlyChallenge::SendInterval;
    StateMenuFriendlyChallenge::setClock(sendClock);
    const struct {
        int32_t rank;
        int32_t text;
    } notices[] = {{2, 866}, {3, 863}, {4, 865}, {6, 867}, {7, 864}};
    std::vector<std::string> ids;
    for (const auto& notice : notices)
        ids.push_back("fb-" + std::to_string(notice.rank));
    kv::loginServices().askFacebookFriends(ids);
    const int64_t last = peerfriendly::FACEBOOK_FRIEND_BASE + notices[std::size(notices) - 1].rank;
    ASSERT_TRUE(framesUntil([last] { return kv::findSocialRelation(last) >= 0; }));
    for (const auto& notice : notices) {
        SCOPED_TRACE("fb-" + std::to_string(notice.rank));
        const int64_t friendId = peerfriendly::FACEBOOK_FRIEND_BASE + notice.rank;
        kv::screenServices().openFriendlyChallenge(friendId, kv::findSocialRelation(friendId), "Ranked", true);
        ASSERT_TRUE(framesUntil([] { return popupUp(StateMenuFriendlyChallenge::Composing); }));
        ASSERT_NO_FATAL_FAILURE(press("SEND"));
        EXPECT_TRUE(framesUntil([&notice] { return toastShown(notice.text); }, 60.0));
        EXPECT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateIdMain; }, 60.0));
        g_sendClock += StateMenuFriendlyChallenge::SendInterval;
    }
}

// A clan mate's friendly battle posted in the clan stream, taken through
// the clan tab's button: both enter the battle between them.
TEST_F(FriendlyChallengePeer, AClanMatesPostedBattleIsTakenFromTheClanTab)
{
    startAs("hub_clan");
    soak_test::SoakClient rival{TransportSettings()};
    const int32_t rivalLow = rivalInTheClan(rival, m_server->getPort());
    ASSERT_GT(rivalLow, 1);
    kv::StateMain::instance()->selectTab(kv::ScreenSocial::Tab);
    // The stream comes once the server has played its sample replays: minutes
    // in a sanitizer build on a loaded machine.
    ASSERT_TRUE(framesUntil([] { return !kv::socialMessages().empty(); }, 300.0));
    ASSERT_TRUE(soak_test::sendClanChallenge(rival, "Clan duel?"));
    int64_t posted = 0;
    ASSERT_TRUE(framesUntil(
        [rivalLow, &posted] {
            for (const auto& message : kv::socialMessages()) {
                if (message->kind == kv::SocialMessage::KIND_FRIENDLY_BATTLE && message->senderId == rivalLow)
                    posted = message->messageId;
            }
            return posted != 0;
        },
        60.0));
    // The timeline's accept button of that entry.
    f::UINode* button = nullptr;
    const std::function<void(f::UINode*)> search = [&](f::UINode* node) {
        if (button != nullptr || node == nullptr)
            return;
        if (std::string(node->getName()) == "BUTTON_OK" && node->userValue == static_cast<uint64_t>(posted) &&
            node->getListener() != nullptr)
            button = node;
        for (f::UINode* child : node->getChildren())
            search(child);
    };
    ASSERT_TRUE(framesUntil([&] {
        search(kv::StateMain::instance()->getTabEntry(kv::ScreenSocial::Tab).page);
        return button != nullptr;
    }));
    button->getListener()->invoke(button, f::UIFunctorBase::Up, nullptr);

    ASSERT_TRUE(framesUntil([this] { return m_server->battlesRunning() == 1; }, 60.0));
    std::vector<uint8_t> payload;
    ASSERT_TRUE(rival.readFrameOfType(StopHomeLogicMessage::MESSAGE_TYPE, &payload, kSecondPlayerWait));
    HomeLogicStoppedMessage stopped;
    ASSERT_TRUE(rival.send(stopped));
    EXPECT_TRUE(framesUntil([] { return f::StateMachine::findInStack(kBattleScreen) >= 0; }, 60.0));
    EXPECT_TRUE(rival.readFrameOfType(SectorStateMessage::MESSAGE_TYPE, &payload, kSecondPlayerWait));
    EXPECT_TRUE(logged("(friendly): 0-" + std::to_string(rivalLow) + " against 0-1"));
}

}  // namespace
