// The hub's main screen in the game against the local server, on fixture
// accounts: the chests a player taps reach the server (the next home from
// it no longer holds them), a locked chest asks for its unlock, damaged
// chest data still shows the hub, and the play button opens the search.
#include "support/app/HubPeerFixture.h"

#include "app/flow/StateGameMatchMake.h"
#include "app/save/LocalSave.h"
#include "app/states/AppScreenServices.h"
#include "foundation/localisation/Localization.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/chests/LogicClientHome.h"
#include "menus/account/StateMenuPopupReminder.h"
#include "menus/chest/StateMenuChestReward.h"
#include "menus/hub/StateMain.h"
#include "screens/ToolTip.h"
#include "screens/main/ChestManager.h"
#include "visual/menu/UINodeItemChest.h"
#include "support/app/AccountFixtures.h"

namespace {

using HubMainScreenPeer = gamepeer::HubPeerFixture;

// A collected chest opens: the server draws its rewards and sends the claim,
// the slot empties, the gold comes (it flies to the bar) and the next login's
// home agrees.
TEST_F(HubMainScreenPeer, TheUnlockedChestIsCollectedAndOpened)
{
    startAs("hub_chests");
    ASSERT_NE(chests(), nullptr);
    ASSERT_NE(chests()->getChestSlot(0), nullptr);
    ASSERT_TRUE(chests()->getChestSlot(0)->isUnlocked());
    EXPECT_EQ(chests()->getChestSlot(3), nullptr);
    const int32_t gold = ownAvatar()->getGold();
    tap("CHEST0");
    ASSERT_TRUE(framesUntil([] { return chests()->getChestSlot(0) == nullptr; }));
    EXPECT_GT(ownAvatar()->getGold(), gold) << "the chest's gold";
    EXPECT_FALSE(chests()->isRewardPending());
    EXPECT_FALSE(logged("command 503 failed"));
    EXPECT_FALSE(logged("chest claim failed"));
    // The opened chest plays in the chest reward; the player leaves it.
    ASSERT_TRUE(framesUntil([] {
        return f::StateMachine::topStateId() == kv::StateMenuChestReward::Id && !f::StateMachine::isTransitioning();
    }));
    EXPECT_FALSE(kv::g_chestRewardEntries.empty());
    f::StateMachine::topState()->onBack();
    ASSERT_TRUE(framesUntil(onHub));
    // The home the server sends at the next login: the slot empty, the
    // others as they were.
    loginAgain();
    ASSERT_NE(chests(), nullptr);
    EXPECT_EQ(chests()->getChestSlot(0), nullptr);
    EXPECT_NE(chests()->getChestSlot(1), nullptr);
    EXPECT_NE(chests()->getChestSlot(2), nullptr);
    EXPECT_EQ(ownAvatar()->getGold(), kv::flowServices().clientLogic()->getHome()->getAvatar()->getGold());
}

TEST_F(HubMainScreenPeer, TheFreeChestIsCollectedAndOpened)
{
    startAs("hub_chests");
    ASSERT_TRUE(chests()->hasFreeChest());
    const int32_t gold = ownAvatar()->getGold();
    tap("CHESTFREE");
    ASSERT_TRUE(framesUntil([gold] { return ownAvatar()->getGold() > gold; }));
    EXPECT_FALSE(chests()->isRewardPending());
    EXPECT_FALSE(logged("command 509 failed"));
    EXPECT_FALSE(logged("chest claim failed"));
}

TEST_F(HubMainScreenPeer, ALockedChestAsksForTheShopConfirmationInItsUnlockMode)
{
    startAs("hub_chests");
    tap("CHEST2");
    // The season's end popup may open over it.
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::findInStack(26) >= 0; }));
    EXPECT_EQ(kv::preparedChestConfirm().mode, 101) << "another chest unlocks and this one has a next tier";
    EXPECT_EQ(kv::preparedChestConfirm().slot, 2);
}

TEST_F(HubMainScreenPeer, ThePlayButtonOpensTheSearch)
{
    startAs("hub_chests");
    tap("PLAY");
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateGameMatchMake::Id; }));
    EXPECT_EQ(kv::StateGameMatchMake::requestedGameType(), 0);
}

