// The deck tab on a client logic at home (the played-in sample home): its
// rules in tables, then the screen as the hub drives it: the entries and
// rows, the sort button, taps on cells and tabs, and the swap of a picked
// card into a deck slot with the commands it sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/localisation/Localization.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/home/records/LogicTutorialProgress.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/commands/home/LogicSelectDeckCommand.h"
#include "logic/commands/home/LogicSwapSpellsCommand.h"
#include "online/web/WebProfile.h"
#include "screens/ScreenServices.h"
#include "screens/deck/DeckRules.h"
#include "screens/deck/ScreenDeck.h"
#include "screens/main/MainNodes.h"
#include "foundation/resources/ResourcePack.h"
#include "support/SampleBattleRules.h"
#include "support/logic/ClientLogicFixture.h"
#include "support/ui/MenuPacks.h"
#include "support/ui/HubScreenFixture.h"

namespace {

using namespace kv::deckrules;

// Reduces the records to their units, in order, so an expected order can be written as a plain
// list.
std::vector<int32_t> idsOf(const std::vector<SortRecord>& records)
{
    std::vector<int32_t> ids;
    for (const SortRecord& record : records) {
        ids.push_back(record.unitId);
    }
    return ids;
}

// {unit, score, rarity, mana, available level}
const std::vector<SortRecord> kCards = {
    {10, 50, 0, 3, 0}, {11, 50, 3, 5, 2}, {12, 50, 1, 2, 1}, {13, 50, 3, 2, 4}, {14, 20, 2, 6, 3}, {15, 50, 2, 1, 0},
};

TEST(DeckRules, OrdersOfTheCollection)
{
    // Traced on kCards: mode 0 puts 14 first for its score of 20, then the two of rarity 3 by mana
    // (13 costs 2, 11 costs 5), then 15, 12 and 10 by mana 1, 2 and 3. Mode 1 goes by falling
    // rarity, and within rarity 2 the lower score puts 14 before 15 although it costs more. Mode 2
    // goes by mana, and at cost 2 the rarer 13 comes before 12.
    const struct {
        int32_t mode;
        std::vector<int32_t> order;
    } cases[] = {
        // Score, then legendary first, then ascending mana.
        {0, {14, 13, 11, 15, 12, 10}},
        {1, {13, 11, 14, 15, 12, 10}},
        {2, {15, 13, 12, 10, 11, 14}},
    };
    for (const auto& c : cases) {
        std::vector<SortRecord> records = kCards;
        sortOwned(records, c.mode);
        EXPECT_EQ(idsOf(records), c.order) << "mode " << c.mode;
        // Equal cards keep one order whatever order they came in.
        std::reverse(records.begin(), records.end());
        sortOwned(records, c.mode);
        EXPECT_EQ(idsOf(records), c.order) << "mode " << c.mode << " reversed";
    }
    std::vector<SortRecord> missing = kCards;
    sortNotFound(missing);
    // Cards not found go by the level at which they become available: 0, 0, 1, 2, 3, 4. The tie at
    // level 0 goes to 15, which is both rarer and cheaper than 10.
    EXPECT_EQ(idsOf(missing), (std::vector<int32_t>{15, 10, 12, 11, 14, 13}));
}

TEST(DeckRules, RowsAndFillers)
{
    const struct {
        int32_t owned, notFound, comingSoon, fillers;
    } cases[] = {{7, 5, 3, 0}, {6, 5, 3, 1}, {0, 0, 3, 0}, {1, 0, 3, 2}};
    // Fillers bring the cards up to a multiple of three: 6 + 5 + 3 = 14 needs one, 1 + 0 + 3 = 4
    // needs two, and 15 or 3 need none.
    for (const auto& c : cases) {
        EXPECT_EQ(fillerCount(c.owned, c.notFound, c.comingSoon), c.fillers);
        const std::vector<Row> rows = buildRows(c.owned, c.notFound, c.comingSoon, 121.0f, 152.0f);
        const int32_t cards = c.owned + c.notFound + c.comingSoon;
        // The twelve fixed cells are four bands of three: one above the header, the header's own,
        // the bottom band and the end band. For 7, 5 and 3 cards that makes 12 + 15 = 27 cells,
        // with the bottom band at 21 and the end band at 24. The list itself counts one more row
        // of three, 30 cells.
        ASSERT_EQ(static_cast<int32_t>(rows.size()), 12 + cards + c.fillers);
        EXPECT_EQ(listCellCount(rows), 15 + cards + c.fillers);
        EXPECT_EQ(rows.size() % 3, 0u) << "whole rows of three";
        EXPECT_EQ(rows[3].type, Header);
        EXPECT_EQ(rows[3].height, 94.0f);
        EXPECT_EQ(rows[6 + cards + c.fillers].type, BottomBand);
        EXPECT_EQ(rows[9 + cards + c.fillers].type, EndBand);
        for (int32_t i = 0; i < cards; ++i) {
            const Row& row = rows[static_cast<size_t>(6 + i)];
            // The cards begin at cell 6 and keep the order owned, not found, coming soon. With 7,
            // 5 and 3 of them, cells 6 to 12 are owned, 13 to 17 not found and 18 to 20 coming
            // soon.
            const int32_t type = i < c.owned ? Owned : i < c.owned + c.notFound ? NotFound : ComingSoon;
            EXPECT_EQ(row.type, type);
            EXPECT_EQ(row.height, 121.0f);
            EXPECT_EQ(row.shownScale, 1.0f);
        }
    }
    EXPECT_FLOAT_EQ(spacerHeight(4.0f / 3.0f), 40.0f);
    EXPECT_FLOAT_EQ(spacerHeight(16.0f / 9.0f), 152.0f);
    // Screens wider than 16:9 get no taller spacer: 2.2 gives the same 152.
    EXPECT_FLOAT_EQ(spacerHeight(2.2f), 152.0f);
}

TEST(DeckRules, BalanceLooksAndTabFrames)
{
    // A count of four is not enough by itself: 3 against 4 and 4 against 4 stay neutral, while 4
    // to 0 and 1 to 5, each a lead of four, tip the look. The frame of an unselected tab is three
    // below the selected one for every look, as in 198 and 195.
    const struct {
        int32_t below, above;
        Balance look;
        int32_t selectedFrame, otherFrame;
    } cases[] = {
        {0, 0, Neutral, 200, 197}, {3, 3, Neutral, 200, 197}, {4, 4, Neutral, 200, 197},
        {4, 0, Below, 198, 195},   {0, 4, Above, 199, 196},   {3, 4, Neutral, 200, 197},
        {8, 0, Below, 198, 195},   {1, 5, Above, 199, 196},   {5, 1, Below, 198, 195},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.below) + " below, " + std::to_string(c.above) + " above");
        EXPECT_EQ(balance(c.below, c.above), c.look);
        EXPECT_EQ(tabFrame(c.look, true, false), c.selectedFrame);
        EXPECT_EQ(tabFrame(c.look, false, false), c.otherFrame);
        // The tutorial shows no balance.
        EXPECT_EQ(tabFrame(c.look, true, true), 200);
        EXPECT_EQ(tabFrame(c.look, false, true), 197);
    }
    // Texts and icons are not numbered in the same order: Neutral has the middle text, 945, but
    // the last icon, 80. One can't be worked out from the other by an offset.
    EXPECT_EQ(balanceLook(Below).text, 944);
    EXPECT_EQ(balanceLook(Below).icon, 78);
    EXPECT_EQ(balanceLook(Below).colour[0], 0.25f);
    EXPECT_EQ(balanceLook(Above).text, 946);
    EXPECT_EQ(balanceLook(Above).icon, 79);
    EXPECT_EQ(balanceLook(Neutral).text, 945);
    EXPECT_EQ(balanceLook(Neutral).icon, 80);
}

