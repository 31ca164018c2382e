#pragma once

#include <cstdint>

class LogicAchievementTable;
class LogicArenaData;
class LogicBattleChestData;
class LogicChallengeTable;
class LogicSpecialChallengeData;
class LogicChestData;
class LogicClanChestTable;
class LogicGlobalsData;
class LogicJSONArray;
class LogicJSONObject;
class LogicLanguageData;
class LogicRarityData;
class LogicRegionData;
class LogicScrollData;
class LogicShopItemData;
class LogicShopSectionData;
class LogicStaticDataReader;
class LogicSurvivalTable;
class LogicUnitData;

// The process-wide static game tables, read from "/logic/liveops.json",
// "/logic/story.json" and "/logic/settings.json" of the content pack. Only
// load writes them; every accessor reads, and gives null or 0 for an index
// outside its table or while nothing is loaded.
//
// A file that is missing, cut short, not valid JSON or not a JSON object,
// a mandatory key that is absent or of another JSON type, and an array
// longer than its fixed table all refuse the load: the first fault, naming
// the file (and the key path), goes to the error record and to
// getLoadError(), and the tables stay as they were before the call. A new
// set replaces the loaded one only when it was read whole.
class LogicStaticTables {
public:
    static constexpr int32_t ARENA_COUNT = 22;
    static constexpr int32_t PLAYER_LEVEL_COUNT = 25;
    static constexpr int32_t CHEST_TYPE_COUNT = 19;
    static constexpr int32_t RARITY_COUNT = 4;
    static constexpr int32_t UNIT_COUNT = 128;
    static constexpr int32_t SHOP_SECTION_COUNT = 7;
    // Text files larger than this are refused rather than held in memory.
    static constexpr int32_t MAX_TEXT_FILE_SIZE = 64 * 1024 * 1024;

    static constexpr const char* LIVEOPS_PATH = "/logic/liveops.json";
    static constexpr const char* STORY_PATH = "/logic/story.json";
    static constexpr const char* SETTINGS_PATH = "/logic/settings.json";

    // Reads the three files from pack slot 4. False when a file is refused
    // (the tables are then as before the call).
    static bool load();
    // The same from texts in memory; null stands for a missing file.
    static bool loadFromTexts(const char* liveops, const char* story, const char* settings);
    // Safe when nothing is loaded.
    static void unload();
    static bool isLoaded();
    // The fault that refused the last load; empty after a good one.
    static const char* getLoadError();

    // New buffer (delete[]) with the whole resource of pack slot 4 and a zero
    // byte after it; null and length 0 when the resource is absent or empty
    // ("File not found: " + path goes to the error record), too large or cut
    // short (the path and the reason go there).
    static uint8_t* loadTextFile(const char* path, int32_t& length);

    // Tables.
    static const LogicGlobalsData* getGlobals();
    static const LogicUnitData* getUnit(int32_t index);
    static const LogicRarityData* getRarity(int32_t index);
    static const LogicShopSectionData* getShopSection(int32_t type);
    static const LogicArenaData* getArena(int32_t index);
    static int32_t getPlayerLevelNeededExp(int32_t index);
    static int32_t getProgressRewardCount();
    static int32_t getProgressRewardNeededPoints(int32_t index);
    static const LogicAchievementTable* getAchievementTable();
    static int32_t getChallengeSetCount();
    static const LogicChallengeTable* getChallengeSet(int32_t index);
    static const LogicChestData* getChest(int32_t type);
    static const LogicClanChestTable* getClanChestTable();
    static const LogicRegionData* getRegion(int32_t index);
    // Regions the loaded table holds (the sample fills fewer than the fixed
    // table); 0 while nothing is loaded.
    static int32_t getRegionCount();
    static const LogicLanguageData* getLanguage(int32_t index);
    static const LogicBattleChestData* getBattleChest(int32_t index);
    static int32_t getItemCount();
    static int32_t getItemAvailableAtLevel(int32_t index);
    static int32_t getScrollCount();
    static const LogicScrollData* getScroll(int32_t index);
    static int32_t getChestDropRate(int32_t chestType, int32_t rarity);
    static const LogicSurvivalTable* getSurvivalTable();
    // Special challenge rows 0..2; null outside them or before loading.
    static const LogicSpecialChallengeData* getSpecialChallenge(int32_t index);

