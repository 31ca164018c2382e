// The hub's services in the game against the local server: what the hub
// asks of the application when the player is back on it.
#include "support/app/AccountFixtures.h"
#include "support/app/GamePeerFixture.h"

#include <vector>

#include "app/platform/AppClientSeams.h"
#include "audio/AudioMusic.h"
#include "engine/ui/state/StateMachine.h"
#include "menus/hub/StateMain.h"
#include "online/web/AvatarStreamStores.h"
#include "platform/services/Platform.h"
#include "screens/ScreenServices.h"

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

// What waits for the player after a time away opens one popup at a time, in
// the hub's order: the account already bound, received donations, a friendly
// challenge, the level-up, the free gems; each only once the one before it
// closed.
TEST_F(HubServicesPeer, WaitingPopupsOpenOneAfterAnotherInTheHubsOrder)
{
    startServer(LocalServer::Options().opponentWaitMilliseconds, true);
    startGame();
    kv::appHubScreen().takeSecondRefresh();
    ASSERT_TRUE(accountfixtures::sendStreamFixture(*m_server));
    ASSERT_TRUE(framesUntil([] { return kv::ReceivedDonations::records().size() == 2u; }));
    // A friend's challenge as it arrives (the stream's challenger is no friend).
    kv::hubflags::raise(kv::hubflags::AlreadyBound | kv::hubflags::FriendlyChallenge | kv::hubflags::LevelUp);

    const std::vector<int32_t> popups = {60, 12, 59, 11, 54};
    std::vector<int32_t> opened;
    int32_t previousTop = f::StateMachine::topStateId();
    const auto watch = [&] {
        int32_t onStack = 0;
        for (int32_t id : popups)
            onStack += f::StateMachine::findInStack(id) >= 0 ? 1 : 0;
        EXPECT_LE(onStack, 1) << "two popups at once";
        const int32_t top = f::StateMachine::topStateId();
        if (top != previousTop && top != kv::StateIdMain)
            opened.push_back(top);
        previousTop = top;
        return opened.size() >= popups.size() && top == kv::StateIdMain && !f::StateMachine::isTransitioning();
    };
    EXPECT_TRUE(framesUntil(watch, 30.0));
    EXPECT_EQ(opened, popups);
}

}  // namespace
