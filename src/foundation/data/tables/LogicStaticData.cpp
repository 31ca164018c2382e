/*
 * Answers lookups and computes formulas over the loaded game tables, so that callers deal in ids,
 * arenas and levels instead of records. The plain getters fetch a record through a helper and
 * return one field, or a neutral value such as 0, -1 or an empty text. Queries on shop elements
 * take two hops: the offer by its global id, then the item its element refers to. Resource prices,
 * arenas and clan chest levels are derived from threshold fields. getUnitDisplayLevel alone reads
 * kv::BattleConfig.
 */
#include "foundation/data/tables/LogicStaticData.h"

#include "foundation/localisation/Localization.h"

#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/RarityConfig.h"
#include "foundation/battleconfig/UnitConfig.h"

#include "foundation/data/tables/LogicAchievementData.h"
#include "foundation/data/tables/LogicArenaData.h"
#include "foundation/data/tables/LogicChallengeTable.h"
#include "foundation/data/tables/LogicClanChestTable.h"
#include "foundation/data/tables/LogicGlobalsData.h"
#include "foundation/util/LogicIntArray.h"
#include "foundation/data/tables/LogicLanguageData.h"
#include "foundation/data/tables/LogicRarityData.h"
#include "foundation/data/tables/LogicRegionData.h"
#include "foundation/data/tables/LogicShopSectionData.h"
#include "foundation/data/tables/LogicUnitData.h"
#include "foundation/text/String.h"
#include "foundation/util/WrapInt.h"

namespace {

constexpr int32_t kStarterPackSection = 4;
// Equals LogicShopItemData::READ_ELEMENT_COUNT. Records past the third were never filled and hold
// zero ids, so a larger number here would let elementOf return them as references into section 0.
constexpr int32_t kReadElementCount = 3;
// Element kinds by the section an element refers to.
constexpr int32_t kElementKinds[LogicStaticData::SHOP_SECTION_COUNT] = {2, 0, 1, 3, 6, 11, 12};
constexpr int32_t kSeasonRankBoosts[10] = {100, 50, 25, 20, 18, 16, 14, 12, 11, 10};
constexpr int32_t kAmountSearchEnd = 10000000;
constexpr int32_t kAmountBlock = 1000;

const String& emptyText()
{
    static const String empty;
    return empty;
}

// The loaded globals, or the loader's defaults while nothing is loaded.
const LogicGlobalsData& globals()
{
    // Static because a reference is returned. getGlobals is asked on each call, so the defaults
    // are left behind as soon as a record is loaded.
    static const LogicGlobalsData defaults;
    const LogicGlobalsData* loaded = LogicStaticData::getGlobals();
    return loaded != nullptr ? *loaded : defaults;
}

const LogicArenaData& arenaOf(int32_t arena)
{
    static const LogicArenaData missing;
    const LogicArenaData* data = LogicStaticData::getArena(arena);
    return data != nullptr ? *data : missing;
}

// An unknown rarity yields a record whose numbers are 0 and whose ladder is empty, so the callers
// need no null check.
const LogicRarityData& rarityOf(int32_t rarity)
{
    static const LogicRarityData missing;
    const LogicRarityData* data = LogicStaticData::getRarity(rarity);
    return data != nullptr ? *data : missing;
}

// getUnitRarity gives 0 for an unknown unit, so such a unit gets the values of rarity 0 and not
// those of the empty fallback record.
const LogicRarityData& rarityOfUnit(int32_t unit)
{
    return rarityOf(LogicStaticData::getUnitRarity(unit));
}

const LogicRarityUpgradeData* upgradeOf(int32_t rarity, int32_t level)
{
    return rarityOf(rarity).getUpgrade(level);
}

// The bound is the number of elements read, not stored: for an offer with five elements
// getShopItemElementCount says 5, yet elements 3 and 4 give null here.
const LogicShopElementData* elementOf(int32_t globalId, int32_t element)
{
    if (element < 0 || element >= kReadElementCount) {
        return nullptr;
    }
    const LogicShopItemData* item = LogicStaticData::findShopItemByGlobalId(globalId);
    return item != nullptr ? item->getElement(element) : nullptr;
}

// Compares the type that the loader copied from the section into the item. An unknown id is in no
// section.
bool isItemInSection(int32_t globalId, int32_t section)
{
    const LogicShopItemData* item = LogicStaticData::findShopItemByGlobalId(globalId);
    return item != nullptr && item->m_sectionType == section;
}

int32_t clanChestThreshold(int32_t level)
{
    const LogicClanChestTable* table = LogicStaticData::getClanChestTable();
    return table != nullptr ? table->getThreshold(level) : 0;
}

const LogicShopCycleStackData* shopCycleRow(int32_t entry)
{
    return globals().getShopCycleRow(entry);
}

} // namespace

// Globals.

int32_t LogicStaticData::getDeviceLinkCodeLength()
{
    return globals().m_deviceLinkCodeLength;
}

