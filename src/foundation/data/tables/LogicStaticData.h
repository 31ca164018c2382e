#pragma once

#include "foundation/data/tables/LogicStaticTables.h"

#include <cstdint>

class LogicAchievementData;
class LogicAchievementTierData;
class LogicChallengeData;
class LogicChallengeDefData;
class LogicIntArray;
class String;

// The rules' readers of the static tables: one function per value, a few
// lookups and formulas, and the named constants. Derived from the tables so
// that every reader, the tables' own included, is reached through one name,
// LogicStaticData. They depend on the tables alone and the battle calls some
// of them, so they live beside the tables rather than in the logic layer.
//
// Every reader checks its index and gives the default of a missing entry (0,
// -1, false or the empty text) for an index outside its table or while
// nothing is loaded. Integer rules are signed 32-bit: products and sums wrap,
// divisions truncate toward zero.
class LogicStaticData : public LogicStaticTables {
public:
    // Constants.
    static constexpr int32_t getInvalidId() { return -1; }
    static constexpr int32_t getCommonRarity() { return 0; }
    static constexpr int32_t getRareRarity() { return 1; }
    static constexpr int32_t getEpicRarity() { return 2; }
    static constexpr int32_t getLegendaryRarity() { return 3; }
    // From this rarity on a revealed card taps the player's hand.
    static constexpr int32_t getHapticRarityThreshold() { return getEpicRarity(); }
    static constexpr int32_t getGoldCurrencyType() { return 0; }
    static constexpr int32_t getDiamondCurrencyType() { return 3; }
    // Battle-win gold rewards per shop day.
    static constexpr int32_t getDailyWinRewardLimit() { return 50; }
    // Epic card requests granted on each new shop day.
    static constexpr int32_t getDailyEpicRequestCount() { return 1; }
    static constexpr int32_t getDonateRequestIntervalHours() { return 6; }
    static constexpr int32_t getMaxExpLevel() { return 25; }
    static constexpr int32_t getDefaultExpLevel() { return 1; }
    static constexpr int32_t getSpecialLevelValue() { return 127; }
    static constexpr int32_t getLeagueScoreThreshold() { return 3700; }
    static constexpr int32_t getTrophyFormulaScore() { return 3700; }
    static constexpr int32_t getTrophyLossScaleScore() { return 3700; }
    // Gold.
    static constexpr int32_t getAllianceCreateCost() { return 1000; }
    static constexpr int32_t getAllianceMailCooldownSeconds() { return 10800; }
    static constexpr bool isChestBoostEnabled() { return true; }
    static constexpr int32_t getShopSpellStackCount() { return 3; }
    static constexpr int32_t getGemChanceLevelCount() { return 25; }

    // Globals.
    static int32_t getDeviceLinkCodeLength();
    static int32_t getResourceMaxPurchaseSize();
    static int32_t getShopDefaultSpellId();
    static bool isShopEpicDayEventEnabled();
    static int32_t getShopEpicDayEventWeekdayIndex();
    static bool isShopEpicDayEventForceEnabled();
    static int32_t getShopEpicDayGiftDefaultSpellId();
    static int32_t getShopLegendaryCardShopTrophyLimit();
    static int32_t getShopLevel1AvailableAtLevel();
    static int32_t getShopLevel2AvailableAtLevel();
    static int32_t getShopLevel3AvailableAtLevel();
    static int32_t getShopLevel4AvailableAtLevel();
    static int32_t getShopCycleSlotCountLevel1();
    static int32_t getShopCycleSlotCountLevel2();
    static int32_t getShopCycleSlotCountLevel3();
    // Also the most slots a shop day can have.
    static int32_t getShopCycleSlotCountLevel4();
    static int32_t getShopCycleSlotCycleDuration();
    static int32_t getShopCycleSlotNumOfFreeGold();
    static int32_t getShopCycleSlotNumOfPayForGold();
    static int32_t getShopCycleSlotNumOfFreeGems();
    static int32_t getShopCycleSlotNumOfFreeChests();
    static int32_t getShopCycleSlotNumOfLegendaries();
    static int32_t getShopCycleLevel1FreeChestAvailableAtLevel();
    static int32_t getShopCycleLevel2FreeChestAvailableAtLevel();
    static int32_t getShopCycleLevel1FreeChestId();
    static int32_t getShopCycleLevel2FreeChestId();
    static int32_t getShopCycleLevel1FreeChestBoost();
    static int32_t getShopCycleLevel2FreeChestBoost();
    // 0 outside 0..24.
    static int32_t getShopCycleSpellGemChance(int32_t playerLevel);
    static bool getStarterPacksEnabled();
    static bool getSpecialOfferChestsEnabled();
    static bool getSpecialOfferPacksEnabled();
    static int32_t getOfferCycleDuration();
    static int32_t getOfferCycleDeadzoneStart();
    static int32_t getOfferCycleDeadzoneEnd();
    static int32_t getOfferCycleDeadzoneStartOnRelease();
    static int32_t getOfferCycleMaxDaysBetweenOfferTypes();
    static int32_t getOfferCyclePushSameDayOfferMin();
    static int32_t getOfferCyclePushSameDayOfferMax();
    static int32_t getClanChestBonusWithClanMate();