TEST(DeckRules, AverageCostAndSelectedDeck)
{
    EXPECT_EQ(averageCost({}), "0.0") << "an empty deck divides by nothing";
    EXPECT_EQ(averageCost({3, 4}), "3.5");
    // 5 / 3 = 1.67 is rounded to one decimal place, not cut off to 1.6.
    EXPECT_EQ(averageCost({1, 2, 2}), "1.7");
    // A negative index falls to the first tab and one that is too high to the last: 7 of 5 tabs
    // shows tab 4, 7 of 3 shows tab 2.
    const struct {
        int32_t selected, tabs, shown;
    } cases[] = {{-1, 5, 0}, {7, 5, 4}, {7, 3, 2}, {4, 3, 2}, {2, 3, 2}, {0, 5, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(clampSelected(c.selected, c.tabs), c.shown) << c.selected << " of " << c.tabs;
    }
}

// The base fixture loads the deck layout and drives SCREEN1 as the hub would. The helpers here
// change the home behind the screen, find list cells by kind and decode the commands sent. A
// change to the home reaches the page only when a test calls enter or refresh or lets frames run.
class ScreenDeckTest : public uitest::HubScreenTest<kv::ScreenDeck> {
protected:
    ScreenDeckTest() : uitest::HubScreenTest<kv::ScreenDeck>("/ui/menu/screen/deck.txt", "SCREEN1") {}
    static void SetUpTestSuite()
    {
        uitest::openMenuPacks();
        // The sample's units: the cards' costs, rarities and availability.
        sampletest::loadSampleRules();
    }
    static void TearDownTestSuite()
    {
        // The unit table is static and outlives this suite, so the sample's units have to be taken
        // out again for the suites that follow.
        kv::BattleConfig::resetDefaults();
        uitest::closeMenuPacks();
    }
    void SetUp() override
    {
        // The sort mode is a static the screen hands out by reference, so the last test's choice
        // would stay. It is cleared before the base set-up so that the new screen starts in score
        // order.
        kv::ScreenDeck::sortMode() = 0;
        uitest::HubScreenTest<kv::ScreenDeck>::SetUp();
    }
    // Finds the cell by its kind and its place within that kind, as cell numbers shift with the
    // number of cards. It gives -1 when there is none, and a click on a negative cell does
    // nothing, so a test that needs the cell should check the result first.
    int32_t rowOf(int32_t type, int32_t index = 0) const
    {
        const std::vector<Row>& rows = screen->rows();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].type == type && rows[i].index == index) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }
    // The types in the order sent, so a comparison checks the sequence of the commands as well as
    // their number.
    std::vector<int32_t> sentTypes() const
    {
        std::vector<int32_t> types;
        for (const auto& record : session.sent) {
            types.push_back(record->getType());
        }
        return types;
    }
    // Searches from the newest command back and rebuilds it from the recorded payload, so a test
    // reads the fields as they were written for sending. The caller owns the copy; null means that
    // no command of this type was sent.
    template <class Command>
    std::unique_ptr<LogicCommand> lastSent() const
    {
        for (auto it = session.sent.rbegin(); it != session.sent.rend(); ++it) {
            if ((*it)->getType() == Command::TYPE) {
                return std::unique_ptr<LogicCommand>(kv::ClientLogic::decodeCommand(
                    (*it)->getType(), (*it)->getPayload(), (*it)->getPayloadLength()));
            }
        }
        return nullptr;
    }
    // The spells the home owns outside the deck, cut to keep of them.
    void keepCollection(int32_t keep)
    {
        LogicSpellCollection* collection = clientHome()->getSpellCollection();
        // Cuts from the end of the collection and leaves the deck untouched. removeSpellAt hands
        // the spell to the caller, hence the delete. keep must not be negative, or the loop would
        // go on with an empty collection.
        while (collection->getSpellCount() > keep) {
            delete collection->removeSpellAt(collection->getSpellCount() - 1);
        }
    }
    // Cards of units the home does not hold until it owns count.
    void ownCards(int32_t count)
    {
        LogicSpellCollection* collection = clientHome()->getSpellCollection();
        // Adds cards but never removes any, so the home must hold no more than count beforehand.
        // Units that are not loaded or already owned are passed over, which keeps the cards free
        // of duplicates.
        for (int32_t unit = 0; unit < kv::BattleConfig::UNIT_COUNT && clientHome()->getSpellCount() < count; ++unit) {
            if (kv::BattleConfig::getUnit(unit).m_loaded != 0 && clientHome()->getSpellByData(unit) == nullptr) {
                auto* spell = new LogicSpell();
                spell->setDataId(unit);
                collection->addSpell(spell);
            }
        }
        // Fails when the sample has too few units, or when the home held more than count from the
        // start.
        ASSERT_EQ(clientHome()->getSpellCount(), count);
    }
    // The hub's touches in UI units (the screen's scale is 1).
    void dropAt(float x, float y) { screen->ownerTouchUp(0, x, y); }

};

