#pragma once

#include <cstdint>

namespace kv {

class BattleRandom;
struct ItemConfig;
struct RarityConfig;
struct UnitConfig;
struct UnitLevelStats;

// The process-wide battle rules every match reads: timing, mana, tower
// health by player level, arena and player levels, rarities, the unit types
// with their stats at every level slot, the random battle items and the
// sling's screen limits. Built-in defaults until a configuration text is
// loaded; derived values use exact integer steps so client and server agree.
//
// Lookups by index are range-checked: an index outside a table gives a
// record holding the built-in defaults.
class BattleConfig {
public:
    static constexpr int32_t UNIT_COUNT = 100;
    static constexpr int32_t LEVEL_SLOT_COUNT = 25;
    static constexpr int32_t BASE_LEVEL_SLOT = 12;
    static constexpr int32_t RARITY_COUNT = 4;
    static constexpr int32_t ARENA_LEVEL_COUNT = 22;
    static constexpr int32_t PLAYER_LEVEL_COUNT = 25;
    static constexpr int32_t ITEM_COUNT = 20;
    static constexpr int32_t DRAWN_ITEM_COUNT = 16; // only the first ones take part in draws
    static constexpr int32_t NO_LEVEL = 127;

    struct ArenaLevel {
        int32_t m_neededPoints = 1;
        int32_t m_rewardExp = 0;
    };
    struct PlayerLevel {
        int32_t m_neededExp = 1000000;
        int32_t m_towerHealth = 30000; // times 4096 once loaded
    };

    // Replaces the kept copy of the text with bytes and parses it. A null
    // text or a negative length counts as empty.
    static bool load(const char* bytes, int32_t length);
    // Parses and stores everything; false (values untouched, reported) when
    // the text is not a JSON object.
    static bool parse(const char* text, int32_t length);
    // Frees the kept text (shutdown).
    static void release();
    // Puts every built-in default back and frees the kept text.
    static void resetDefaults();

    static int32_t getKeptTextLength();

    static int32_t getPlayTimeSeconds();
    static int32_t getCountDownSeconds();
    static int32_t getExtraManaTimeSeconds();
    static int32_t getSuddenDeathTimeSeconds();
    static int32_t getManaSlots();
    static int32_t getManaAddPerTick();
    static int32_t getManaExtraAddPerTick();
    static int32_t getManaFuryAddPerTick();
    static int32_t getManaTotal();
    static int32_t getManaInitiallyFilledSlots();
    static int32_t getTowerHealth();
    static int32_t getHealthDmgGrowth();
    static int32_t getVersion();
    static float getSlingBottomY();
    static float getSlingEdgeX();
    static int32_t getItemSpawnTimeRandomSeconds();
    static int32_t getItemSpawnTimeMinSeconds();
    static int32_t getItemReactionTimeSeconds();

    static const UnitConfig& getUnit(int32_t unitType);
    static const RarityConfig& getRarity(int32_t rarity);
    static const ArenaLevel& getArenaLevel(int32_t index);
    static const PlayerLevel& getPlayerLevel(int32_t index);
    static const ItemConfig& getItem(int32_t index);

    // The growth factor per level step, 16.16: 65536 + growth * 65536 / 100.
    static int32_t getGrowthFactor();

    // Stats of a unit type at a card level; level 127 gives slot 0.
    static const UnitLevelStats& getUnitLevelStats(int32_t unitType, int32_t level);
    // 0 for level 127, else level * BaseLevelAdd + the rarity offset (0, 4, 8, 12).
    static int32_t getLevelSlot(int32_t unitType, int32_t level);
    // (level - BaseLevelCommon) / BaseLevelAdd, at least 0; 127 stays 127.
    static int32_t getRelativeLevel(int32_t unitType, int32_t level);
    // Vertical offset of the sling's rest pouch for a unit type.
    static float getAimOffset(int32_t unitType);

    // Copies the items a draw may pick for this level and rarity into output
    // (room for DRAWN_ITEM_COUNT; may be null to only count) and returns how many.
    static int32_t collectItems(int32_t level, int32_t rarity, bool exclude, ItemConfig* output);
    // A rarity 0..3 weighted by EventChance, or -1 when no rarity has items.
    static int32_t drawItemRarity(int32_t level, BattleRandom& random, bool exclude);
    // An item index, or -1. Draws once for the rarity, once for the item.
    static int32_t drawItem(int32_t level, BattleRandom& random, bool exclude);

private:
    // Fills the 25 level slots of a freshly read unit from its base slot.
    static void deriveLevelStats(int32_t unitType);
};

} // namespace kv