int32_t LogicStaticData::getResourceMaxPurchaseSize()
{
    return globals().m_resourceMaxPurchaseSize;
}

int32_t LogicStaticData::getShopDefaultSpellId()
{
    return globals().m_shopDefaultSpellId;
}

bool LogicStaticData::isShopEpicDayEventEnabled()
{
    return globals().m_shopEpicDayEventEnabled;
}

int32_t LogicStaticData::getShopEpicDayEventWeekdayIndex()
{
    return globals().m_shopEpicDayEventWeekdayIndex;
}

bool LogicStaticData::isShopEpicDayEventForceEnabled()
{
    return globals().m_shopEpicDayEventForceEnabled;
}

int32_t LogicStaticData::getShopEpicDayGiftDefaultSpellId()
{
    return globals().m_shopEpicDayGiftDefaultSpellId;
}

int32_t LogicStaticData::getShopLegendaryCardShopTrophyLimit()
{
    return globals().m_shopLegendaryCardShopTrophyLimit;
}

int32_t LogicStaticData::getShopLevel1AvailableAtLevel()
{
    return globals().m_shopLevelAvailableAtLevel[0];
}

int32_t LogicStaticData::getShopLevel2AvailableAtLevel()
{
    return globals().m_shopLevelAvailableAtLevel[1];
}

int32_t LogicStaticData::getShopLevel3AvailableAtLevel()
{
    return globals().m_shopLevelAvailableAtLevel[2];
}

int32_t LogicStaticData::getShopLevel4AvailableAtLevel()
{
    return globals().m_shopLevelAvailableAtLevel[3];
}

int32_t LogicStaticData::getShopCycleSlotCountLevel1()
{
    return globals().m_shopLevelShopCycleSlotCount[0];
}

int32_t LogicStaticData::getShopCycleSlotCountLevel2()
{
    return globals().m_shopLevelShopCycleSlotCount[1];
}

int32_t LogicStaticData::getShopCycleSlotCountLevel3()
{
    return globals().m_shopLevelShopCycleSlotCount[2];
}

int32_t LogicStaticData::getShopCycleSlotCountLevel4()
{
    return globals().m_shopLevelShopCycleSlotCount[3];
}

int32_t LogicStaticData::getShopCycleSlotCycleDuration()
{
    return globals().m_shopCycleSlotCycleDuration;
}

int32_t LogicStaticData::getShopCycleSlotNumOfFreeGold()
{
    return globals().m_shopCycleSlotNumOfFreeGold;
}

int32_t LogicStaticData::getShopCycleSlotNumOfPayForGold()
{
    return globals().m_shopCycleSlotNumOfPayForGold;
}

int32_t LogicStaticData::getShopCycleSlotNumOfFreeGems()
{
    return globals().m_shopCycleSlotNumOfFreeGems;
}

int32_t LogicStaticData::getShopCycleSlotNumOfFreeChests()
{
    return globals().m_shopCycleSlotNumOfFreeChests;
}

int32_t LogicStaticData::getShopCycleSlotNumOfLegendaries()
{
    return globals().m_shopCycleSlotNumOfLegendaries;
}

int32_t LogicStaticData::getShopCycleLevel1FreeChestAvailableAtLevel()
{
    return globals().m_shopCycleLevel1FreeChestAvailableAtLevel;
}

int32_t LogicStaticData::getShopCycleLevel2FreeChestAvailableAtLevel()
{
    return globals().m_shopCycleLevel2FreeChestAvailableAtLevel;
}

int32_t LogicStaticData::getShopCycleLevel1FreeChestId()
{
    return globals().m_shopCycleLevel1FreeChestId;
}

int32_t LogicStaticData::getShopCycleLevel2FreeChestId()
{
    return globals().m_shopCycleLevel2FreeChestId;
}

int32_t LogicStaticData::getShopCycleLevel1FreeChestBoost()
{
    return globals().m_shopCycleLevel1FreeChestBoost;
}

int32_t LogicStaticData::getShopCycleLevel2FreeChestBoost()
{
    return globals().m_shopCycleLevel2FreeChestBoost;
}

int32_t LogicStaticData::getShopCycleSpellGemChance(int32_t playerLevel)
{
    return globals().getShopCycleSpellGemChance(playerLevel);
}

bool LogicStaticData::getStarterPacksEnabled()
{
    return globals().m_starterPacksEnabled;
}

bool LogicStaticData::getSpecialOfferChestsEnabled()
{
    return globals().m_specialOfferChestsEnabled;
}

bool LogicStaticData::getSpecialOfferPacksEnabled()
{
    return globals().m_specialOfferPacksEnabled;
}

int32_t LogicStaticData::getOfferCycleDuration()
{
    return globals().m_cycleDuration;
}

int32_t LogicStaticData::getOfferCycleDeadzoneStart()
{
    return globals().m_cycleDeadzoneStart;
}

int32_t LogicStaticData::getOfferCycleDeadzoneEnd()
{
    return globals().m_cycleDeadzoneEnd;
}