TEST_F(ScreenDeckTest, EntriesRowsAndFoundCountFollowTheHome)
{
    screen->enter(false);
    const LogicSpellCollection* collection = clientHome()->getSpellCollection();
    // The list has eight places whatever the deck holds; an empty one carries the unit -1.
    ASSERT_EQ(screen->deckEntries().size(), 8u);
    int32_t listed = 0;
    for (int32_t i = 0; i < collection->getSpellCount(); ++i) {
        // A card the home owns is still left out of the list when its unit has a negative
        // availability level, so the collection's size alone would be the wrong number to expect.
        listed += kv::BattleConfig::getUnit(collection->getSpellAt(i)->getDataId()).m_availableAtLevel >= 0 ? 1 : 0;
    }
    EXPECT_EQ(static_cast<int32_t>(screen->ownedEntries().size()), listed);
    EXPECT_EQ(screen->comingSoonEntries().size(), 3u);
    // A unit in the deck is no longer in the collection, so a missing card has to be absent from
    // both.
    for (const kv::CardEntry& entry : screen->notFoundEntries()) {
        EXPECT_FALSE(clientHome()->getSpellDeck()->containsSpell(entry.unitId)) << entry.unitId;
        EXPECT_EQ(collection->getSpellByData(entry.unitId), nullptr) << entry.unitId;
        EXPECT_LT(entry.unitId, 100);
    }
    const int32_t owned = static_cast<int32_t>(screen->ownedEntries().size());
    const int32_t missing = static_cast<int32_t>(screen->notFoundEntries().size());
    EXPECT_EQ(screen->rows().size(), static_cast<size_t>(12 + owned + missing + 3 + fillerCount(owned, missing, 3)));
    int32_t inDeck = 0;
    for (const kv::CardEntry& entry : screen->deckEntries()) {
        inDeck += entry.unitId != -1 ? 1 : 0;
    }
    // Coming-soon places are not counted.
    const f::UINode* found = screen->deckHeader().findChild("FOUNDNODE", true);
    ASSERT_NE(found, nullptr);
    // Deck and owned cards stand over the same sum plus the missing ones: 8 in the deck, 20 owned
    // and 30 missing would read "28 / 58".
    EXPECT_EQ(kv::mainnodes::textOf(found->findChild("VALUE", true)),
              std::to_string(inDeck + owned) + " / " + std::to_string(inDeck + owned + missing));
    EXPECT_TRUE(kv::mainnodes::shown(root.findChild("TRAIN", true)));
    EXPECT_EQ(services.count("toast " + std::string(kv::Localization::getTextByIndex(998).c_str())), 0);
    // The average cost of the deck's cards.
    std::vector<int32_t> costs;
    for (const kv::CardEntry& entry : screen->deckEntries()) {
        // Empty slots must be left out, since the average divides by the number of costs it is
        // given.
        if (entry.unitId != -1) {
            costs.push_back(kv::BattleConfig::getUnit(entry.unitId).m_manaCostSlots);
        }
    }
    EXPECT_EQ(kv::mainnodes::textOf(root.findChild("AVGCOST", true)->findChild("VALUE", true)), averageCost(costs));
    // Keeps the checks above from passing on a home without cards.
    EXPECT_GT(inDeck + owned, 0);
}

