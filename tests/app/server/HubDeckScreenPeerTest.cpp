// The deck tab in the game against the local server, on a fixture account:
// a card picked from the collection and dropped on a deck slot reaches the
// server's saved home with the card marked seen (both commands of one frame
// arrive), and another deck's tab selects that deck there.
#include "support/app/GamePeerFixture.h"

#include <algorithm>

#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "app/platform/AppClientSeams.h"
#include "foundation/localisation/Localization.h"
#include "menus/hub/StateMain.h"
#include "screens/ToolTip.h"
#include "screens/deck/ScreenDeck.h"
#include "support/app/AccountFixtures.h"

namespace {

class HubDeckScreenPeer : public gamepeer::GamePeerFixture {
protected:
    static LogicGameHome* home() { return ownHome(); }
    static kv::ScreenDeck* deck()
    {
        kv::StateMain* hub = kv::StateMain::instance();
        return hub != nullptr ? dynamic_cast<kv::ScreenDeck*>(hub->getTabEntry(kv::ScreenDeck::Tab).screen) : nullptr;
    }
    // A touch of the hub at a point in UI units.
    static void hubTouchUp(float x, float y)
    {
        const float k = f::g_screenMetrics.uiScale;
        kv::StateMain::instance()->touchUp(0, static_cast<int32_t>(x / k), static_cast<int32_t>(y / k));
    }
};

TEST_F(HubDeckScreenPeer, ASwappedCardReachesTheSavedHome)
{
    startAs("hub_chests");
    kv::StateMain* hub = kv::StateMain::instance();
    ASSERT_NE(hub, nullptr);
    hub->selectTab(kv::ScreenDeck::Tab);
    for (int i = 0; i < 30; ++i)
        frame();
    ASSERT_NE(deck(), nullptr);
    ASSERT_FALSE(deck()->ownedEntries().empty());
    // A card still new: opening it (the pick does) clears that.
    int32_t card = -1;
    for (const kv::CardEntry& entry : deck()->ownedEntries()) {
        const LogicSpell* spell = home()->getSpellByData(entry.unitId);
        if (card == -1 && spell != nullptr && spell->isNew())
            card = entry.unitId;
    }
    ASSERT_NE(card, -1) << "the fixture holds a new card outside the deck";
    const int32_t left = deck()->deckEntries()[3].unitId;
    ASSERT_NE(left, -1);

    // The card info's "use", then a release over slot 3.
    const int32_t saved = m_server->homeTurnsSaved();
    deck()->beginSwap(card);
    ASSERT_EQ(hub->deckScreen(), deck()) << "the hub gives the drag its touches";
    const f::Vector3 slot = deck()->deckSlot(3)->getWorldPosition();
    hubTouchUp(slot.x, slot.y);
    EXPECT_EQ(deck()->deckEntries()[3].unitId, card);
    ASSERT_TRUE(framesUntil([] { return kv::StateMain::instance()->deckScreen() == nullptr; }));
    ASSERT_TRUE(framesUntil([card] { return home()->getSpellDeck()->getSlotOfData(card) == 3; }));
    EXPECT_NE(home()->getSpellCollection()->getSpellByData(left), nullptr);
    EXPECT_FALSE(logged("command 500 failed"));
    EXPECT_FALSE(logged("command 513 failed"));

    // The next login's home from the server agrees, and the tab shows it
    // (once the server saved the turn with the swap).
    ASSERT_TRUE(framesUntil([&] { return m_server->homeTurnsSaved() > saved; }));
    loginAgain();
    ASSERT_NE(home(), nullptr);
    EXPECT_EQ(home()->getSpellDeck()->getSlotOfData(card), 3);
    EXPECT_NE(home()->getSpellCollection()->getSpellByData(left), nullptr);
    EXPECT_FALSE(home()->getSpellByData(card)->isNew());
    ASSERT_TRUE(framesUntil([card] { return deck() != nullptr && deck()->deckEntries().size() == 8u &&
                                            deck()->deckEntries()[3].unitId == card; }));
}

TEST_F(HubDeckScreenPeer, AnotherDecksTabSelectsItOnTheServer)
{
    startAs("hub_chests");
    kv::StateMain* hub = kv::StateMain::instance();
    hub->selectTab(kv::ScreenDeck::Tab);
    for (int i = 0; i < 30; ++i)
        frame();
    ASSERT_NE(deck(), nullptr);
    ASSERT_EQ(deck()->tabs().size(), 5u) << "the fixture owns 20 cards or more";
    ASSERT_EQ(home()->getSelectedDeck(), 0);
    f::UINode* tab = deck()->tabs()[2];
    const int32_t saved = m_server->homeTurnsSaved();
    tab->getListener()->invoke(tab, f::UIFunctorBase::Up, nullptr);
    ASSERT_TRUE(framesUntil([] { return home()->getSelectedDeck() == 2; }));
    // The server saved the turn with the choice (a slow build's frames
    // outrun it).
    ASSERT_TRUE(framesUntil([&] { return m_server->homeTurnsSaved() > saved; }));
    EXPECT_FALSE(logged("command 501 failed"));
    loginAgain();
    EXPECT_EQ(home()->getSelectedDeck(), 2);
}

// 19 cards and a selected deck beyond the three tabs they give, saved decks
// of cards not owned, repeated or short: the tab shows, reads nothing outside
// its tables, and chooses its last tab on the server.
TEST_F(HubDeckScreenPeer, DamagedSavedDecksStillShowTheTab)
{
    startAs("deck_bad_saved");
    ASSERT_NE(home(), nullptr);
    ASSERT_EQ(home()->getSpellCount(), 19);
    kv::StateMain::instance()->selectTab(kv::ScreenDeck::Tab);
    ASSERT_TRUE(framesUntil([] { return home()->getSelectedDeck() == 2; }));
    EXPECT_FALSE(logged("command 501 failed"));
    ASSERT_NE(deck(), nullptr);
    ASSERT_EQ(deck()->tabs().size(), 3u);
    f::UINode* tab = deck()->tabs()[1];
    tab->getListener()->invoke(tab, f::UIFunctorBase::Up, nullptr);
    ASSERT_TRUE(framesUntil([] { return home()->getSelectedDeck() == 1; }));
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(deck()->deckEntries().size(), 8u);
    EXPECT_EQ(deck()->tabs().size(), 3u);
}

// A coming-soon place answers with its toast; the matchmaking screen reads
// the deck's balance look and explains the squad trophies as the tab does.
TEST_F(HubDeckScreenPeer, ComingSoonToastAndTheSquadLookForMatchmaking)
{
    startAs("hub_chests");
    kv::StateMain::instance()->selectTab(kv::ScreenDeck::Tab);
    for (int i = 0; i < 30; ++i)
        frame();
    ASSERT_NE(deck(), nullptr);
    int32_t soon = -1;
    for (size_t i = 0; i < deck()->rows().size(); ++i) {
        if (soon < 0 && deck()->rows()[i].type == kv::deckrules::ComingSoon)
            soon = static_cast<int32_t>(i);
    }
    ASSERT_GE(soon, 0);
    const size_t before = kv::appClientPlatform().toasts().size();
    deck()->onListItemClicked(soon);
    ASSERT_EQ(kv::appClientPlatform().toasts().size(), std::min(before + 1, kv::AppClientPlatform::KeptToasts));
    EXPECT_EQ(kv::appClientPlatform().toasts().back().text, kv::Localization::getTextByIndex(999).c_str());

    const kv::FlowServices::SquadLook look = kv::flowServices().squadLook();
    EXPECT_EQ(static_cast<int32_t>(look.trophyFrame), kv::ScreenDeck::getSquadTrophyIcon());
    EXPECT_GE(look.trophyFrame, 78u);
    EXPECT_LE(look.trophyFrame, 80u);
    const size_t tips = kv::ToolTipManager::openCount();
    kv::flowServices().showTooltip("SQUAD_TROPHIES", nullptr);
    EXPECT_EQ(kv::ToolTipManager::openCount(), tips + 1);
}

}  // namespace