    // Units of a rarity available up to a level (clamped to 0..21); 0 for a
    // rarity outside 0..3.
    static int32_t getUnitCount(int32_t rarity, int32_t level);
    // 10000 for an arena outside 0..21; else the arena's price of the first
    // chest-section item with the id, 1000 when there is none.
    static int32_t getShopItemPriceForArena(int32_t id, int32_t arena);
    // Sections 0..6 in order, items in order, first match; null when none.
    static const LogicShopItemData* findShopItemByGlobalId(int32_t globalId);
    // The chest record whose "Id" is id; null when none.
    static const LogicChestData* findChestById(int32_t id);

    // Chest calculations, signed 32-bit. A chest type outside 0..18 gives 0.
    static int32_t getChestCardCount(int32_t type, int32_t arena, int32_t boost);
    static int32_t getChestRareCount(int32_t type, int32_t cards);
    static int32_t getChestEpicCount(int32_t type, int32_t cards);
    static bool hasChestLegendaryChance(int32_t type);
    static int32_t getChestMinGold(int32_t type, int32_t arena, int32_t cards);
    static int32_t getChestMaxGold(int32_t type, int32_t arena, int32_t cards);
    static int32_t getChestMinGems(int32_t type);
    static int32_t getChestMaxGems(int32_t type);
    static int32_t getChestGemChance(int32_t type);
    static int32_t getChestRarityChance(int32_t type, int32_t level, int32_t rarity);
    static int32_t getChestTypeZeroGold(int32_t arena);
    static int32_t getTimeSkipCost(int32_t seconds);
    static int32_t getChestChanceAdjustSwitch() { return 0; }
    // Unlock time of a chest of a kind (1 battle chest) and type at a score.
    static int32_t getChestUnlockSeconds(int32_t kind, int32_t type, int32_t score);

    // The same on a chest of the home logic. Chest is that layer's chest
    // record; only these accessors are used, so the tables need not know it:
    // getType, getLevel, getBoost, getCrownCount, getSurvivalGroup,
    // isSurvival, hasRank, isUnlocking, isUnlocked, isReported,
    // getRemainingUnlockSeconds, getUnlockSeconds.
    template <class Chest>
    static int32_t getChestCardCountOf(const Chest& chest)
    {
        if (chest.hasRank() || chest.isSurvival()) {
            return chest.getCrownCount();
        }
        return getChestCardCount(chest.getType(), chest.getLevel(), chest.getBoost());
    }
    template <class Chest>
    static int32_t getChestMinGoldOf(const Chest& chest)
    {
        if (chest.isSurvival()) {
            return chest.getSurvivalGroup();
        }
        // A ranked chest's gold follows the computed card count, not its own.
        const int32_t cards = getChestCardCount(chest.getType(), chest.getLevel(), chest.getBoost());
        return getChestMinGold(chest.getType(), chest.getLevel(), cards);
    }
    template <class Chest>
    static int32_t getChestMaxGoldOf(const Chest& chest)
    {
        if (chest.isSurvival()) {
            return chest.getSurvivalGroup();
        }
        const int32_t cards = getChestCardCount(chest.getType(), chest.getLevel(), chest.getBoost());
        return getChestMaxGold(chest.getType(), chest.getLevel(), cards);
    }
    // Diamonds to open the chest now; 0 without a chest or for type 0.
    template <class Chest>
    static int32_t getChestSkipCost(const Chest* chest)
    {
        if (chest == nullptr || chest->getType() == 0) {
            return 0;
        }
        const bool started = chest->isUnlocking() || chest->isUnlocked() || chest->isReported();
        return getTimeSkipCost(started ? chest->getRemainingUnlockSeconds() : chest->getUnlockSeconds());
    }

private:
    static bool loadTexts(const char* const texts[3]);
    static void loadLiveops(const LogicJSONObject* root);
    static void loadStory(const LogicJSONObject* root);
    static void loadSettings(const LogicJSONObject* root);
    static void loadPlayerLevels(const LogicJSONArray* playerLevels, LogicStaticDataReader& reader);
    static void loadProgressRewards(const LogicJSONArray* progressRewards, LogicStaticDataReader& reader);
    static void computeUnitCounts();
    static void loadItems(const LogicJSONArray* data, LogicStaticDataReader& reader);
    static void loadChestDropRates(const LogicJSONArray* chestDropRates, LogicStaticDataReader& reader);
};