TEST_F(ScreenDeckTest, NineteenCardsShowThreeTabsAndTwentyFive)
{
    const int32_t inDeck = clientHome()->getSpellDeck()->getSpellCount();
    ownCards(20);
    // 20 has to come before 19, because keepCollection can only take cards away. The deck's own
    // cards are part of the total, so they are subtracted to get what the collection may keep.
    for (const auto& c : {std::pair<int32_t, size_t>{20, 5}, std::pair<int32_t, size_t>{19, 3}}) {
        keepCollection(c.first - inDeck);
        ASSERT_EQ(clientHome()->getSpellCount(), c.first);
        screen->refresh();
        EXPECT_EQ(screen->tabs().size(), c.second) << c.first << " cards";
        // The fifth tab's node stays in the layout and is hidden when there are only three tabs.
        EXPECT_EQ(kv::mainnodes::shown(root.findChild("TAB_DECK4", true)), c.second == 5);
    }
}

TEST_F(ScreenDeckTest, SortCyclesThroughItsThreeOrdersAndLabels)
{
    screen->enter(false);
    const int32_t header = rowOf(Header);
    ASSERT_GE(header, 0);
    const f::UINode* label = screen->sortHeader().findChild("TEXT", true);
    ASSERT_NE(label, nullptr);
    // The owned cards in mode 0, kept to compare with the list after a full round.
    const std::vector<int32_t> first = [this] {
        std::vector<int32_t> ids;
        for (const kv::CardEntry& entry : screen->ownedEntries())
            ids.push_back(entry.unitId);
        return ids;
    }();
    for (int32_t text : {900, 901, 902}) {
        screen->onListItemClicked(header);
        // The three clicks give the modes 1, 2 and 0: for text 902, (902 - 899) % 3 = 0 is the
        // score order again.
        EXPECT_EQ(kv::ScreenDeck::sortMode(), (text - 899) % 3);
        EXPECT_EQ(kv::mainnodes::textOf(label), kv::Localization::getTextByIndex(text).c_str());
    }
    EXPECT_EQ(services.count("sound 168"), 3);
    std::vector<int32_t> again;
    for (const kv::CardEntry& entry : screen->ownedEntries())
        again.push_back(entry.unitId);
    EXPECT_EQ(again, first) << "back to the score order";
}