int32_t LogicStaticData::getOfferCycleDeadzoneStartOnRelease()
{
    return globals().m_cycleDeadzoneStartOnRelease;
}

int32_t LogicStaticData::getOfferCycleMaxDaysBetweenOfferTypes()
{
    return globals().m_cycleMaxDaysBetweenOfferTypes;
}

int32_t LogicStaticData::getOfferCyclePushSameDayOfferMin()
{
    return globals().m_cyclePushSameDayOfferMin;
}

int32_t LogicStaticData::getOfferCyclePushSameDayOfferMax()
{
    return globals().m_cyclePushSameDayOfferMax;
}

int32_t LogicStaticData::getClanChestBonusWithClanMate()
{
    return globals().m_clanChestBonusWithClanMate;
}

// Arenas.

const String& LogicStaticData::getArenaName(int32_t arena)
{
    // The texts are not in one run, so an index cannot be computed from the arena: 0 to 11 use 120
    // to 131, 12 uses 1672, 13 to 21 use 1764 to 1772, and 22 to 25 use 132 to 135.
    static constexpr int32_t kArenaTextIndices[26] = {120,  121,  122,  123,  124,  125,  126,  127,  128,
                                                      129,  130,  131,  1672, 1764, 1765, 1766, 1767, 1768,
                                                      1769, 1770, 1771, 1772, 132,  133,  134,  135};
    if (arena < 0 || arena >= 26) {
        return kv::Localization::getTextByIndex(-1);
    }
    return kv::Localization::getTextByIndex(kArenaTextIndices[arena]);
}

int32_t LogicStaticData::getArenaNeededPoints(int32_t arena)
{
    return arenaOf(arena).m_neededPoints;
}

int32_t LogicStaticData::getArenaDonateRequestSize(int32_t arena)
{
    return arenaOf(arena).m_donateRequestSize;
}

int32_t LogicStaticData::getArenaShopFreeGold(int32_t arena)
{
    return arenaOf(arena).m_shopFreeGold;
}

int32_t LogicStaticData::getArenaShopFreeGems(int32_t arena)
{
    return arenaOf(arena).m_shopFreeGems;
}

int32_t LogicStaticData::getArenaShopPaidGoldDiamondCost(int32_t arena)
{
    return arenaOf(arena).m_shopPaidGoldDiamondCost;
}

int32_t LogicStaticData::getArenaShopPaidGoldAmount(int32_t arena)
{
    return arenaOf(arena).m_shopPaidGoldAmount;
}

int32_t LogicStaticData::getArenaBattleRewardGold(int32_t arena)
{
    return arenaOf(arena).m_battleRewardGold;
}

int32_t LogicStaticData::getArenaDonateDailyLimit(int32_t arena)
{
    return arenaOf(arena).m_donateDailyLimit;
}

int32_t LogicStaticData::getArenaDonateCount(int32_t arena, int32_t rarity)
{
    const LogicArenaData& data = arenaOf(arena);
    switch (rarity) {
    case 0:
        return data.m_donateCountCommon;
    case 1:
        return data.m_donateCountRare;
    case 2:
        return data.m_donateCountEpic;
    default:
        return 0;
    }
}

int32_t LogicStaticData::scaleByChestRewardMul(int32_t value, int32_t arena)
{
    // The multiplier is a percentage. Multiplying first keeps the fraction: 55 at 130 gives 7150 /
    // 100 = 71, while 130 / 100 on its own would be cut to 1.
    return WrapInt::mul(value, arenaOf(arena).m_chestRewardMul) / 100;
}

// Units and rarities.

int32_t LogicStaticData::getUnitRarity(int32_t unit)
{
    const LogicUnitData* data = getUnit(unit);
    return data != nullptr ? data->m_rarity : 0;
}

int32_t LogicStaticData::getUnitMaxLevel(int32_t unit)
{
    // Levels count from 0, so a ladder of 13 steps ends at level 12. A rarity without a record
    // gives -1.
    return WrapInt::sub(rarityOfUnit(unit).m_upgradeLevelCount, 1);
}

int32_t LogicStaticData::getUnitGoldConversionValue(int32_t unit)
{
    return rarityOfUnit(unit).m_goldConversionValue;
}

int32_t LogicStaticData::getUnitDonateCapacity(int32_t unit)
{
    return rarityOfUnit(unit).m_donateCapacity;
}

int32_t LogicStaticData::getUnitDonateRewardGold(int32_t unit)
{
    return rarityOfUnit(unit).m_donateRewardGold;
}

int32_t LogicStaticData::getUnitDonateRewardExp(int32_t unit)
{
    return rarityOfUnit(unit).m_donateRewardXp;
}

// Level comes first and unit second, here and in getUnitUpgradeCost; swapped arguments would
// compile unnoticed. The unit only picks the ladder through its rarity, and a level outside the
// ladder gives 0.
int32_t LogicStaticData::getUnitUpgradeCardCount(int32_t level, int32_t unit)
{
    const LogicRarityUpgradeData* upgrade = upgradeOf(getUnitRarity(unit), level);
    return upgrade != nullptr ? upgrade->m_needed : 0;
}