    // Arenas: 0 outside 0..21.
    static int32_t getArenaNeededPoints(int32_t arena);
    // The arena's localised name (its fixed text index); the empty text for
    // an arena outside 0..25.
    static const String& getArenaName(int32_t arena);
    static int32_t getArenaDonateRequestSize(int32_t arena);
    static int32_t getArenaShopFreeGold(int32_t arena);
    static int32_t getArenaShopFreeGems(int32_t arena);
    static int32_t getArenaShopPaidGoldDiamondCost(int32_t arena);
    static int32_t getArenaShopPaidGoldAmount(int32_t arena);
    static int32_t getArenaBattleRewardGold(int32_t arena);
    static int32_t getArenaDonateDailyLimit(int32_t arena);
    // The count of rarity 0, 1 or 2; 0 for any other rarity.
    static int32_t getArenaDonateCount(int32_t arena, int32_t rarity);
    // value x "ChestRewardMul" / 100 of the arena.
    static int32_t scaleByChestRewardMul(int32_t value, int32_t arena);

    // Units: an index outside 0..127 reads as a common unit.
    static int32_t getUnitRarity(int32_t unit);
    static int32_t getUnitMaxLevel(int32_t unit);
    static int32_t getUnitGoldConversionValue(int32_t unit);
    static int32_t getUnitDonateCapacity(int32_t unit);
    static int32_t getUnitDonateRewardGold(int32_t unit);
    static int32_t getUnitDonateRewardExp(int32_t unit);
    // 0 for a level outside the rarity's upgrade ladder.
    static int32_t getUnitUpgradeCardCount(int32_t level, int32_t unit);
    static int32_t getUnitUpgradeCost(int32_t level, int32_t unit);
    static int32_t getUnitCountForRarity(int32_t rarity, int32_t arena);

    // Rarities: 0 outside 0..3 or the ladder.
    static int32_t getRarityLevelCount(int32_t rarity);
    static int32_t getRarityUpgradeExp(int32_t rarity, int32_t level);

    // Experience needed at a level; levels above 24 read row 24.
    static int32_t getExpLevelNeededExp(int32_t level);

    // Shop items by global id (sections 0..6 in order, first match).
    static bool isShopItemEnabled(int32_t globalId);
    static const String& getShopItemName(int32_t globalId);
    static const String& getShopItemProductName(int32_t globalId);
    static int32_t getShopItemTrophyLimit(int32_t globalId);
    static int32_t getShopItemLimit(int32_t globalId);
    static int32_t getShopItemBoost(int32_t globalId);
    static int32_t getShopItemElementCount(int32_t globalId);
    static bool isGemPackItem(int32_t globalId);
    static bool isStarterPackItem(int32_t globalId);
    static bool isSpecialOfferPackItem(int32_t globalId);
    static bool isSpecialOfferChestItem(int32_t globalId);

    // Elements 0..2 of a shop item; another index or a missing item gives
    // the default.
    static int32_t getShopItemElementLimitMin(int32_t globalId, int32_t element);
    static int32_t getShopItemElementLimitMax(int32_t globalId, int32_t element);
    // By the section the element refers to; -1 for another section.
    static int32_t getShopItemElementKind(int32_t globalId, int32_t element);
    // The item an element refers to; null when none.
    static const LogicShopItemData* findShopItemElementTarget(int32_t globalId, int32_t element);
    static int32_t getShopItemElementValue(int32_t globalId, int32_t element);
    static int32_t getShopItemElementRarity(int32_t globalId, int32_t element);
    static int32_t getShopItemElementId(int32_t globalId, int32_t element);
    static int32_t getShopItemElementBoost(int32_t globalId, int32_t element);
    static int32_t getShopItemElementForceToLevel(int32_t globalId, int32_t element);
    static const String& getShopItemElementProductName(int32_t globalId, int32_t element);

