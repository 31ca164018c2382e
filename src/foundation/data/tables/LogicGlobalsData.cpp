/*
 * Reads the global settings from one JSON object into fields and answers lookups on the shop cycle
 * rows and gem chances. load goes through the sections and passes "Shop" to loadShop, which in
 * turn passes the nested item list to loadShopCycleItems. That last step flattens items, spells
 * and stacks into one fixed table of rows. findShopCycleRow then searches the table, and its
 * result can be given to getShopCycleRow. Sections that are absent leave the constructor's values
 * in place.
 */
#include "foundation/data/tables/LogicGlobalsData.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticDataReader.h"

namespace {

// Entry i is the key for shop level i + 1, and loadShop stores its value at index i, so the order
// here decides which level a value belongs to.
const char* const kShopLevelAvailableKeys[LogicGlobalsData::SHOP_LEVEL_COUNT] = {
    "ShopLevel1AvailableAtLevel", "ShopLevel2AvailableAtLevel", "ShopLevel3AvailableAtLevel",
    "ShopLevel4AvailableAtLevel"};
// Same order as the keys above, so that one index means the same shop level in both arrays.
const char* const kShopLevelSlotKeys[LogicGlobalsData::SHOP_LEVEL_COUNT] = {
    "ShopLevel1ShopCycleSlotCount", "ShopLevel2ShopCycleSlotCount", "ShopLevel3ShopCycleSlotCount",
    "ShopLevel4ShopCycleSlotCount"};

} // namespace

// These values stand for any optional section that the input lacks. The two default spell ids
// start at -1 and the clan mate bonus at 1, matching the defaults passed when the keys are read;
// change both places together. The empty parentheses on the array members zero the numeric arrays,
// which matters because shorter JSON arrays fill only their first entries.
LogicGlobalsData::LogicGlobalsData()
    : m_deviceLinkCodeLength(0),
      m_resourceDiamondCost1(0),
      m_resourceDiamondCost10(0),
      m_resourceDiamondCost100(0),
      m_resourceDiamondCost1000(0),
      m_resourceDiamondCost10000(0),
      m_resourceDiamondCost100000(0),
      m_resourceDiamondCost1000000(0),
      m_resourceMaxPurchaseSize(0),
      m_shopDefaultSpellId(-1),
      m_shopEpicDayEventEnabled(false),
      m_shopEpicDayEventWeekdayIndex(0),
      m_shopEpicDayEventForceEnabled(false),
      m_shopEpicDayGiftDefaultSpellId(-1),
      m_shopLegendaryCardShopTrophyLimit(0),
      m_shopLevelAvailableAtLevel(),
      m_shopLevelShopCycleSlotCount(),
      m_shopCycleSlotCycleDuration(0),
      m_shopCycleSlotNumOfFreeGold(0),
      m_shopCycleSlotNumOfPayForGold(0),
      m_shopCycleSlotNumOfFreeGems(0),
      m_shopCycleSlotNumOfFreeChests(0),
      m_shopCycleSlotNumOfLegendaries(0),
      m_shopCycleLevel1FreeChestAvailableAtLevel(0),
      m_shopCycleLevel2FreeChestAvailableAtLevel(0),
      m_shopCycleLevel1FreeChestId(0),
      m_shopCycleLevel2FreeChestId(0),
      m_shopCycleLevel1FreeChestBoost(0),
      m_shopCycleLevel2FreeChestBoost(0),
      m_shopCycleSpellGemChance(),
      m_starterPacksEnabled(false),
      m_specialOfferChestsEnabled(false),
      m_specialOfferPacksEnabled(false),
      m_cycleDuration(0),
      m_cycleDeadzoneStart(0),
      m_cycleDeadzoneEnd(0),
      m_cycleDeadzoneStartOnRelease(0),
      m_cycleMaxDaysBetweenOfferTypes(0),
      m_cyclePushSameDayOfferMin(0),
      m_cyclePushSameDayOfferMax(0),
      m_clanChestBonusWithClanMate(1),
      m_shopCycleRows()
{
}