int32_t LogicStaticData::getUnitUpgradeCost(int32_t level, int32_t unit)
{
    const LogicRarityUpgradeData* upgrade = upgradeOf(getUnitRarity(unit), level);
    return upgrade != nullptr ? upgrade->m_cost : 0;
}

int32_t LogicStaticData::getUnitCountForRarity(int32_t rarity, int32_t arena)
{
    return getUnitCount(rarity, arena);
}

int32_t LogicStaticData::getRarityLevelCount(int32_t rarity)
{
    return rarityOf(rarity).m_upgradeLevelCount;
}

int32_t LogicStaticData::getRarityUpgradeExp(int32_t rarity, int32_t level)
{
    const LogicRarityUpgradeData* upgrade = upgradeOf(rarity, level);
    return upgrade != nullptr ? upgrade->m_exp : 0;
}

int32_t LogicStaticData::getExpLevelNeededExp(int32_t level)
{
    // Levels past the last use the last one's value. A negative level is passed on unchanged.
    return getPlayerLevelNeededExp(level < PLAYER_LEVEL_COUNT - 1 ? level : PLAYER_LEVEL_COUNT - 1);
}

// Shop items.

bool LogicStaticData::isShopItemEnabled(int32_t globalId)
{
    const LogicShopItemData* item = findShopItemByGlobalId(globalId);
    return item != nullptr && item->m_enabled;
}

const String& LogicStaticData::getShopItemName(int32_t globalId)
{
    const LogicShopItemData* item = findShopItemByGlobalId(globalId);
    return item != nullptr ? item->m_name : emptyText();
}

const String& LogicStaticData::getShopItemProductName(int32_t globalId)
{
    const LogicShopItemData* item = findShopItemByGlobalId(globalId);
    return item != nullptr ? item->m_iap : emptyText();
}

int32_t LogicStaticData::getShopItemTrophyLimit(int32_t globalId)
{
    const LogicShopItemData* item = findShopItemByGlobalId(globalId);
    return item != nullptr ? item->m_trophyLimit : 0;
}

int32_t LogicStaticData::getShopItemLimit(int32_t globalId)
{
    const LogicShopItemData* item = findShopItemByGlobalId(globalId);
    return item != nullptr ? item->m_limit : 0;
}

int32_t LogicStaticData::getShopItemBoost(int32_t globalId)
{
    const LogicShopItemData* item = findShopItemByGlobalId(globalId);
    return item != nullptr ? item->m_boost : 0;
}

int32_t LogicStaticData::getShopItemElementCount(int32_t globalId)
{
    const LogicShopItemData* item = findShopItemByGlobalId(globalId);
    return item != nullptr ? item->getElementCount() : 0;
}

bool LogicStaticData::isGemPackItem(int32_t globalId)
{
    return isItemInSection(globalId, 3);
}

bool LogicStaticData::isStarterPackItem(int32_t globalId)
{
    return isItemInSection(globalId, kStarterPackSection);
}

bool LogicStaticData::isSpecialOfferPackItem(int32_t globalId)
{
    return isItemInSection(globalId, 5);
}

bool LogicStaticData::isSpecialOfferChestItem(int32_t globalId)
{
    return isItemInSection(globalId, 6);
}

int32_t LogicStaticData::getShopItemElementLimitMin(int32_t globalId, int32_t element)
{
    const LogicShopElementData* data = elementOf(globalId, element);
    return data != nullptr ? data->m_limitMin : 0;
}

int32_t LogicStaticData::getShopItemElementLimitMax(int32_t globalId, int32_t element)
{
    const LogicShopElementData* data = elementOf(globalId, element);
    return data != nullptr ? data->m_limitMax : 0;
}

// Maps the section an element refers to onto a kind: a reference to section 2 gives kind 1. The
// loader stores the group id as read, so it has to be bounded here before it indexes the table.
int32_t LogicStaticData::getShopItemElementKind(int32_t globalId, int32_t element)
{
    const LogicShopElementData* data = elementOf(globalId, element);
    if (data == nullptr || data->m_shopItemRefGroupId < 0 || data->m_shopItemRefGroupId >= SHOP_SECTION_COUNT) {
        return -1;
    }
    return kElementKinds[data->m_shopItemRefGroupId];
}

// The second hop of an element query. The group id selects the section and the global id an item
// inside it, so an id that exists only in another section is not found. Null covers a missing
// offer, element, section or item alike, and the getters below turn it into their own neutral
// value.
const LogicShopItemData* LogicStaticData::findShopItemElementTarget(int32_t globalId, int32_t element)
{
    const LogicShopElementData* data = elementOf(globalId, element);
    if (data == nullptr) {
        return nullptr;
    }
    const LogicShopSectionData* section = getShopSection(data->m_shopItemRefGroupId);
    return section != nullptr ? section->findItemByGlobalId(data->m_shopItemRefGlobalId) : nullptr;
}