TEST_F(ScreenDeckTest, TapsOnCellsOpenCardsToastOrSort)
{
    screen->enter(false);
    ASSERT_FALSE(screen->ownedEntries().empty());
    ASSERT_FALSE(screen->notFoundEntries().empty());
    const int32_t owned = screen->ownedEntries()[0].unitId;
    const int32_t missing = screen->notFoundEntries()[0].unitId;
    // Leaves only what the taps below send.
    session.sent.clear();
    screen->onListItemClicked(rowOf(Owned));
    EXPECT_TRUE(services.called("card info " + std::to_string(owned) + " owned"));
    EXPECT_EQ(sentTypes(), std::vector<int32_t>{513}) << "the card is marked seen";
    screen->onListItemClicked(rowOf(NotFound));
    // A card that isn't owned opens too, but isn't marked seen: the last check of this test still
    // finds a single 513.
    EXPECT_TRUE(services.called("card info " + std::to_string(missing) + " locked"));
    screen->onListItemClicked(rowOf(ComingSoon, 1));
    ASSERT_EQ(services.toasts.size(), 1u);
    EXPECT_EQ(services.toasts[0].text, kv::Localization::getTextByIndex(999).c_str());
    EXPECT_EQ(services.count("card info"), 0);
    // Fillers, bands and cells past the table do nothing.
    for (int32_t cell : {0, 1, 4, static_cast<int32_t>(screen->rows().size()) - 1, 9999, -3}) {
        // Cells 0 and 1 lie in the band above the header, and 4 stands beside the header at 3 in
        // the same row of three. The last cell belongs to the end band, and 9999 and -3 lie
        // outside the table.
        screen->onListItemClicked(cell);
    }
    EXPECT_EQ(services.toasts.size(), 1u);
    EXPECT_EQ(sentTypes(), std::vector<int32_t>{513});
}

TEST_F(ScreenDeckTest, AnotherDecksTabSendsItsIndexTheSelectedOneNothing)
{
    screen->enter(false);
    // Tabs 1 and 2 are both needed, as the second press goes to 2, or to 1 when 2 is the selected
    // one.
    ASSERT_GE(screen->tabs().size(), 3u);
    const int32_t selected = clientHome()->getSelectedDeck();
    session.sent.clear();
    f::UINode* own = screen->tabs()[static_cast<size_t>(selected)];
    own->getListener()->invoke(own, f::UIFunctorBase::Up, nullptr);
    // Only the command is held back. The press still sounds, which is why two sounds are counted
    // below.
    EXPECT_TRUE(session.sent.empty());
    const int32_t other = selected == 2 ? 1 : 2;
    f::UINode* tab = screen->tabs()[static_cast<size_t>(other)];
    tab->getListener()->invoke(tab, f::UIFunctorBase::Up, nullptr);
    std::unique_ptr<LogicCommand> sent = lastSent<LogicSelectDeckCommand>();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(static_cast<LogicSelectDeckCommand*>(sent.get())->getDeckIndex(), other);
    EXPECT_EQ(services.count("sound 135"), 2);
    // The command runs on the home at the tick, and the home's own selection is read only after
    // it.
    runTick();
    EXPECT_EQ(clientHome()->getSelectedDeck(), other);
}

