/*
 * Keeps the game-wide settings in one flat record of public fields: resource prices, shop levels,
 * the shop cycle and the offer cycle. The LogicStaticData getters read the fields directly. Price
 * rows of the shop cycle are addressed by index: findShopCycleRow yields the index and
 * getShopCycleRow turns it into a row.
 */
#pragma once

#include "foundation/data/tables/LogicShopCycleStackData.h"

#include <cstdint>

class LogicJSONArray;
class LogicJSONObject;
class LogicStaticDataReader;

// The single record of global game settings ("Globals").
class LogicGlobalsData {
public:
    static constexpr int32_t SHOP_CYCLE_ROW_COUNT = 256;
    static constexpr int32_t GEM_CHANCE_LEVEL_COUNT = 25;
    static constexpr int32_t SHOP_LEVEL_COUNT = 4;

    // These initial values are live settings too: LogicStaticData answers from a
    // default-constructed record while no globals are loaded.
    LogicGlobalsData();

    void load(const LogicJSONObject* globals, LogicStaticDataReader& reader);

    // Index of the first filled row whose arena range holds arena and whose
    // rarity and stack index match; -1 when none.
    int32_t findShopCycleRow(int32_t arena, int32_t rarity, int32_t stackIndex) const;
    // Null outside 0..255.
    const LogicShopCycleStackData* getShopCycleRow(int32_t index) const;
    // 0 outside 0..24.
    int32_t getShopCycleSpellGemChance(int32_t playerLevel) const;

    int32_t m_deviceLinkCodeLength;
    // Diamond prices of 1, 10, ... 1000000 resources.
    int32_t m_resourceDiamondCost1;
    // The seven prices are the points between which LogicStaticData::getResourceDiamondCost
    // interpolates. If one is lower than the point before it, the reverse lookup has to use its
    // slower scan.
    int32_t m_resourceDiamondCost10;
    int32_t m_resourceDiamondCost100;
    int32_t m_resourceDiamondCost1000;
    int32_t m_resourceDiamondCost10000;
    int32_t m_resourceDiamondCost100000;
    int32_t m_resourceDiamondCost1000000;
    int32_t m_resourceMaxPurchaseSize;
    int32_t m_shopDefaultSpellId;
    bool m_shopEpicDayEventEnabled;
    int32_t m_shopEpicDayEventWeekdayIndex;
    bool m_shopEpicDayEventForceEnabled;
    int32_t m_shopEpicDayGiftDefaultSpellId;
    int32_t m_shopLegendaryCardShopTrophyLimit;
    // Index 0 is shop level 1, for this array and the slot counts below.
    int32_t m_shopLevelAvailableAtLevel[SHOP_LEVEL_COUNT];
    int32_t m_shopLevelShopCycleSlotCount[SHOP_LEVEL_COUNT];
    int32_t m_shopCycleSlotCycleDuration;
    int32_t m_shopCycleSlotNumOfFreeGold;
    int32_t m_shopCycleSlotNumOfPayForGold;
    int32_t m_shopCycleSlotNumOfFreeGems;
    int32_t m_shopCycleSlotNumOfFreeChests;
    int32_t m_shopCycleSlotNumOfLegendaries;
    int32_t m_shopCycleLevel1FreeChestAvailableAtLevel;
    int32_t m_shopCycleLevel2FreeChestAvailableAtLevel;
    int32_t m_shopCycleLevel1FreeChestId;
    int32_t m_shopCycleLevel2FreeChestId;
    int32_t m_shopCycleLevel1FreeChestBoost;
    int32_t m_shopCycleLevel2FreeChestBoost;
    int32_t m_shopCycleSpellGemChance[GEM_CHANCE_LEVEL_COUNT];
    bool m_starterPacksEnabled;
    bool m_specialOfferChestsEnabled;
    bool m_specialOfferPacksEnabled;
    int32_t m_cycleDuration;
    int32_t m_cycleDeadzoneStart;
    int32_t m_cycleDeadzoneEnd;
    int32_t m_cycleDeadzoneStartOnRelease;
    int32_t m_cycleMaxDaysBetweenOfferTypes;
    int32_t m_cyclePushSameDayOfferMin;
    int32_t m_cyclePushSameDayOfferMax;
    int32_t m_clanChestBonusWithClanMate;
    // A fixed table, so rows that were not filled remain reachable by index; isFilled tells them
    // apart, and their prices stay at 1000000.
    LogicShopCycleStackData m_shopCycleRows[SHOP_CYCLE_ROW_COUNT];

private:
    void loadShop(const LogicJSONObject* shop, LogicStaticDataReader& reader);
    void loadShopCycleItems(const LogicJSONArray* items, LogicStaticDataReader& reader);
};