int32_t LogicStaticData::getShopItemElementValue(int32_t globalId, int32_t element)
{
    const LogicShopItemData* target = findShopItemElementTarget(globalId, element);
    return target != nullptr ? target->m_value : 0;
}

int32_t LogicStaticData::getShopItemElementRarity(int32_t globalId, int32_t element)
{
    const LogicShopItemData* target = findShopItemElementTarget(globalId, element);
    return target != nullptr ? target->m_rarity : -1;
}

int32_t LogicStaticData::getShopItemElementId(int32_t globalId, int32_t element)
{
    const LogicShopItemData* target = findShopItemElementTarget(globalId, element);
    return target != nullptr ? target->m_id : -1;
}

int32_t LogicStaticData::getShopItemElementBoost(int32_t globalId, int32_t element)
{
    const LogicShopItemData* target = findShopItemElementTarget(globalId, element);
    return target != nullptr ? target->m_boost : 0;
}

int32_t LogicStaticData::getShopItemElementForceToLevel(int32_t globalId, int32_t element)
{
    const LogicShopItemData* target = findShopItemElementTarget(globalId, element);
    // 0 means that there is no target. A target in a special-offer section gives -1 instead, the
    // value its loader sets.
    return target != nullptr ? target->m_forceToLevel : 0;
}

const String& LogicStaticData::getShopItemElementProductName(int32_t globalId, int32_t element)
{
    const LogicShopItemData* target = findShopItemElementTarget(globalId, element);
    return target != nullptr ? target->m_iap : emptyText();
}

// Other lookups.

void LogicStaticData::getSpecialOfferIds(LogicIntArray& list)
{
    // The list is not emptied first, so a reused list keeps its old ids. Ids are added section by
    // section in item order, disabled items included.
    for (int32_t type = 0; type < SHOP_SECTION_COUNT; ++type) {
        const LogicShopSectionData* section = getShopSection(type);
        if (section == nullptr || !section->m_specialOffer) {
            continue;
        }
        for (const LogicShopItemData& item : section->m_items) {
            list.add(item.m_globalId);
        }
    }
}

int32_t LogicStaticData::getStarterPackForArena(int32_t arena)
{
    const LogicShopSectionData* section = getShopSection(kStarterPackSection);
    if (section != nullptr) {
        for (const LogicShopItemData& item : section->m_items) {
            // The first enabled pack wins, so a second pack for the same arena is reached only
            // when the first is disabled.
            if (item.m_enabled && item.m_arena == arena) {
                return item.m_globalId;
            }
        }
    }
    return -1;
}

int32_t LogicStaticData::getProgressRewardArena(int32_t index)
{
    if (index < 0 || index >= getProgressRewardCount()) {
        return 0;
    }
    // A reward has no arena of its own. It follows from the points needed, so changing an arena's
    // threshold can move rewards to another arena.
    return getArenaForScore(getProgressRewardNeededPoints(index));
}

int32_t LogicStaticData::getClanChestId()
{
    const LogicClanChestTable* table = getClanChestTable();
    return table != nullptr ? table->getChestId() : -1;
}

const String& LogicStaticData::getRegionTID(int32_t code)
{
    for (int32_t i = 0; i < LogicRegionData::REGION_COUNT; ++i) {
        const LogicRegionData* region = getRegion(i);
        // The first match wins. Records that were not filled keep code 0 and an empty TID, so 0 is
        // no reliable code to search for.
        if (region != nullptr && region->m_code == code) {
            return region->m_tid;
        }
    }
    return emptyText();
}

const String& LogicStaticData::getLanguageNameUppercase(int32_t id)
{
    for (int32_t i = 0; i < LogicLanguageData::LANGUAGE_COUNT; ++i) {
        const LogicLanguageData* language = getLanguage(i);
        if (language != nullptr && language->m_id == id) {
            return language->m_nameUppercase;
        }
    }
    return emptyText();
}

const String& LogicStaticData::getLanguageNativeName(const String& lowercaseName)
{
    for (int32_t i = 0; i < LogicLanguageData::LANGUAGE_COUNT; ++i) {
        const LogicLanguageData* language = getLanguage(i);
        if (language != nullptr && language->m_nameLowercase.equals(lowercaseName)) {
            return language->m_nameNative;
        }
    }
    return emptyText();
}

// The result is a row index and serves as the entry argument of the getters below. They answer 0
// for -1, so callers have to test the entry before they use its price. An empty row inside the
// table has prices of 1000000 instead.
int32_t LogicStaticData::findShopCycleSpellEntry(int32_t arena, int32_t rarity, int32_t stack)
{
    return globals().findShopCycleRow(arena, rarity, stack);
}

int32_t LogicStaticData::getShopCycleEntryStackSize(int32_t entry)
{
    const LogicShopCycleStackData* row = shopCycleRow(entry);
    return row != nullptr ? row->m_stackSize : 0;
}