// The search's squad trophies, tapped where the player sees them, open
// their explanation on the search itself (not on the hidden deck tab's).
TEST_F(HubMainScreenPeer, TheSearchsSquadTrophiesExplainThemselvesOnTheSearch)
{
    const accountfixtures::Written written = accountfixtures::writeAccountFile("hub_chests", m_home + "/server", 1);
    ASSERT_TRUE(written.ok) << written.refusal;
    startServer(60000);
    startGame();
    ASSERT_TRUE(framesUntil([] { return !f::StateMachine::isTransitioning(); }));
    tap("PLAY");
    const auto search = [] { return dynamic_cast<kv::StateGameMatchMake*>(f::StateMachine::topState()); };
    ASSERT_TRUE(framesUntil([&] {
        return search() != nullptr && search()->startedFlag() == 1 && !f::StateMachine::isTransitioning();
    }));
    f::UINode* trophies = search()->root()->findChild("SQUAD_TROPHIES", false);
    ASSERT_NE(trophies, nullptr);
    const f::Vector3 at = trophies->getWorldPosition();
    const float k = f::g_screenMetrics.uiScale;
    m_app->touchBegan(0, static_cast<int>(at.x / k), static_cast<int>(at.y / k), 1.0f);
    m_app->touchEnded(0, static_cast<int>(at.x / k), static_cast<int>(at.y / k));
    frame();
    const kv::UINodeItemToolTip* tip = nullptr;
    for (const f::UINode* child : trophies->getChildren())
        if (tip == nullptr)
            tip = dynamic_cast<const kv::UINodeItemToolTip*>(child);
    ASSERT_NE(tip, nullptr) << "the tooltip stands on the search's node";
    EXPECT_NE(tip->textArea.text.find(kv::Localization::getTextByIndex(579).c_str()), std::string::npos)
        << tip->textArea.text;
    for (const f::UINode* up = trophies; up != nullptr; up = up->getParent())
        EXPECT_FALSE((up->flags & f::UINode::Hidden) != 0) << up->getName();
}

// A player of 59 battles who never saw the social reminders: the home's
// arrival asks the hub for the reminder check, and the Facebook one opens
// over the hub; once shown, it is remembered in the save.
TEST_F(HubMainScreenPeer, TheSocialReminderOpensOverTheHubOnce)
{
    const accountfixtures::Written written = accountfixtures::writeAccountFile("hub_chests", m_home + "/server", 1);
    ASSERT_TRUE(written.ok) << written.refusal;
    startServer();
    launchGame();
    kv::localData().reminderState[0] = kv::localData().reminderState[1] = 0;
    ASSERT_TRUE(framesUntil([] {
        return f::StateMachine::topStateId() == kv::StateMenuPopupReminder::Id && !f::StateMachine::isTransitioning();
    })) << f::StateMachine::topStateId();
    auto* popup = kv::StateMenuPopupReminder::instance();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->kind(), kv::StateMenuPopupReminder::FacebookShow);
    EXPECT_EQ(kv::localData().reminderState[0], 2) << "shown";
    for (int i = 0; i < 40; ++i)
        frame();
    popup->onBack();
    ASSERT_TRUE(framesUntil(onHub));
    // The Facebook one shown, the next return checks the Discord one; with
    // both shown the automatic check is silent.
    EXPECT_TRUE(kv::StateMenuPopupReminder::shouldShow(false));
    kv::localData().reminderState[1] = 2;
    EXPECT_FALSE(kv::StateMenuPopupReminder::shouldShow(false));
}

TEST_F(HubMainScreenPeer, DamagedChestDataStillShowsTheHub)
{
    startAs("hub_bad_chests");
    for (int i = 0; i < 60; ++i)
        frame();
    EXPECT_GE(f::StateMachine::findInStack(kv::StateIdMain), 0);
    ASSERT_NE(chests(), nullptr);
    EXPECT_NE(chests()->getChestSlot(3), nullptr) << "the chests are all there";
    EXPECT_EQ(kv::chestManager().widget(kv::ChestManager::FirstSlotWidget)->getParent(), mainNode("CHEST0"));
}

}  // namespace
