/*
 * Checks the sample shop tables and the items the shop sells. The first two tests walk the tables
 * for gaps that would leave a card stack without a price or an id without a chest. The last one
 * makes an item of each type through createByType, changes it, clones it and compares getters and
 * saved JSON. The static tables are global, so the fixture loads the sample before each test.
 */
#include "support/FakeShopHome.h"
#include "support/LogicJSONTestSupport.h"
#include "support/StaticDataFixture.h"

#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicShopSectionData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "logic/shop/LogicShopCycleItem_Chest.h"
#include "logic/shop/LogicShopCycleItem_EpicDayGift.h"
#include "logic/shop/LogicShopCycleItem_Gems.h"
#include "logic/shop/LogicShopCycleItem_Gold.h"
#include "logic/shop/LogicShopCycleItem_SpecialChest.h"
#include "logic/shop/LogicShopCycleItem_Spell.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class LogicShopCycleItemTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(statictest::loadSample()); }
};

// Items are compared through their saved text, which covers whatever saveToJSON writes without
// naming the fields.
std::string itemJSON(const LogicShopCycleItem& item)
{
    jsontest::Owned<LogicJSONObject> object(new LogicJSONObject());
    item.saveToJSON(object.get());
    return jsontest::write(object.get());
}

// The sample prices every card stack a shop day can sell, legendaries
// included, in every arena.
TEST_F(LogicShopCycleItemTest, SampleDataPricesEveryStackOfEveryRarityInEveryArena)
{
    for (int32_t arena = 0; arena < LogicStaticData::ARENA_COUNT; ++arena) {
        for (int32_t rarity = 0; rarity < LogicStaticData::RARITY_COUNT; ++rarity) {
            for (int32_t stack = 0; stack < LogicStaticData::getShopSpellStackCount(); ++stack) {
                const int32_t entry = LogicStaticData::findShopCycleSpellEntry(arena, rarity, stack);
                // Stops the test when no entry is found, since the getters below need a valid one.
                ASSERT_GE(entry, 0) << arena << " " << rarity << " " << stack;
                EXPECT_GT(LogicStaticData::getShopCycleEntryStackSize(entry), 0);
                EXPECT_GT(LogicStaticData::getShopCycleEntryPriceGold(entry), 0);
                EXPECT_GT(LogicStaticData::getShopCycleEntryPriceGems(entry), 0);
                // A card the player lacks may cost more diamonds than an owned one, but not fewer.
                EXPECT_GE(LogicStaticData::getShopCycleEntryPriceGemsMissingSpell(entry),
                          LogicStaticData::getShopCycleEntryPriceGems(entry));
            }
        }
    }
}

// Free chests of the shop and the chest section's items name chest types.
TEST_F(LogicShopCycleItemTest, SampleFreeChestsAndChestSectionHoldChestTypes)
{
    for (int32_t id : {LogicStaticData::getShopCycleLevel1FreeChestId(), LogicStaticData::getShopCycleLevel2FreeChestId()}) {
        ASSERT_NE(LogicStaticData::findChestById(id), nullptr) << id;
        EXPECT_LT(id, LogicStaticData::CHEST_TYPE_COUNT);
    }
    const LogicShopSectionData* chests = LogicStaticData::getShopSection(LogicShopSectionData::CHEST_SECTION);
    ASSERT_GT(chests->getItemCount(), 0);
    for (int32_t i = 0; i < chests->getItemCount(); ++i) {
        EXPECT_NE(LogicStaticData::findChestById(chests->getItem(i)->m_id), nullptr) << chests->getItem(i)->m_id;
    }
}

TEST_F(LogicShopCycleItemTest, FactoryMakesEveryKindAndCloneCarriesTheEncodedFields)
{
    // Kind codes rise by 1000 per type from 100000: type 3 gives 100000 + 2 * 1000 = 102000. The
    // debug strings show the empty state, with -1 for no card or chest.
    const struct {
        int32_t type;
        int32_t kindCode;
        const char* debug;
    } kinds[] = {
        {1, 100000, "Spell=-1 Amount=0 GoldCost=0 GemCost=0"}, {2, 101000, "Gold=0 isFree=false"},
        {3, 102000, "FreeChest=-1"},        {4, 103000, "SpecialChest=-1"},
        {5, 104000, "Gems=0"},              {6, 105000, "Spell=-1 Amount=0 GoldCost=0 GemCost=0"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.type);
        std::unique_ptr<LogicShopCycleItem> item(LogicShopCycleItem::createByType(k.type));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getShopItemType(), k.type);
        EXPECT_EQ(item->getKindCode(), k.kindCode);
        EXPECT_EQ(std::string(item->getDebugString().c_str()), k.debug);
        EXPECT_FALSE(item->hasContent());

        item->setExtraInt(7);
        item->setSlotIndex(3);
        item->setDay(200);
        // The second argument selects the currency: with 3, the 45 is read back as diamonds and
        // the gold cost stays 0.
        item->setCost(45, 3);
        item->setPurchaseAmounts(1, 2, 3, 4);
        std::unique_ptr<LogicShopCycleItem> copy(item->clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getShopItemType(), k.type);
        EXPECT_EQ(copy->getExtraInt(), 7);
        EXPECT_EQ(copy->getSlotIndex(), 3);
        EXPECT_EQ(copy->getDay(), 200);
        EXPECT_EQ(copy->getDiamondCost(), 45);
        EXPECT_EQ(copy->getGoldCost(), 0);
        // The purchase amounts are not cloned: the original holds 1, 2, 3 and 4, while the copy
        // sums to 0.
        EXPECT_EQ(copy->getPaidDiamonds() + copy->getFreeDiamonds() + copy->getPaidGold() + copy->getFreeGold(), 0);
        // Clears the same amounts on the original, so that the JSON comparison is left with what
        // clone does carry.
        item->setPurchaseAmounts(0, 0, 0, 0);
        EXPECT_EQ(itemJSON(*copy), itemJSON(*item));
    }
    // Valid types run from 1 to 6; the values just outside give null, not a default item.
    EXPECT_EQ(LogicShopCycleItem::createByType(0), nullptr);
    EXPECT_EQ(LogicShopCycleItem::createByType(7), nullptr);

    LogicShopCycleItem_Spell spell(2);
    spell.setSpell(13);
    spell.setAmount(5);
    // Marking the item for a gem price changes no cost by itself: the debug string below still
    // shows 10 gold and 0 gems.
    spell.setGemPrice(true);
    spell.setLegendaryRarity(1);
    std::unique_ptr<LogicShopCycleItem> copy(spell.clone());
    EXPECT_EQ(itemJSON(*copy), itemJSON(spell));
    EXPECT_EQ(std::string(spell.getDebugString().c_str()), "Spell=13 Amount=5 GoldCost=10 GemCost=0");
}

} // namespace