TEST_F(ScreenDeckTest, APickedCardDroppedOnASlotSwapsAndSendsOnce)
{
    screen->enter(false);
    ASSERT_FALSE(screen->ownedEntries().empty());
    // One card comes from the list and one from the deck, both by unit, as their places change
    // with the swap.
    const int32_t card = screen->ownedEntries()[0].unitId;
    const int32_t left = screen->deckEntries()[3].unitId;
    ASSERT_NE(left, -1);
    session.sent.clear();
    screen->beginSwap(card);
    EXPECT_EQ(screen->swapState(), kv::ScreenDeck::Waiting);
    // From here the screen owns the touches, so the release reaches it and not the hub's scrolling
    // or tabs.
    EXPECT_EQ(services.touchOwner, screen.get());
    // In the waiting state a move does not carry the card; the next release
    // chooses the slot.
    const f::Vector3 slot = screen->deckSlot(3)->getWorldPosition();
    screen->ownerTouchMove(0, 1.0f, 1.0f);
    frames(2);
    // Three units across and two down is about 3.6 from the slot, so the drop needs to be near it,
    // not exactly on it.
    dropAt(slot.x + 3.0f, slot.y - 2.0f);
    EXPECT_EQ(screen->swapState(), kv::ScreenDeck::Flying);
    EXPECT_EQ(screen->deckEntries()[3].unitId, card) << "swapped on screen at once";
    // The card is first marked seen with 513, and the swap follows as 500.
    EXPECT_EQ(sentTypes(), (std::vector<int32_t>{513, 500}));
    std::unique_ptr<LogicCommand> sent = lastSent<LogicSwapSpellsCommand>();
    ASSERT_NE(sent, nullptr);
    const auto* swap = static_cast<LogicSwapSpellsCommand*>(sent.get());
    // These indices are checked before the tick, while the home still has its old order. The deck
    // slot is looked up by the card that leaves, as place 3 on screen is not taken to be slot 3 of
    // the home's deck.
    EXPECT_EQ(swap->getCollectionIndex(), clientHome()->getSpellCollection()->getIndexOfData(card));
    EXPECT_EQ(swap->getDeckSlot(), clientHome()->getSpellDeck()->getSlotOfData(left));
    EXPECT_EQ(swap->getSecondDeckSlot(), -1);
    // Both commands run on the home at its tick.
    runTick();
    EXPECT_EQ(clientHome()->getSpellDeck()->getSlotOfData(card), swap->getDeckSlot());
    EXPECT_NE(clientHome()->getSpellCollection()->getSpellByData(left), nullptr);
    // The flight lasts half a second; then the hub has its touches again.
    frames(29);
    EXPECT_EQ(screen->swapState(), kv::ScreenDeck::Flying);
    frames(2);
    EXPECT_EQ(screen->swapState(), kv::ScreenDeck::Idle);
    EXPECT_EQ(services.touchOwner, nullptr);
    EXPECT_TRUE(services.called("end drag"));
    // Row 0 stands for no picked card. It is free for this because it lies in the top band and the
    // cards begin at cell 6.
    EXPECT_EQ(screen->pickedRow(), 0);
}

