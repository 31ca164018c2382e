// The hub's services in the game against the local server: what the hub
// asks of the application when the player is back on it.
#include "support/app/AccountFixtures.h"
#include "support/app/GamePeerFixture.h"

#include <vector>

#include "app/platform/AppClientSeams.h"
#include "audio/AudioMusic.h"
#include "engine/ui/state/StateMachine.h"
#include "app/flow/FlowServices.h"
#include "app/save/LocalSave.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "menus/clan/StateMenuReceivedDonations.h"
#include "menus/account/StateMenuAccountAlreadyBound.h"
#include "menus/account/StateMenuPopupReminder.h"
#include "menus/shop/PurchasePopups.h"
#include "menus/hub/StateMain.h"
#include "menus/progress/StateMenuPlayerLevelUp.h"
#include "online/web/AvatarStreamStores.h"
#include "platform/services/Platform.h"
#include "logic/commands/server/LogicShopSeedChangedCommand.h"
#include "screens/ScreenServices.h"
#include "screens/ToolTip.h"
#include "screens/bars/ResourceBarMain.h"
#include "screens/bars/ResourceFlyIn.h"

namespace {

class HubServicesPeer : public gamepeer::GamePeerFixture {};

// On the hub the menu's music plays and the screen may sleep again.
TEST_F(HubServicesPeer, TheHubPlaysTheMenuMusic)
{
    kv::AudioMusic::playMusic(0);
    f::Platform::setIdleTimerDisabled(true);
    startServer(LocalServer::Options().opponentWaitMilliseconds, true);
    startGame();
    EXPECT_EQ(kv::AudioMusic::requestedTrack(), kv::AudioMusic::MENU_MUSIC);
    EXPECT_FALSE(f::Platform::isIdleTimerDisabled());
}

// A clanmate's cards named in the hub's toast: the unit's name in the
// player's language, nothing for an id outside the table.
TEST_F(HubServicesPeer, CardsAreNamedInThePlayersLanguage)
{
    startServer(LocalServer::Options().opponentWaitMilliseconds, true);
    startGame();
    EXPECT_EQ(kv::screenServices().cardName(1), "Twig Archer");
    EXPECT_EQ(kv::screenServices().cardName(-1), "");
    EXPECT_EQ(kv::screenServices().cardName(100000), "");
}

// Crowns fly to the crown chest's counter on the main page (they flew to
// the screen's corner when nothing named their target).
TEST_F(HubServicesPeer, CrownsFlyToTheCrownChestsCounter)
{
    startServer(LocalServer::Options().opponentWaitMilliseconds, true);
    startGame();
    kv::StateMain* hub = kv::StateMain::instance();
    ASSERT_NE(hub, nullptr);
    // The counter sits on the crown panel, which stands beside the main
    // page on the strip.
    f::UINode* panel = hub->mainTopNode();
    ASSERT_NE(panel, nullptr);
    f::UINode* icon = panel->findChild("ICON_GEARS", true);
    ASSERT_NE(icon, nullptr);
    float target[3] = {};
    kv::resourceFlyIn().targetOf(4, target);
    EXPECT_TRUE(target[0] != 0.0f || target[1] != 0.0f);
    const f::Vector3 at = icon->getWorldPosition();
    EXPECT_FLOAT_EQ(target[0], at.x);
    EXPECT_FLOAT_EQ(target[1], at.y);
}

// A tap on a counter of the top bar explains it in a tooltip below it.
TEST_F(HubServicesPeer, ATapOnACounterExplainsIt)
{
    startServer(LocalServer::Options().opponentWaitMilliseconds, true);
    startGame();
    kv::StateMain* hub = kv::StateMain::instance();
    ASSERT_NE(hub, nullptr);
    for (const char* counter : {"COINS", "GEMS", "TROPHIES", "XP"}) {
        SCOPED_TRACE(counter);
        f::UINode* node = hub->resourceBar().node(counter);
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->getListener(), nullptr);
        const size_t before = kv::ToolTipManager::openCount();
        node->getListener()->invoke(node, f::UIFunctorBase::Up, nullptr);
        EXPECT_EQ(kv::ToolTipManager::openCount(), before + 1);
    }
}