    // Appends the global id of every item of every special-offer section.
    static void getSpecialOfferIds(LogicIntArray& list);
    // First enabled starter pack of the arena; -1 when none.
    static int32_t getStarterPackForArena(int32_t arena);
    // Arena of a progress reward's points; 0 outside the table.
    static int32_t getProgressRewardArena(int32_t index);
    // -1 when none.
    static int32_t getClanChestId();
    static const String& getRegionTID(int32_t code);
    static const String& getLanguageNameUppercase(int32_t id);
    static const String& getLanguageNativeName(const String& lowercaseName);

    // Shop cycle price rows: the first row of the stack index and rarity
    // whose arena range holds the arena, -1 when none; readers give 0
    // outside 0..255.
    static int32_t findShopCycleSpellEntry(int32_t arena, int32_t rarity, int32_t stack);
    static int32_t getShopCycleEntryStackSize(int32_t entry);
    static int32_t getShopCycleEntryPriceGold(int32_t entry);
    static int32_t getShopCycleEntryPriceGems(int32_t entry);
    static int32_t getShopCycleEntryPriceGemsMissingSpell(int32_t entry);

    // Diamonds for an amount of resources, interpolated between the cost
    // points.
    static int32_t getResourceDiamondCost(int32_t amount);
    // The largest amount of the first fitting block of 1000 that costs
    // exactly the diamonds; 0 when none or outside 1..100000.
    static int32_t getResourceAmountForDiamonds(int32_t diamonds);
    // The block search itself, amount by amount (up to ten million prices
    // for a count no amount costs); the answer above equals it.
    static int32_t scanResourceAmountForDiamonds(int32_t diamonds);

    // Arena index reached by a score; 0 while nothing is loaded.
    static int32_t getArenaForScore(int32_t score);
    // One below the reached arena for ascending points; -1 when none.
    static int32_t getArenaBelowScore(int32_t score);

    // Next score at which a battle chest's unlock time changes; 0 when none.
    static int32_t getChestNextScoreThreshold(int32_t kind, int32_t type, int32_t score);
    static int32_t getChestSpeedUpCost(int32_t kind, int32_t type, int32_t score);
    static bool isChestSpeedUpFree(int32_t kind, int32_t type);

    static int32_t getSeasonResetScore(int32_t score);
    static int32_t getLeagueIndex(int32_t pointsAboveThreshold);
    static int32_t getSeasonRankBoost(int32_t rank);
    // The boost the leaderboard shows beside a top-ten rank: the season
    // boost that rank earns.
    static int32_t getTopRankBoostPercent(int32_t rank) { return getSeasonRankBoost(rank); }

    // Highest clan chest level whose threshold the points reach; -1 when none.
    static int32_t getClanChestLevel(int32_t points);
    // Thresholds around the points: the first above them goes to next and is
    // returned, the one before it to previous. 0 and no writes without both.
    static int32_t getClanChestLevelRange(int32_t points, int32_t* previous, int32_t* next);

    // Tiers of an achievement reached by a value, minus one.
    static int32_t getAchievementTierForValue(const LogicAchievementData& achievement, int32_t value);
    // The tier at min(index, reached + 1); null past the last one.
    static const LogicAchievementTierData* getAchievementTier(const LogicAchievementData& achievement,
                                                              int32_t reached, int32_t index);

    // The challenge of the first set that has the id, and its definition;
    // null when none.
    static const LogicChallengeData* findChallenge(int32_t challengeId);
    static const LogicChallengeDefData* findChallengeDefinition(int32_t challengeId);
    // Difficulty tier of a challenge for a progress word (wins in bits 0..23):
    // -1 normal, 0 challenging, 1 and above expert.
    static int32_t getChallengeDifficulty(int32_t challengeId, int32_t progressWord);

    // The level a unit of otherUnit shows beside unit at level (a part of a
    // multi-body unit, a unit an emitter fires), from the battle rules'
    // rarity rows: 127 stays 127; else unit's rarity base for otherUnit's
    // rarity (common or rare) plus level steps; 0 for other rarities.
    static int32_t getUnitDisplayLevel(int32_t unit, int32_t level, int32_t otherUnit);
};