void LogicGlobalsData::load(const LogicJSONObject* globals, LogicStaticDataReader& reader)
{
    {
        LogicJSONObject* device = reader.getObject(globals, "Device");
        LogicStaticDataReader::Scope scope(reader, "Device");
        m_deviceLinkCodeLength = reader.getInt(device, "DeviceLinkCodeLength");
    }

    // From here on the sections are optional: each pointer is tested before use, and a null one
    // skips the whole block.
    if (LogicJSONObject* resources = reader.findObject(globals, "Resources")) {
        LogicStaticDataReader::Scope scope(reader, "Resources");
        m_resourceDiamondCost1 = reader.getInt(resources, "ResourceDiamondCost1");
        m_resourceDiamondCost10 = reader.getInt(resources, "ResourceDiamondCost10");
        m_resourceDiamondCost100 = reader.getInt(resources, "ResourceDiamondCost100");
        m_resourceDiamondCost1000 = reader.getInt(resources, "ResourceDiamondCost1000");
        m_resourceDiamondCost10000 = reader.getInt(resources, "ResourceDiamondCost10000");
        m_resourceDiamondCost100000 = reader.getInt(resources, "ResourceDiamondCost100000");
        m_resourceDiamondCost1000000 = reader.getInt(resources, "ResourceDiamondCost1000000");
        m_resourceMaxPurchaseSize = reader.getInt(resources, "ResourceMaxPurchaseSize");
    }

    if (LogicJSONObject* shop = reader.findObject(globals, "Shop")) {
        LogicStaticDataReader::Scope scope(reader, "Shop");
        loadShop(shop, reader);
    }

    if (LogicJSONObject* offers = reader.findObject(globals, "SpecialOffers")) {
        LogicStaticDataReader::Scope scope(reader, "SpecialOffers");
        m_starterPacksEnabled = reader.getFlag(offers, "StarterPacksEnabled");
        m_specialOfferChestsEnabled = reader.getFlag(offers, "SpecialOfferChestsEnabled");
        m_specialOfferPacksEnabled = reader.getFlag(offers, "SpecialOfferPacksEnabled");
        m_cycleDuration = reader.getInt(offers, "CycleDuration");
        m_cycleDeadzoneStart = reader.getInt(offers, "CycleDeadzoneStart");
        m_cycleDeadzoneEnd = reader.getInt(offers, "CycleDeadzoneEnd");
        m_cycleDeadzoneStartOnRelease = reader.getInt(offers, "CycleDeadzoneStartOnRelease");
        m_cycleMaxDaysBetweenOfferTypes = reader.getInt(offers, "CycleMaxDaysBetweenOfferTypes");
        m_cyclePushSameDayOfferMin = reader.getInt(offers, "CyclePushSameDayOfferMin");
        m_cyclePushSameDayOfferMax = reader.getInt(offers, "CyclePushSameDayOfferMax");
    }

    if (LogicJSONObject* clan = reader.findObject(globals, "Clan")) {
        // The default equals the constructor's value, so the bonus is 1 whether the section or
        // just the key is absent.
        m_clanChestBonusWithClanMate = reader.getInt(clan, "ClanChestBonusWithClanMate", 1);
    }
}

