// The card request grid over the played-in sample home: which cards it
// offers in which order, the fillers of the last row, and what a tap on a
// card or a filler sends.
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "menus/cards/StateMenuPopupSelectUnit.h"
#include "menus/shop/ShopFixture.h"

namespace {

using kv::StateMenuPopupSelectUnit;

class SelectUnit : public shoptest::RulesShopMenus {
protected:
    void registerMenus() override
    {
        grid = new StateMenuPopupSelectUnit();
        f::StateMachine::registerState(StateMenuPopupSelectUnit::Id, grid);
    }
    bool inDeck(int32_t unit) const { return clientHome()->getSpellDeck()->getSpellByData(unit) != nullptr; }
    StateMenuPopupSelectUnit* grid = nullptr;
};

// Rarities from the highest offered down (no legendary, epic only when
// allowed); within one rarity the deck's cards first; every owned card of
// those rarities offered once.
TEST_F(SelectUnit, OffersDeckThenCollectionByRarity)
{
    ASSERT_FALSE(clientHome()->isEpicRequestAvailable());
    open(StateMenuPopupSelectUnit::Id);
    EXPECT_TRUE(services.called("sound 167"));
    const std::vector<int32_t> ids = grid->cardIds();
    ASSERT_FALSE(ids.empty());
    int32_t lastRarity = 3;
    bool collectionStarted = false;
    for (int32_t unit : ids) {
        SCOPED_TRACE(unit);
        const int32_t rarity = LogicStaticData::getUnitRarity(unit);
        EXPECT_LE(rarity, 1) << "no epic without the epic request, never a legendary";
        if (rarity != lastRarity) {
            EXPECT_LT(rarity, lastRarity);
            lastRarity = rarity;
            collectionStarted = false;
        }
        if (!inDeck(unit)) {
            collectionStarted = true;
        } else {
            EXPECT_FALSE(collectionStarted) << "a deck card after the collection's";
        }
        EXPECT_EQ(std::count(ids.begin(), ids.end(), unit), 1);
    }
    int32_t owned = 0;
    for (int32_t slot = 0; slot < LogicSpellDeck::SIZE; ++slot) {
        const LogicSpell* spell = clientHome()->getSpellDeck()->getSpell(slot);
        owned += spell != nullptr && LogicStaticData::getUnitRarity(spell->getDataId()) <= 1 ? 1 : 0;
    }
    EXPECT_GE(static_cast<int32_t>(ids.size()), owned);
}

// Five cards: two rows of four, three fillers; a filler closes without a
// request, a card sends its request; both close with sound 160.
TEST_F(SelectUnit, FillersCompleteTheRowAndTapsSendOrClose)
{
    LogicSpellCollection* collection = clientHome()->getSpellCollection();
    while (collection->getSpellCount() > 0) {
        delete collection->removeSpellAt(0);
    }
    LogicSpellDeck* deck = clientHome()->getSpellDeck();
    int32_t kept = 0;
    for (int32_t slot = 0; slot < LogicSpellDeck::SIZE; ++slot) {
        const LogicSpell* spell = deck->getSpell(slot);
        kept += spell != nullptr && LogicStaticData::getUnitRarity(spell->getDataId()) <= 1 ? 1 : 0;
    }
    ASSERT_GE(kept, 5) << "the sample deck holds five common or rare cards";
    // Five of them stay in the deck: the others' slots empty.
    for (int32_t slot = LogicSpellDeck::SIZE - 1; slot >= 0 && kept > 5; --slot) {
        LogicSpell* spell = deck->getSpell(slot);
        if (spell != nullptr && LogicStaticData::getUnitRarity(spell->getDataId()) <= 1) {
            deck->setSpellAt(slot, nullptr);
            delete spell;
            --kept;
        }
    }
    open(StateMenuPopupSelectUnit::Id);
    const int32_t cards = static_cast<int32_t>(grid->cardIds().size());
    EXPECT_EQ(cards, kept);
    const int32_t count = grid->buildEntries(4);
    EXPECT_EQ(count % 4, 0);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(grid->entries()[5].kind, 0);
    EXPECT_EQ(grid->entries().back().kind, 0);
    {
        grid->onCardSelected(nullptr, count - 1, nullptr);
        EXPECT_TRUE(closedAfterFrames(StateMenuPopupSelectUnit::Id));
        EXPECT_EQ(services.count("sound 160"), 1);
        for (const std::string& call : services.calls) {
            EXPECT_NE(call.rfind("card request", 0), 0u) << call;
        }
        open(StateMenuPopupSelectUnit::Id);
    }
    const int32_t first = grid->cardIds().front();
    grid->onCardSelected(nullptr, 0, nullptr);
    EXPECT_TRUE(services.called("card request " + std::to_string(first)));
    EXPECT_TRUE(services.called("sound 160"));
    EXPECT_TRUE(closedAfterFrames(StateMenuPopupSelectUnit::Id));
}

}  // namespace

namespace {

// A tap on the first cell of the grid (1334 x 750, a pixel a UI unit).
TEST_F(SelectUnit, ATapOnTheFirstCellRequestsItsCard)
{
    open(StateMenuPopupSelectUnit::Id);
    frames(60);
    // The rows' heights come from the provider as the list lays them out.
    auto* list = dynamic_cast<f::UINodeItemList*>(node("COLLECTION_LIST"));
    ASSERT_NE(list, nullptr);
    const float colour[4] = {1, 1, 1, 1};
    list->layoutRows(667.0f, 405.0f, 1.0f, colour, false);
    const int32_t first = grid->cardIds().front();
    touch(472, 217);
    EXPECT_TRUE(services.called("card request " + std::to_string(first)));
}

}  // namespace