TEST_F(ScreenDeckTest, ADropFarFromEverySlotFliesBackWithoutACommand)
{
    screen->enter(false);
    const int32_t card = screen->ownedEntries()[0].unitId;
    screen->beginSwap(card);
    // Cleared after beginSwap here, so the check below is about the drop alone.
    session.sent.clear();
    const f::Vector3 slot = screen->deckSlot(0)->getWorldPosition();
    // Beyond the square root of 8000 (89.4) from the nearest card.
    dropAt(slot.x - 89.5f - screen->getCardSize().w, slot.y);
    // With no slot in reach the card still flies, but back to its place in the list, and nothing
    // is sent.
    EXPECT_EQ(screen->targetSlot(), -1);
    EXPECT_TRUE(session.sent.empty());
    EXPECT_EQ(screen->swapState(), kv::ScreenDeck::Flying);
    // A touch during the flight ends it and goes on to the hub.
    EXPECT_FALSE(screen->ownerTouchDown(0, 10.0f, 10.0f));
    EXPECT_EQ(screen->swapState(), kv::ScreenDeck::Idle);
    EXPECT_EQ(services.touchOwner, nullptr);
    EXPECT_EQ(screen->ownedEntries()[0].unitId, card);
}

TEST_F(ScreenDeckTest, ASwapThatCannotBeSentShowsTheHomeAgainAfterTheFlight)
{
    screen->enter(false);
    const int32_t card = screen->ownedEntries()[0].unitId;
    const int32_t left = screen->deckEntries()[0].unitId;
    // The card left the collection since the screen was built.
    LogicSpellCollection* collection = clientHome()->getSpellCollection();
    // The screen still lists the card, but the home has no collection index left to put in a swap
    // command. The removed spell belongs to the caller and is deleted here.
    delete collection->removeSpellAt(collection->getIndexOfData(card));
    session.sent.clear();
    screen->beginSwap(card);
    const f::Vector3 slot = screen->deckSlot(0)->getWorldPosition();
    dropAt(slot.x, slot.y);
    // Marking the card seen goes out as usual; the swap, 500, does not follow.
    EXPECT_EQ(sentTypes(), std::vector<int32_t>{513});
    // The bit 0x4 asks for a rebuild from the home. It stays set during the flight and is cleared
    // by the rebuild.
    EXPECT_NE(kv::webProfile().flags & 0x4, 0);
    // The rebuild waits for the flight.
    frames(5);
    // Five frames into the flight the page still shows the swap it made at once. Forty more go
    // past the thirty of the flight, and the old card is back.
    EXPECT_EQ(screen->deckEntries()[0].unitId, card);
    frames(40);
    EXPECT_EQ(screen->deckEntries()[0].unitId, left) << "the home as it is";
    EXPECT_EQ(kv::webProfile().flags & 0x4, 0);
}

// A press of an owned card picks it once it has lasted 251 ms (measured
// from the first frame that drew it pressed); a shorter one does not.
TEST_F(ScreenDeckTest, APressPicksTheCardAt251Milliseconds)
{
    screen->enter(false);
    const int32_t cell = rowOf(Owned);
    ASSERT_GE(cell, 0);
    const float colour[4] = {1, 1, 1, 1};
    const f::Vector3 at{900.0f, 300.0f, 0.0f};
    // The press is timed by the draw calls alone: the host's clock is set, then the cell is drawn
    // as pressed or not. No update runs in between.
    const auto draw = [&](int64_t ms, bool pressed) {
        host.ms = ms;
        screen->drawItem(cell, at, f::Size2{140.0f, 121.0f}, colour, pressed, 1.0f);
    };
    draw(5000, true);
    // 250 ms after the first pressed draw, one short of a pick.
    draw(5250, true);
    EXPECT_EQ(screen->pickedRow(), 0);
    // A single draw without the press throws the time away. Otherwise 5300 would count as 300 ms
    // since 5000 and pick the card; instead the count restarts there, and 5551 is the first moment
    // with 251 ms.
    draw(5260, false);
    draw(5300, true);
    draw(5550, true);
    EXPECT_EQ(screen->pickedRow(), 0) << "the press began again";
    draw(5551, true);
    EXPECT_EQ(screen->pickedRow(), cell);
    EXPECT_EQ(services.touchOwner, screen.get());
    EXPECT_EQ(services.count("sound 133"), 1);
    // This differs from beginSwap, which goes to Waiting and lets the next release choose the
    // slot.
    EXPECT_EQ(screen->swapState(), kv::ScreenDeck::Idle) << "the card follows the finger";
}