void LogicGlobalsData::loadShop(const LogicJSONObject* shop, LogicStaticDataReader& reader)
{
    // A default of -1 keeps an absent id distinct from id 0.
    m_shopDefaultSpellId = reader.getInt(shop, "ShopDefaultSpellId", -1);
    m_shopEpicDayEventEnabled = reader.getFlag(shop, "ShopEpicDayEventEnabled");
    m_shopEpicDayEventWeekdayIndex = reader.getInt(shop, "ShopEpicDayEventWeekdayIndex");
    m_shopEpicDayEventForceEnabled = reader.getFlag(shop, "ShopEpicDayEventForceEnabled");
    m_shopEpicDayGiftDefaultSpellId = reader.getInt(shop, "ShopEpicDayGiftDefaultSpellId", -1);
    m_shopLegendaryCardShopTrophyLimit = reader.getInt(shop, "ShopLegendaryCardShopTrophyLimit", 0);
    // The key table supplies the name for each index: i = 2 reads "ShopLevel3AvailableAtLevel"
    // into entry 2.
    for (int32_t i = 0; i < SHOP_LEVEL_COUNT; ++i) {
        m_shopLevelAvailableAtLevel[i] = reader.getInt(shop, kShopLevelAvailableKeys[i], 0);
    }
    for (int32_t i = 0; i < SHOP_LEVEL_COUNT; ++i) {
        m_shopLevelShopCycleSlotCount[i] = reader.getInt(shop, kShopLevelSlotKeys[i], 0);
    }
    m_shopCycleSlotCycleDuration = reader.getInt(shop, "ShopCycleSlotCycleDuration", 0);
    m_shopCycleSlotNumOfFreeGold = reader.getInt(shop, "ShopCycleSlotNumOfFreeGold", 0);
    m_shopCycleSlotNumOfPayForGold = reader.getInt(shop, "ShopCycleSlotNumOfPayForGold", 0);
    m_shopCycleSlotNumOfFreeGems = reader.getInt(shop, "ShopCycleSlotNumOfFreeGems", 0);
    m_shopCycleSlotNumOfFreeChests = reader.getInt(shop, "ShopCycleSlotNumOfFreeChests", 0);
    m_shopCycleSlotNumOfLegendaries = reader.getInt(shop, "ShopCycleSlotNumOfLegendaries", 0);
    m_shopCycleLevel1FreeChestAvailableAtLevel = reader.getInt(shop, "ShopCycleLevel1FreeChestAvailableAtLevel", 0);
    m_shopCycleLevel2FreeChestAvailableAtLevel = reader.getInt(shop, "ShopCycleLevel2FreeChestAvailableAtLevel", 0);
    m_shopCycleLevel1FreeChestId = reader.getInt(shop, "ShopCycleLevel1FreeChestId", 0);
    m_shopCycleLevel2FreeChestId = reader.getInt(shop, "ShopCycleLevel2FreeChestId", 0);
    m_shopCycleLevel1FreeChestBoost = reader.getInt(shop, "ShopCycleLevel1FreeChestBoost", 0);
    m_shopCycleLevel2FreeChestBoost = reader.getInt(shop, "ShopCycleLevel2FreeChestBoost", 0);

    if (LogicJSONArray* chances = reader.findArray(shop, "ShopCycleSpellGemChanceForPlayerLevel")) {
        LogicStaticDataReader::Scope scope(reader, "ShopCycleSpellGemChanceForPlayerLevel");
        // The position in the array is the player level itself, counted from 0. The count is
        // capped so that a longer array can't write past the field; a shorter one leaves the
        // remaining levels at their earlier value.
        const int32_t count = chances->size() < GEM_CHANCE_LEVEL_COUNT ? chances->size() : GEM_CHANCE_LEVEL_COUNT;
        for (int32_t i = 0; i < count; ++i) {
            m_shopCycleSpellGemChance[i] = reader.getIntAt(chances, i);
        }
    }

    if (LogicJSONArray* items = reader.findArray(shop, "ShopCycleItems")) {
        LogicStaticDataReader::Scope scope(reader, "ShopCycleItems");
        loadShopCycleItems(items, reader);
    }
}