int32_t LogicStaticData::getShopCycleEntryPriceGold(int32_t entry)
{
    const LogicShopCycleStackData* row = shopCycleRow(entry);
    return row != nullptr ? row->m_priceGold : 0;
}

int32_t LogicStaticData::getShopCycleEntryPriceGems(int32_t entry)
{
    const LogicShopCycleStackData* row = shopCycleRow(entry);
    return row != nullptr ? row->m_priceGems : 0;
}

int32_t LogicStaticData::getShopCycleEntryPriceGemsMissingSpell(int32_t entry)
{
    const LogicShopCycleStackData* row = shopCycleRow(entry);
    return row != nullptr ? row->m_priceGemsMissingSpell : 0;
}

// Formulas.

int32_t LogicStaticData::getResourceDiamondCost(int32_t amount)
{
    // Draws a straight line between the two cost points around the amount. With points of 5 for 10
    // and 25 for 100, an amount of 50 has step 40 and costs 5 + (20 * 40 + 45) / 90 = 5 + 9 = 14.
    const LogicGlobalsData& g = globals();
    if (amount <= 0) {
        return 0;
    }
    if (amount < 10) {
        return g.m_resourceDiamondCost1;
    }
    int32_t low = 0;
    int32_t high = 0;
    int32_t step = 0;
    int32_t half = 0;
    int32_t span = 0;
    // half is span / 2 and makes the integer division round to the nearest diamond on a rising
    // slope: 800 / 90 is 8.9 and becomes 9. step, half and span belong together and have to change
    // together.
    if (amount < 100) {
        low = g.m_resourceDiamondCost10;
        high = g.m_resourceDiamondCost100;
        step = amount - 10;
        half = 45;
        span = 90;
    } else if (amount < 1000) {
        low = g.m_resourceDiamondCost100;
        high = g.m_resourceDiamondCost1000;
        step = amount - 100;
        half = 450;
        span = 900;
    } else if (amount < 10000) {
        low = g.m_resourceDiamondCost1000;
        high = g.m_resourceDiamondCost10000;
        step = amount - 1000;
        half = 4500;
        span = 9000;
    } else if (amount < 100000) {
        // The two top ranges step by 10 and 100 amounts.
        low = g.m_resourceDiamondCost10000;
        high = g.m_resourceDiamondCost100000;
        // Scaling down keeps the span at 9000 for a wider range. 12345 becomes 1234 - 1000 = 234,
        // so 12340 to 12349 share one price.
        step = amount / 10 - 1000;
        half = 4500;
        span = 9000;
    } else {
        low = g.m_resourceDiamondCost100000;
        high = g.m_resourceDiamondCost1000000;
        // This range has no upper end. At 1000000 step is 9000, which gives exactly the last
        // point; beyond it the same slope goes on, with step 19000 at 2000000. A falling slope can
        // therefore reach below 0, which the final clamp catches.
        step = amount / 100 - 1000;
        half = 4500;
        span = 9000;
    }
    // 64-bit: huge amounts or cost points must not wrap into a negative price.
    const int64_t diamonds =
        static_cast<int64_t>(low) + (static_cast<int64_t>(high - static_cast<int64_t>(low)) * step + half) / span;
    return diamonds < 0 ? 0 : diamonds > INT32_MAX ? INT32_MAX : static_cast<int32_t>(diamonds);
}

// Inverse of getResourceDiamondCost. With ascending cost points it gives the largest amount that
// costs exactly the diamonds: for points of 5 at 10 and 25 at 100, the amounts 49 to 52 cost 14,
// so 14 diamonds give 52.
int32_t LogicStaticData::getResourceAmountForDiamonds(int32_t diamonds)
{
    if (diamonds < 1 || diamonds > 100000) {
        return 0;
    }
    const LogicGlobalsData& g = globals();
    const int32_t points[] = {g.m_resourceDiamondCost1,     g.m_resourceDiamondCost10,    g.m_resourceDiamondCost100,
                              g.m_resourceDiamondCost1000,  g.m_resourceDiamondCost10000, g.m_resourceDiamondCost100000,
                              g.m_resourceDiamondCost1000000};
    // Equal neighbours pass, since the bisection only needs prices that never fall. A single
    // falling step breaks that condition.
    for (int32_t i = 1; i < 7; ++i) {
        if (points[i] < points[i - 1]) {
            return scanResourceAmountForDiamonds(diamonds);
        }
    }
    // With ascending cost points the price never falls as the amount grows,
    // so the block search ends in the block of the last amount priced at or
    // under the diamonds: a bisection finds it without pricing up to ten
    // million amounts when no amount costs exactly the diamonds.
    if (getResourceDiamondCost(kAmountSearchEnd) <= diamonds) {
        // Leaving here secures the rule that high starts out priced above the diamonds.
        return 0;
    }
    int32_t low = 0; // priced at or under the diamonds (the price of 0 is 0)
    int32_t high = kAmountSearchEnd; // priced above them
    while (high - low > 1) {
        const int32_t middle = low + (high - low) / 2;
        if (getResourceDiamondCost(middle) <= diamonds) {
            low = middle;
        } else {
            high = middle;
        }
    }
    // The price can jump past the diamonds from one amount to the next. low is then priced under
    // them, no amount matches, and the answer is 0.
    return getResourceDiamondCost(low) == diamonds ? low : 0;
}

