// The hub's pages, a locked tab in the tutorial, the arena show's fade from
// the old arena to the new, the error screen and the name entry, as the
// application draws them.
#include "AppFrameFixture.h"

#include "app/states/AppScreenServices.h"
#include "engine/ui/state/StateMachine.h"
#include "menus/account/StateMenuPopupReminder.h"
#include "menus/hub/StateMain.h"
#include "menus/misc/StateMenuProfile.h"
#include "menus/misc/StateWait.h"
#include "online/web/WebProfile.h"
#include "support/gfx/GoldenImage.h"

namespace {

// A home in the tutorial with a full deck (the fixture has no session).
struct TutorialHomeServices : kv::AppScreenServices {
    bool hasHome() override { return true; }
    bool tutorialComplete() override { return tutorialDone; }
    int32_t deckCardCount() override { return 8; }
    bool tutorialDone = true;
};

class MenuGolden : public apptest::AppFrameFixture {
protected:
    void TearDown() override
    {
        kv::setScreenServices(&kv::appScreenServices());
        AppFrameFixture::TearDown();
    }
    TutorialHomeServices home;
};

TEST_F(MenuGolden, HubTabsAndALockedTab)
{
    startApp(0);
    kv::setScreenServices(&home);
    f::StateMachine::replace(kv::StateIdMain);
    kv::StateMain* hub = kv::StateMain::instance();
    ASSERT_NE(hub, nullptr);
    frames(30);
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/visual/golden/hub_tab2.png", {3, 0.003}));
    hub->selectTab(0);
    frames(90);
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/visual/golden/hub_tab0.png", {3, 0.003}));
    // In the tutorial the shop is locked: dimmed, with its text.
    home.tutorialDone = false;
    frames(14);
    EXPECT_FLOAT_EQ(hub->lockAlpha(), 0.7f) << "the dimming reaches 0.7 in 14 frames";
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/visual/golden/hub_locked.png", {3, 0.003}));
}

// A new arena: half a second after the new arena loads, the last picture of
// the old one still lies over it at three quarters (the chrome is hidden).
TEST_F(MenuGolden, TheArenaShowFadesFromTheOldArena)
{
    startApp(0);
    kv::setScreenServices(&home);
    kv::webProfile().flags = 0;
    f::StateMachine::replace(kv::StateIdMain);
    kv::StateMain* hub = kv::StateMain::instance();
    ASSERT_NE(hub, nullptr);
    frames(30);
    // The show starts when the hub is entered again (as after the results).
    hub->noteArenaRise(2, 3);
    f::StateMachine::replace(kv::StateIdMain);
    int waited = 0;
    while (hub->arenaPhase() != 3 && waited++ < 600) {
        frames(1);
    }
    ASSERT_EQ(hub->arenaPhase(), 3) << "the show reaches its fade";
    frames(30);
    // Two moving arenas blend: a build's own float rounding moves a few
    // hundred pixels, so the share allowed is larger than the other pages'.
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/visual/golden/hub_arena_fade.png", {3, 0.01}));
    // The show plays on to its end, leaving nothing raised; the new arena's
    // information it opens on the way is closed as a player would.
    waited = 0;
    bool arenaInfo = false;
    while (hub->arenaPhase() != 0 && waited++ < 1200) {
        if (f::StateMachine::topStateId() == 9 && !f::StateMachine::isTransitioning()) {
            arenaInfo = true;
            f::StateMachine::topState()->onBack();
        }
        frames(1);
    }
    EXPECT_TRUE(arenaInfo);
    EXPECT_EQ(hub->arenaPhase(), 0);
    kv::webProfile().flags = 0;
}

// The Facebook reminder as a menu button opens it (no cancel button).
TEST_F(MenuGolden, TheSocialReminder)
{
    startApp(0);
    kv::setScreenServices(&home);
    f::StateMachine::replace(kv::StateIdMain);
    frames(10);
    ASSERT_TRUE(kv::StateMenuPopupReminder::prepareFacebook(true));
    f::StateMachine::push(kv::StateMenuPopupReminder::Id, 1);
    frames(20);
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/visual/golden/reminder_facebook.png", {3, 0.003}));
}

TEST_F(MenuGolden, TheErrorScreenAndTheNameEntry)
{
    startApp(0);
    auto* wait = dynamic_cast<kv::StateWait*>(f::StateMachine::getState(kv::StateWait::Id));
    ASSERT_NE(wait, nullptr);
    wait->setMode(1);
    f::StateMachine::replace(kv::StateWait::Id);
    frames(2);
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/visual/golden/error_screen.png", {3, 0.003}));

    f::StateMachine::replace(kv::StateIdMain);
    f::StateMachine::push(kv::StateMenuProfile::Id, 1);
    frames(20);
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/visual/golden/name_entry.png", {3, 0.003}));
}

}  // namespace