// Gives -1 for null and for a node that isn't an item sprite. None of the expected frames is
// negative, so a wrong node fails the comparison instead of crashing the test.
int32_t frameOf(const f::UINode* node)
{
    const auto* sprite = dynamic_cast<const f::UINodeItemSprite*>(node);
    return sprite != nullptr ? sprite->frame : -1;
}

// The deck's balance shows on its tab, the squad trophies and the
// matchmaking's read-outs; during the tutorial the tabs show none and there
// is no training.
TEST_F(ScreenDeckTest, BalanceLookAfterTheTutorialOnly)
{
    // Twenty cards are what it takes for five tabs, and they fix the number used for the average
    // below.
    ownCards(20);
    // Every card far below the average trophies per card.
    for (int32_t i = 0; i < clientHome()->getSpellCollection()->getSpellCount(); ++i)
        clientHome()->getSpellCollection()->getSpellAt(i)->setScore(100);
    for (int32_t slot = 0; slot < 8; ++slot) {
        // Deck slots can be empty, so null is skipped.
        if (LogicSpell* spell = clientHome()->getSpellDeck()->getSpell(slot))
            spell->setScore(100);
    }
    // The average is the avatar's score divided over the cards: 200 * 20 = 4000 trophies make 200
    // per card, twice the 100 each card has.
    clientHome()->getAvatar()->setScore(200 * clientHome()->getSpellCount());
    screen->enter(false);
    const int32_t selected = clientHome()->getSelectedDeck();
    ASSERT_EQ(screen->tabs().size(), 5u);
    // 198 is the selected tab's frame for Below. The icon 78, the text 944 and the colour that
    // follow belong to the same look.
    EXPECT_EQ(frameOf(screen->tabs()[static_cast<size_t>(selected)]), 198);
    EXPECT_EQ(kv::ScreenDeck::getSquadTrophyIcon(), 78);
    EXPECT_EQ(kv::ScreenDeck::getSquadTrophyText(), kv::Localization::getTextByIndex(944).c_str());
    float colour[4] = {};
    kv::ScreenDeck::getSquadTrophyColour(colour);
    EXPECT_EQ(colour[0], 0.25f);
    EXPECT_EQ(frameOf(root.findChild("TROPHY_ICON", true)), 78);
    EXPECT_TRUE(kv::mainnodes::shown(root.findChild("TRAIN", true)));

    // The cards stay far below the average, so the neutral frames 200 and 197 afterwards come from
    // the open tutorial and not from a changed balance.
    clientHome()->getTutorialProgress()->reset();
    ASSERT_FALSE(logic.isTutorialComplete());
    screen->refresh();
    for (size_t i = 0; i < screen->tabs().size(); ++i)
        EXPECT_EQ(frameOf(screen->tabs()[i]), static_cast<int32_t>(i) == selected ? 200 : 197) << i;
    EXPECT_FALSE(kv::mainnodes::shown(root.findChild("TRAIN", true)));
}

// The squad trophies show the deck's score grouped in thousands, on enter
// and on a refresh.
TEST_F(ScreenDeckTest, SquadTrophiesAreGroupedInThousands)
{
    ownCards(20);
    // Gives each filled slot the same score, so the total is that score times the number of cards
    // in the deck.
    const auto setDeckScores = [this](int32_t score) {
        for (int32_t slot = 0; slot < 8; ++slot) {
            if (LogicSpell* spell = clientHome()->getSpellDeck()->getSpell(slot))
                spell->setScore(score);
        }
    };
    // Fetched once before enter: the node stays the same through enter and refresh, and only its
    // text changes.
    const f::UINode* trophies = root.findChild("SQUAD_TROPHY", true);
    ASSERT_NE(trophies, nullptr);
    setDeckScores(1500);
    // 9000 / 1500 means six filled slots in the sample's deck. The second total follows from this
    // as 6 * 200000 = 1200000, which needs two separators.
    ASSERT_EQ(clientHome()->getSpellDeck()->getTotalScore(), 9000);
    screen->enter(false);
    EXPECT_EQ(kv::mainnodes::textOf(trophies), "9 000");
    setDeckScores(200000);
    screen->refresh();
    EXPECT_EQ(kv::mainnodes::textOf(trophies), "1 200 000");
}

}  // namespace