// Handles cost points that are not ascending. A block whose end is still within the diamonds is
// skipped and the others are searched from the top down, so the result is the highest match in its
// block, not necessarily the highest of all.
int32_t LogicStaticData::scanResourceAmountForDiamonds(int32_t diamonds)
{
    if (diamonds < 1 || diamonds > 100000) {
        return 0;
    }
    for (int32_t start = 0; start < kAmountSearchEnd; start += kAmountBlock) {
        if (getResourceDiamondCost(start + kAmountBlock) <= diamonds) {
            continue;
        }
        // A block without a match does not end the search, as a later one may hold it. Amount 0
        // never matches, because it costs 0 and diamonds is at least 1.
        for (int32_t amount = start + kAmountBlock - 1; amount >= start; --amount) {
            if (getResourceDiamondCost(amount) == diamonds) {
                return amount;
            }
        }
    }
    return 0;
}

// Climbs one arena at a time and stops at the first threshold above the score, so the thresholds
// have to ascend for this to be the highest arena reached. With 0, 400 and 800, a score of 500
// gives 1. Arena 0 is the floor whatever it needs.
int32_t LogicStaticData::getArenaForScore(int32_t score)
{
    if (!isLoaded()) {
        return 0;
    }
    int32_t arena = 0;
    while (arena + 1 < ARENA_COUNT && score >= getArenaNeededPoints(arena + 1)) {
        ++arena;
    }
    return arena;
}

// With ascending thresholds this is one less than getArenaForScore. For 0, 400, 800 and 1100, a
// score of 900 passes i = 0 (400) and i = 1 (800) and gives 1. -1 means that arena 1 is not
// reached or nothing is loaded.
int32_t LogicStaticData::getArenaBelowScore(int32_t score)
{
    if (!isLoaded()) {
        return -1;
    }
    int32_t taken = -1;
    for (int32_t i = 0; i + 1 < ARENA_COUNT; ++i) {
        const int32_t points = getArenaNeededPoints(i + 1);
        if (score >= points && (taken == -1 || getArenaNeededPoints(taken) < points)) {
            taken = i;
        }
    }
    return taken;
}

// Picks the next step above the score from 100, 300, 700, 1500 and 3100. Each type gives 0 from
// its own last step on: type 7 at 300, types 5 and 6 at 700, type 4 at 1500 and type 3 at 3100.
int32_t LogicStaticData::getChestNextScoreThreshold(int32_t kind, int32_t type, int32_t score)
{
    if (kind != 1) {
        return 0;
    }
    // Each line builds on the one before: c holds for scores below 300, d below 700 and e below
    // 1500. At 450, c is 300 while d and e are 700, so type 7 gives 0 and types 3 to 6 give 700.
    const int32_t c = score < 100 ? 100 : 300;
    const int32_t d = score < 300 ? c : 700;
    const int32_t e = score < 700 ? d : 1500;
    switch (type) {
    case 3:
        return score >= 3100 ? 0 : score < 1500 ? e : 3100;
    case 4:
        return score < 1500 ? e : 0;
    case 5:
    case 6:
        return score < 700 ? d : 0;
    case 7:
        return score < 300 ? c : 0;
    default:
        return 0;
    }
}

int32_t LogicStaticData::getChestSpeedUpCost(int32_t kind, int32_t type, int32_t score)
{
    if (isChestSpeedUpFree(kind, type)) {
        return 0;
    }
    const int32_t seconds = getChestUnlockSeconds(kind, type, score);
    // Half the plain time skip price, rounded down, so a skip price of 1 becomes 0.
    return seconds > 0 ? getTimeSkipCost(seconds) / 2 : 0;
}

bool LogicStaticData::isChestSpeedUpFree(int32_t kind, int32_t type)
{
    return kind == 1 && (type == 0 || type == 3);
}

// Keeps half of the points above 3700, rounded up, with a ceiling of 4900. A score of 4000 gives
// (200000 - 184901) / 100 = 150 and so 3850.
int32_t LogicStaticData::getSeasonResetScore(int32_t score)
{
    if (score <= 3700) {
        return score;
    }
    // 184901 is 3700 * 50 less 99, and the 99 makes the division round up: 3703 gives 249 / 100 =
    // 2, where 1.5 is the exact half.
    int32_t reset = WrapInt::add(WrapInt::sub(WrapInt::mul(score, 50), 184901) / 100, 3700);
    if (reset > 4900) {
        reset = 4900;
    }
    // A result of 3701 also falls back to 3700: a score of 3702 ends at 3700, while 3703 stays at
    // 3702.
    return reset < 3702 ? 3700 : reset;
}