// The shop tab's badge: the shop counts as seen today once its tab opened.
TEST_F(HubServicesPeer, OpeningTheShopTabSeesTheShopsDay)
{
    startServer(LocalServer::Options().opponentWaitMilliseconds, true);
    startGame();
    // A new shop day from the server: not seen yet.
    LogicShopSeedChangedCommand day;
    day.setDay(1800, 4, 200);
    std::shared_ptr<PeerConnection> link = m_server->peer().connection(m_server->peer().connectionCount() - 1);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(PeerMessages::sendServerCommand(*link, day, 902));
    ASSERT_TRUE(framesUntil([] { return !kv::screenServices().barValues().shopSeenToday; }, 3.0));
    kv::StateMain* hub = kv::StateMain::instance();
    ASSERT_NE(hub, nullptr);
    hub->selectTab(0);
    EXPECT_TRUE(framesUntil([] { return kv::screenServices().barValues().shopSeenToday; }, 3.0));
}

// What waits for the player after a time away opens one popup at a time, in
// the hub's order: the account already bound, received donations, a friendly
// challenge, the level-up, the social reminder, the free gems; each only once
// the one before it closed.
TEST_F(HubServicesPeer, WaitingPopupsOpenOneAfterAnotherInTheHubsOrder)
{
    startServer(LocalServer::Options().opponentWaitMilliseconds, true);
    startGame();
    kv::appHubScreen().takeSecondRefresh();
    ASSERT_TRUE(accountfixtures::sendStreamFixture(*m_server));
    ASSERT_TRUE(framesUntil([] { return kv::ReceivedDonations::records().size() == 2u; }));
    // A friend's challenge as it arrives (the stream's challenger is no friend).
    kv::hubflags::raise(kv::hubflags::AlreadyBound | kv::hubflags::FriendlyChallenge | kv::hubflags::LevelUp);
    // Back in the foreground after ten battles: the Facebook reminder.
    kv::flowServices().clientLogic()->getHome()->getAvatar()->setBattleCount(10);
    kv::localData().reminderState[0] = kv::localData().reminderState[1] = 0;
    kv::hubflags::raise(kv::hubflags::Reminder);

    const std::vector<int32_t> popups = {60, 12, 59, 11, 61, 54};
    std::vector<int32_t> opened;
    int32_t previousTop = f::StateMachine::topStateId();
    const auto watch = [&] {
        int32_t onStack = 0;
        for (int32_t id : popups)
            onStack += f::StateMachine::findInStack(id) >= 0 ? 1 : 0;
        EXPECT_LE(onStack, 1) << "two popups at once";
        const int32_t top = f::StateMachine::topStateId();
        // The player closes the reminder once it may close.
        if (auto* reminder = kv::StateMenuPopupReminder::instance();
            top == kv::StateMenuPopupReminder::Id && reminder->mayClose())
            reminder->onBack();
        // And the already-bound popup (no account in it: back closes it),
        // the received donations and the free gems once they show.
        if ((top == kv::StateMenuAccountAlreadyBound::Id || top == kv::StateMenuReceivedDonations::Id ||
             top == kv::StateMenuPopupReceivedFreeGems::Id) &&
            !f::StateMachine::isTransitioning())
            f::StateMachine::topState()->onBack();
        // And the level-up once its numbers counted up.
        if (auto* levelUp = dynamic_cast<kv::StateMenuPlayerLevelUp*>(f::StateMachine::topState());
            levelUp != nullptr && levelUp->phase() == kv::StateMenuPlayerLevelUp::Done)
            levelUp->onBack();
        if (top != previousTop && top != kv::StateIdMain)
            opened.push_back(top);
        previousTop = top;
        return opened.size() >= popups.size() && top == kv::StateIdMain && !f::StateMachine::isTransitioning();
    };
    EXPECT_TRUE(framesUntil(watch, 30.0));
    EXPECT_EQ(opened, popups);
}

}  // namespace