// Turns the nested list into flat rows, one per stack, copying the item's arena range and the
// spell's rarity into each. One item with two spells of three stacks each fills rows 0..5, and the
// second spell's first stack lands in row 3. items must not be null, which loadShop checks before
// calling.
void LogicGlobalsData::loadShopCycleItems(const LogicJSONArray* items, LogicStaticDataReader& reader)
{
    // Counts across all items and spells and is not reset inside the loops, so that each stack
    // gets a row of its own.
    int32_t row = 0;
    for (int32_t i = 0; i < items->size(); ++i) {
        LogicStaticDataReader::Scope itemScope(reader, i);
        const LogicJSONObject* item = reader.getObjectAt(items, i);
        const int32_t arenaMin = reader.getInt(item, "ArenaMin");
        const int32_t arenaMax = reader.getInt(item, "ArenaMax");
        const LogicJSONArray* spells = reader.getArray(item, "ShopSpells");
        for (int32_t j = 0; j < LogicStaticDataReader::sizeOf(spells); ++j) {
            // Opened inside the loop so that the name and the index nest as a pair for each spell
            // and close again in reverse order before the next one.
            LogicStaticDataReader::Scope spellsScope(reader, "ShopSpells");
            LogicStaticDataReader::Scope spellScope(reader, j);
            const LogicJSONObject* spell = reader.getObjectAt(spells, j);
            const int32_t rarity = reader.getInt(spell, "Rarity");
            const LogicJSONArray* stacks = reader.getArray(spell, "Stacks");
            for (int32_t s = 0; s < LogicStaticDataReader::sizeOf(stacks); ++s) {
                LogicStaticDataReader::Scope stacksScope(reader, "Stacks");
                LogicStaticDataReader::Scope stackScope(reader, s);
                const LogicJSONObject* stack = reader.getObjectAt(stacks, s);
                const int32_t stackSize = reader.getInt(stack, "StackSize");
                const int32_t priceGold = reader.getInt(stack, "PriceGold");
                const int32_t priceGems = reader.getInt(stack, "PriceGems");
                const int32_t priceGemsMissingSpell = reader.getInt(stack, "PriceGemsMissingSpell");
                // Stacks past the last row are read but have nowhere to go.
                if (row < SHOP_CYCLE_ROW_COUNT) {
                    LogicShopCycleStackData& target = m_shopCycleRows[row];
                    target.m_kind = 0;
                    // The stack's position within its own spell, starting again at 0 for each
                    // spell, and not the row number. Searches match on this value.
                    target.m_stackIndex = s;
                    target.m_arenaMin = arenaMin;
                    target.m_arenaMax = arenaMax;
                    target.m_rarity = rarity;
                    target.m_stackSize = stackSize;
                    target.m_priceGold = priceGold;
                    target.m_priceGems = priceGems;
                    target.m_priceGemsMissingSpell = priceGemsMissingSpell;
                    // Advances only when a row was written, so the filled rows are contiguous from
                    // row 0.
                    ++row;
                }
            }
        }
    }
}

// Returns the index of the first match, or -1. Both ends of the arena range count as inside, so
// when one row covers arenas 1..3 and a later one 3..5, with equal rarity and stack index, arena 3
// gives the earlier row. The order of the items in the input therefore settles overlaps.
int32_t LogicGlobalsData::findShopCycleRow(int32_t arena, int32_t rarity, int32_t stackIndex) const
{
    for (int32_t i = 0; i < SHOP_CYCLE_ROW_COUNT; ++i) {
        const LogicShopCycleStackData& row = m_shopCycleRows[i];
        // The filled test keeps unused rows at the end of the table from matching, whatever their
        // fields hold.
        if (row.isFilled() && row.m_arenaMin <= arena && arena <= row.m_arenaMax && row.m_rarity == rarity &&
            row.m_stackIndex == stackIndex) {
            return i;
        }
    }
    return -1;
}

const LogicShopCycleStackData* LogicGlobalsData::getShopCycleRow(int32_t index) const
{
    // An index of -1 gives null, so a failed findShopCycleRow can be passed straight in. A
    // non-null result may still be an unfilled row, since only the range is checked here, and it
    // points into this object.
    return index >= 0 && index < SHOP_CYCLE_ROW_COUNT ? &m_shopCycleRows[index] : nullptr;
}

int32_t LogicGlobalsData::getShopCycleSpellGemChance(int32_t playerLevel) const
{
    // A level outside the table gives 0, the same as a level for which the input had no entry.
    return playerLevel >= 0 && playerLevel < GEM_CHANCE_LEVEL_COUNT ? m_shopCycleSpellGemChance[playerLevel] : 0;
}