int32_t LogicStaticData::getLeagueIndex(int32_t pointsAboveThreshold)
{
    // One league per 200 points: 650 gives 3, 1799 gives 8. Division truncates towards zero, so
    // -199 still gives 0 but -200 gives -1.
    return pointsAboveThreshold < 1800 ? pointsAboveThreshold / 200 : 9;
}

int32_t LogicStaticData::getSeasonRankBoost(int32_t rank)
{
    return rank >= 1 && rank <= 10 ? kSeasonRankBoosts[rank - 1] : 0;
}

int32_t LogicStaticData::getClanChestLevel(int32_t points)
{
    // Needed before the loop: without a table clanChestThreshold gives 0, and any non-negative
    // points would count as the top level.
    if (getClanChestTable() == nullptr) {
        return -1;
    }
    // Runs from the top so that the first threshold reached is the highest. Levels count from 0,
    // and -1 means that not even level 0 is reached.
    for (int32_t level = LogicClanChestTable::LEVEL_COUNT - 1; level >= 0; --level) {
        if (points >= clanChestThreshold(level)) {
            return level;
        }
    }
    return -1;
}

// Reports the thresholds on both sides of the points: with 10, 30 and 60 as the first three, 35
// points give 30 and 60, and 5 points give 0 and 10. Past the last threshold the pair stays at the
// last two, so the points are then not below next. With a null pointer nothing is written.
int32_t LogicStaticData::getClanChestLevelRange(int32_t points, int32_t* previous, int32_t* next)
{
    if (previous == nullptr || next == nullptr) {
        return 0;
    }
    int32_t before = 0;
    int32_t current = 0;
    for (int32_t level = 0; level < LogicClanChestTable::LEVEL_COUNT; ++level) {
        before = current;
        current = clanChestThreshold(level);
        if (current > points) {
            break;
        }
    }
    *previous = before;
    *next = current;
    return current;
}

int32_t LogicStaticData::getAchievementTierForValue(const LogicAchievementData& achievement, int32_t value)
{
    return achievement.getTierForValue(value);
}

const LogicAchievementTierData* LogicStaticData::getAchievementTier(const LogicAchievementData& achievement,
                                                                    int32_t reached, int32_t index)
{
    return achievement.getTier(reached, index);
}

// The first set that has the id wins. The table is used without a check, so getChallengeSet has to
// return one for each index below getChallengeSetCount.
const LogicChallengeData* LogicStaticData::findChallenge(int32_t challengeId)
{
    for (int32_t set = 0; set < getChallengeSetCount(); ++set) {
        const LogicChallengeData* challenge = getChallengeSet(set)->findChallenge(challengeId);
        if (challenge != nullptr) {
            return challenge;
        }
    }
    return nullptr;
}

// Repeats the search of findChallenge because the table is needed too: a definition id is resolved
// in the set that holds the challenge. The search ends at that set, whatever findDefinition
// returns.
const LogicChallengeDefData* LogicStaticData::findChallengeDefinition(int32_t challengeId)
{
    for (int32_t set = 0; set < getChallengeSetCount(); ++set) {
        const LogicChallengeTable* table = getChallengeSet(set);
        const LogicChallengeData* challenge = table->findChallenge(challengeId);
        if (challenge != nullptr) {
            return table->findDefinition(challenge->m_definitionId);
        }
    }
    return nullptr;
}

int32_t LogicStaticData::getChallengeDifficulty(int32_t challengeId, int32_t progressWord)
{
    const LogicChallengeDefData* definition = findChallengeDefinition(challengeId);
    // Only the low 24 bits count as progress and the top 8 are cut off, so 0x02000005 is judged as
    // 5.
    return definition != nullptr ? definition->getTierIndexForValue(progressWord & 0xFFFFFF) : -1;
}

// Converts a unit's level for display next to another unit. The unit's own rarity supplies the
// numbers, and the other unit's rarity picks which base applies. With a common base of 3 and an
// add of 1, level 4 becomes 3 + 4 * 1 = 7 beside a common unit. NO_LEVEL passes through so that it
// is not scaled like a real level.
int32_t LogicStaticData::getUnitDisplayLevel(int32_t unit, int32_t level, int32_t otherUnit)
{
    if (level == kv::BattleConfig::NO_LEVEL) {
        return kv::BattleConfig::NO_LEVEL;
    }
    const kv::RarityConfig& rarity = kv::BattleConfig::getRarity(kv::BattleConfig::getUnit(unit).m_rarity);
    int32_t base;
    switch (kv::BattleConfig::getUnit(otherUnit).m_rarity) {
    case 0:
        base = rarity.m_baseLevelCommon;
        break;
    case 1:
        base = rarity.m_baseLevelRare;
        break;
    default:
        // Base levels exist for rarities 0 and 1 only, so another unit of any other rarity gives
        // 0.
        return 0;
    }
    return WrapInt::add(base, WrapInt::mul(level, rarity.m_baseLevelAdd));
}
