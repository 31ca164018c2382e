/*
 * Holds the process-wide battle settings in one static set of tables, filled from JSON text and
 * read through static getters. load keeps a copy of the bytes and hands it to parse, which reads
 * section after section and then derives the level slots of the units it read. The order matters:
 * the growth and tower health from the Player section feed both the player level health and the
 * unit stats. Getters answer an index outside a table with a default record. Item draws choose a
 * rarity first and then an item, both by weight, with the caller's random source.
 */
#include "foundation/battleconfig/BattleConfig.h"

#include "foundation/system/AppError.h"
#include "foundation/battleconfig/BattleRandom.h"
#include "foundation/battleconfig/ItemConfig.h"
#include "foundation/battleconfig/RarityConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "foundation/util/WrapInt.h"

#include <json/json.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

namespace kv {

namespace {

// These initial values hold until a parse succeeds and again after resetDefaults. They are not the
// fallback for a missing key: without PlayTimeSeconds in the text, readMatch stores 0, not 120.
struct Tables {
    int32_t playTimeSeconds = 120;
    int32_t countDownSeconds = 6;
    int32_t extraManaTimeSeconds = 30;
    int32_t suddenDeathTimeSeconds = 60;
    int32_t manaSlots = 10;
    int32_t manaAddPerTick = 4;
    int32_t manaExtraAddPerTick = 4;
    int32_t manaFuryAddPerTick = 8;
    int32_t manaTotal = 6000;
    int32_t manaInitiallyFilledSlots = 7;
    int32_t towerHealth = 30000;
    int32_t healthDmgGrowth = 5;
    int32_t version = 0;
    float slingBottomY = -7.5f;
    float slingEdgeX = 11.0f;
    UnitConfig units[BattleConfig::UNIT_COUNT];
    RarityConfig rarities[BattleConfig::RARITY_COUNT];
    BattleConfig::ArenaLevel arenaLevels[BattleConfig::ARENA_LEVEL_COUNT];
    BattleConfig::PlayerLevel playerLevels[BattleConfig::PLAYER_LEVEL_COUNT];
    int32_t itemSpawnTimeRandomSeconds = 50;
    int32_t itemSpawnTimeMinSeconds = 60;
    int32_t itemReactionTimeSeconds = 5;
    ItemConfig items[BattleConfig::ITEM_COUNT];
};

// Built on the first call, so it can be used during static initialisation in other files whatever
// their order.
Tables& tables()
{
    static Tables t;
    return t;
}

// The configuration bytes as last loaded.
char* g_keptText = nullptr;
// Counts the bytes without the terminating zero that load appends.
int32_t g_keptLength = 0;

// The getters return references, so an index outside a table needs a real object to refer to.
// These records serve for that and stay unchanged.
const UnitConfig g_defaultUnit;
const RarityConfig g_defaultRarity;
const BattleConfig::ArenaLevel g_defaultArenaLevel;
const BattleConfig::PlayerLevel g_defaultPlayerLevel;
const ItemConfig g_defaultItem;
const UnitLevelStats g_defaultStats;

// The seven stats in record order; the eighth field is handled apart.
constexpr int32_t UnitLevelStats::*const STATS[] = {
    &UnitLevelStats::m_damageTower,        &UnitLevelStats::m_damageUnit, &UnitLevelStats::m_damageSpecial,
    &UnitLevelStats::m_damageUnitCritical, &UnitLevelStats::m_damageArea, &UnitLevelStats::m_damageStomp,
    &UnitLevelStats::m_health};
// Must equal the number of entries in STATS, because the derivation loops index that array with
// it.
constexpr int32_t STAT_COUNT = 7;

// Rounded to a multiple of ten, halves away from zero for positive values.
int32_t roundToTens(int32_t value)
{
    // Adding 5 before the division does the rounding: 124 becomes 129, then 12, then 120, while
    // 125 becomes 130, then 13, then 130.
    return WrapInt::mul(WrapInt::divide(WrapInt::add(value, 5), 10), 10);
}

// Turns a percentage into a 16.16 multiplier. Growth 5 gives 327680 / 100 = 3276, so the factor is
// 68812, slightly under 1.05 because the division drops the fraction.
int32_t growthFactor(int32_t growth)
{
    return WrapInt::add(65536, WrapInt::divide(WrapInt::mul(growth, 65536), 100));
}

// Slots by which a rarity's levels are shifted up in the unit level table, in steps of four.
// getLevelSlot adds this; an unknown rarity shifts by nothing.
int32_t rarityOffset(int32_t rarity)
{
    switch (rarity) {
    case 1:
        return 4;
    case 2:
        return 8;
    case 3:
        return 12;
    default:
        return 0;
    }
}

// Clearing the pointer lets this run again with nothing kept, since deleting null has no effect.
void releaseKeptText()
{
    delete[] g_keptText;
    g_keptText = nullptr;
    g_keptLength = 0;
}

// Reads typed values with the conversions of jsoncpp, but never lets it
// throw: a value it cannot convert, or a container of the wrong kind, gives
// the caller's default and a report naming the key.
class SettingsReader {
public:
    // Appends ".key" or "[index]" to the reported path while alive.
    class Scope {
    public:
        // The length is taken before anything is appended, so the destructor can cut the path back
        // to it. The dot is left out at the root: "Units", then index 3, then "Damage" reads
        // "Units[3].Damage".
        Scope(SettingsReader& reader, const char* key) : m_reader(reader), m_length(reader.m_path.size())
        {
            if (!m_reader.m_path.empty()) {
                m_reader.m_path += '.';
            }
            m_reader.m_path += key;
        }
        Scope(SettingsReader& reader, Json::ArrayIndex index) : m_reader(reader), m_length(reader.m_path.size())
        {
            m_reader.m_path += '[' + std::to_string(index) + ']';
        }
        // Restores the path by length alone, so scopes must end in the reverse order of their
        // creation. Block-local objects do that on their own, also when an exception passes
        // through.
        ~Scope() { m_reader.m_path.resize(m_length); }
        // A copy would cut the shared path a second time, at a moment when other scopes may have
        // extended it.
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SettingsReader& m_reader;
        std::size_t m_length;
    };

    // The member, or null when object is not an object or lacks it.
    static const Json::Value* member(const Json::Value& object, const char* key)
    {
        // jsoncpp's find fails on a value that is neither an object nor null, so the kind is
        // tested first.
        if (!object.isObject()) {
            return nullptr;
        }
        // This overload takes the key as a begin and end pointer and gives null for an absent key.
        return object.find(key, key + std::strlen(key));
    }

    // An absent key gives the fallback silently; a value that cannot be converted gives it with a
    // report. By jsoncpp's conversions a null present in the text reads as 0, not as the fallback,
    // true reads as 1 and 2.9 as 2.
    int32_t getInt(const Json::Value& object, const char* key, int32_t missing)
    {
        const Json::Value* value = member(object, key);
        if (value == nullptr) {
            return missing;
        }
        if (value->isConvertibleTo(Json::intValue)) {
            try {
                return value->asInt();
            } catch (const std::exception&) {
            }
        }
        wrongType(key);
        return missing;
    }

    // Follows the same pattern as getInt, so an explicit null reads as 0 here too and does not
    // take the fallback.
    float getFloat(const Json::Value& object, const char* key, float missing)
    {
        const Json::Value* value = member(object, key);
        if (value == nullptr) {
            return missing;
        }
        if (value->isConvertibleTo(Json::realValue)) {
            try {
                // A number such as 1e300 is a valid double but fails the range test below; it then
                // falls through to the report and the fallback.
                const double number = value->asDouble();
                // Narrowing a double outside the float range is undefined.
                if (std::isfinite(number) && std::fabs(number) <= static_cast<double>(FLT_MAX)) {
                    return static_cast<float>(number);
                }
            } catch (const std::exception&) {
            }
        }
        wrongType(key);
        return missing;
    }

    // Numbers and booleans count as convertible and arrive as their text, so 12 reads as "12".
    // Arrays and objects do not, and give the fallback with a report.
    String getString(const Json::Value& object, const char* key, const char* missing)
    {
        const Json::Value* value = member(object, key);
        if (value == nullptr) {
            return String(missing);
        }
        if (value->isConvertibleTo(Json::stringValue)) {
            try {
                // The std::string must outlive the next statement, which reads its characters
                // through c_str.
                const std::string text = value->asString();
                return String(text.c_str());
            } catch (const std::exception&) {
            }
        }
        wrongType(key);
        return String(missing);
    }

    // A member object; a missing or null one reads as empty, any other
    // kind is reported and reads as empty too.
    const Json::Value& getObject(const Json::Value& parent, const char* key)
    {
        // Call this before opening a Scope for the same key: asObject reports through wrongType,
        // which adds the key itself, and an open scope would put it in the path twice.
        return asObject(member(parent, key), key);
    }

    // The result refers either into the parsed document or to s_empty, so it may be used only
    // while the document lives.
    const Json::Value& asObject(const Json::Value* value, const char* what)
    {
        if (value == nullptr || value->isNull()) {
            return s_empty;
        }
        if (!value->isObject()) {
            wrongType(what);
            return s_empty;
        }
        return *value;
    }

    // The member array (null for a missing or null one). Entries past limit
    // are left out and reported.
    const Json::Value* getArray(const Json::Value& parent, const char* key, Json::ArrayIndex limit,
                                Json::ArrayIndex& count)
    {
        // Cleared first, so the early returns below leave a caller's loop with nothing to visit.
        count = 0;
        const Json::Value* value = member(parent, key);
        if (value == nullptr || value->isNull()) {
            return nullptr;
        }
        if (!value->isArray()) {
            wrongType(key);
            return nullptr;
        }
        count = value->size();
        if (count > limit) {
            // The caller has not opened its scope for this key yet, so it is added here for the
            // report alone.
            Scope scope(*this, key);
            f::reportErrorDetail("GameSettings: too many entries, the rest are ignored", m_path.c_str());
            count = limit;
        }
        return value;
    }

    // Entry index of an array got from getArray (absent entries read as empty).
    const Json::Value& entry(const Json::Value* array, Json::ArrayIndex index)
    {
        // An index past the end is allowed and reads as empty. readMeta depends on this when the
        // PlayerLevels array is shorter than the table.
        if (array == nullptr || index >= array->size()) {
            return s_empty;
        }
        Scope scope(*this, index);
        const Json::Value& value = (*array)[index];
        // A null element counts as absent and is not reported; its fields then take their
        // fallbacks.
        if (value.isNull()) {
            return s_empty;
        }
        if (!value.isObject()) {
            f::reportErrorDetail("GameSettings: value of the wrong type, default used", m_path.c_str());
            return s_empty;
        }
        return value;
    }

private:
    // Adds the failing key just for the message, so the report shows the full path, such as
    // "Units[3].Damage.Shield".
    void wrongType(const char* key)
    {
        Scope scope(*this, key);
        f::reportErrorDetail("GameSettings: value of the wrong type, default used", m_path.c_str());
    }

    static const Json::Value s_empty;
    std::string m_path;
};

// An empty object rather than null, so that member accepts it and simply finds no key. It is
// static because the reader hands out references to it.
const Json::Value SettingsReader::s_empty{Json::objectValue};

void readGame(SettingsReader& reader, const Json::Value& root, Tables& t)
{
    // The section is fetched before its scope opens, since getObject adds the key to the path
    // itself. The other readers keep the same order.
    const Json::Value& game = reader.getObject(root, "Game");
    SettingsReader::Scope scope(reader, "Game");
    t.version = reader.getInt(game, "Version", 1);
}

// Without a Match section all four times become 0, because the empty object gives each read its
// fallback.
void readMatch(SettingsReader& reader, const Json::Value& root, Tables& t)
{
    const Json::Value& match = reader.getObject(root, "Match");
    SettingsReader::Scope scope(reader, "Match");
    t.playTimeSeconds = reader.getInt(match, "PlayTimeSeconds", 0);
    t.extraManaTimeSeconds = reader.getInt(match, "ExtraManaTimeSeconds", 0);
    t.suddenDeathTimeSeconds = reader.getInt(match, "SuddenDeathTimeSeconds", 0);
    t.countDownSeconds = reader.getInt(match, "CountDownSeconds", 0);
}

// Must run before readMeta and before the unit stats are derived, because both use the growth
// stored here, and readMeta the tower health as well.
void readPlayer(SettingsReader& reader, const Json::Value& root, Tables& t)
{
    const Json::Value& player = reader.getObject(root, "Player");
    SettingsReader::Scope scope(reader, "Player");
    {
        const Json::Value& mana = reader.getObject(player, "Mana");
        // The enclosing block ends this scope, so the path is back at "Player" before the Game
        // object is read.
        SettingsReader::Scope manaScope(reader, "Mana");
        t.manaSlots = reader.getInt(mana, "Slots", 0);
        t.manaAddPerTick = reader.getInt(mana, "AddPerTick", 0);
        t.manaExtraAddPerTick = reader.getInt(mana, "ExtraAddPerTick", 0);
        t.manaFuryAddPerTick = reader.getInt(mana, "FuryAddPerTick", 0);
        t.manaTotal = reader.getInt(mana, "Total", 0);
        t.manaInitiallyFilledSlots = reader.getInt(mana, "InitiallyFilledSlots", 0);
    }
    const Json::Value& game = reader.getObject(player, "Game");
    SettingsReader::Scope gameScope(reader, "Game");
    t.towerHealth = reader.getInt(game, "TowerHealth", 0);
    t.healthDmgGrowth = reader.getInt(game, "HealthDmgGrowth", 0);
}

// Every field read here is written even when the entry is empty, so values of an earlier parse do
// not linger. The base stats go in raw; deriveLevelStats must then run once for the unit, as it
// scales that slot in place.
void readUnit(SettingsReader& reader, const Json::Value& entry, UnitConfig& unit)
{
    unit.m_name = reader.getString(entry, "Name", "");
    unit.m_type = reader.getInt(entry, "Type", 0);
    unit.m_loaded = 1;
    {
        const Json::Value& damage = reader.getObject(entry, "Damage");
        SettingsReader::Scope scope(reader, "Damage");
        unit.m_healthDegeneratePerTick = reader.getInt(damage, "HealthDegeneratePerTick", 0);
        unit.m_shockwaveResist = reader.getFloat(damage, "ShockwaveResist", 1.0f);
        const float attack = reader.getFloat(damage, "Attack", 0.0f);
        // Stores the reciprocal, so Attack 2 gives a rate of 0.5. Zero is tested to avoid the
        // division and stays 0.
        unit.m_attackRate = attack != 0.0f ? 1.0f / attack : 0.0f;
        unit.m_shield = reader.getFloat(damage, "Shield", 0.0f);
        unit.m_hitInterval = reader.getInt(damage, "HitInterval", 60);
        // Read as an integer and then widened, so a fraction in the text is lost: 2.7 gives 2.0.
        unit.m_hitDamageImpulse = static_cast<float>(reader.getInt(damage, "HitDamageImpulse", 0));
        unit.m_hitAnimDelay = reader.getInt(damage, "HitAnimDelay", 20);
        unit.m_hitAnimDelayAudio = reader.getInt(damage, "HitAnimDelayAudio", 10);
    }
    {
        const Json::Value& sling = reader.getObject(entry, "Sling");
        SettingsReader::Scope scope(reader, "Sling");
        unit.m_slingMinAngle = reader.getFloat(sling, "MinAngle", 0.9f);
        unit.m_slingMaxAngle = reader.getFloat(sling, "MaxAngle", 0.7f);
        unit.m_slingMinVelocity = reader.getFloat(sling, "MinVelocity", 2.0f);
        unit.m_slingMaxVelocity = reader.getFloat(sling, "MaxVelocity", 0.0f);
        unit.m_slingTrajectorySecs = reader.getFloat(sling, "TrajectorySecs", 6.0f);
    }
    {
        // The base stats; the other slots are derived from them afterwards.
        const Json::Value& levels = reader.getObject(entry, "Levels");
        SettingsReader::Scope scope(reader, "Levels");
        // Only this slot comes from the text. Level slots below and above it are computed from
        // these numbers, so a change here moves the whole table of the unit.
        UnitLevelStats& base = unit.m_levels[BattleConfig::BASE_LEVEL_SLOT];
        base.m_health = reader.getInt(levels, "Health", 0);
        base.m_damageTower = reader.getInt(levels, "DamageTower", 0);
        base.m_damageUnit = reader.getInt(levels, "DamageUnit", 0);
        base.m_damageSpecial = reader.getInt(levels, "DamageSpecial", 0);
        base.m_damageStomp = reader.getInt(levels, "DamageStomp", 0);
        base.m_damageUnitCritical = reader.getInt(levels, "DamageUnitCritical", 0);
        base.m_damageArea = reader.getInt(levels, "DamageArea", 0);
        base.m_healthLossPerTick = 0;
    }
    {
        const Json::Value& spawn = reader.getObject(entry, "Spawn");
        SettingsReader::Scope scope(reader, "Spawn");
        unit.m_spawnCount = reader.getInt(spawn, "Count", 0);
        unit.m_spawnInterval = reader.getInt(spawn, "Interval", 0);
        unit.m_spawnRandomDir = reader.getInt(spawn, "RandomDir", 0);
        unit.m_spawnRandomPos = reader.getInt(spawn, "RandomPos", 0);
        unit.m_spawnUnit = reader.getInt(spawn, "Unit", 0);
    }
    {
        const Json::Value& meta = reader.getObject(entry, "Meta");
        SettingsReader::Scope scope(reader, "Meta");
        unit.m_availableAtLevel = reader.getInt(meta, "AvailableAtLevel", 0);
        unit.m_manaCostSlots = reader.getInt(meta, "ManaCostSlots", 0);
        unit.m_role = reader.getInt(meta, "Role", 0);
        unit.m_castingTimeTicks = reader.getInt(meta, "CastingTimeTicks", 0);
        // Selects both the RarityConfig and the slot offset that getLevelSlot applies to this
        // unit.
        unit.m_rarity = reader.getInt(meta, "Rarity", 0);
        unit.m_uiHealthBarOffset = reader.getFloat(meta, "UiHealthBarOffset", 0.05f);
    }
    const Json::Value& audio = reader.getObject(entry, "Audio");
    SettingsReader::Scope scope(reader, "Audio");
    unit.m_battleIntensity = reader.getFloat(audio, "BattleIntensity", 1.0f);
}

// read counts the records filled so far; only those get derived slots.
void readUnits(SettingsReader& reader, const Json::Value& root, Tables& t, Json::ArrayIndex& read)
{
    Json::ArrayIndex count = 0;
    const Json::Value* units = reader.getArray(root, "Units", BattleConfig::UNIT_COUNT, count);
    SettingsReader::Scope scope(reader, "Units");
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        const Json::Value& entry = reader.entry(units, i);
        SettingsReader::Scope entryScope(reader, i);
        readUnit(reader, entry, t.units[i]);
        // Advanced only after the whole record has been read. If unit 7 throws, read stays at 7,
        // and parse still derives units 0 to 6.
        read = i + 1;
    }
}

// Tower health per player level: each level grows by the growth factor in
// 16.16 with rounding, as a signed 20-bit running value; stored rounded to
// tens and scaled by 4096.
void derivePlayerLevelHealth(Tables& t)
{
    // Uses the growth and tower health already in the tables, hence the call at the end of
    // readMeta, after readPlayer.
    const int32_t factor = growthFactor(t.healthDmgGrowth);
    int32_t h = 0;
    for (BattleConfig::PlayerLevel& level : t.playerLevels) {
        // Zero marks the first level, which takes the tower health unchanged. If that health is
        // itself 0, each level comes back here and stays at 0.
        if (h == 0) {
            h = t.towerHealth;
        } else {
            // Adding 32768, half of 65536, rounds to nearest: 30000 with factor 68812 gives 31500.
            // The product needs 64 bits, since 31500 * 68812 already exceeds the int32_t range.
            const int64_t grown = static_cast<int64_t>(h) * factor + 32768;
            h = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(grown >> 16)));
        }
        // Shifting up and back keeps the low 20 bits and extends their sign, so the running value
        // stays within -524288 to 524287. A value of 600000 would become -448576.
        h = static_cast<int32_t>(static_cast<uint32_t>(h) << 12) >> 12;
        // Rounding to tens and scaling happen in one step, as 40960 is 10 * 4096: 30000 gives 3000
        // * 40960 = 122880000. h itself stays unrounded for the next level.
        level.m_towerHealth = WrapInt::mul(WrapInt::divide(h + 5, 10), 40960);
    }
}

// Must follow readPlayer, because the last step derives the player level health from its values.
void readMeta(SettingsReader& reader, const Json::Value& root, Tables& t)
{
    const Json::Value& meta = reader.getObject(root, "Meta");
    SettingsReader::Scope scope(reader, "Meta");
    {
        Json::ArrayIndex count = 0;
        const Json::Value* rarities = reader.getArray(meta, "Rarities", BattleConfig::RARITY_COUNT, count);
        SettingsReader::Scope arrayScope(reader, "Rarities");
        // Records past count are not touched and keep what they held before this parse. The arena,
        // unit and item arrays behave alike; the player levels do not.
        for (Json::ArrayIndex i = 0; i < count; ++i) {
            const Json::Value& entry = reader.entry(rarities, i);
            SettingsReader::Scope entryScope(reader, i);
            RarityConfig& rarity = t.rarities[i];
            rarity.m_name = reader.getString(entry, "Name", "Unknown");
            rarity.m_baseLevelCommon = reader.getInt(entry, "BaseLevelCommon", 0);
            rarity.m_baseLevelRare = reader.getInt(entry, "BaseLevelRare", 0);
            rarity.m_tournamentLevel = reader.getInt(entry, "TournamentLevel", 0);
            // The fallback is 1 rather than 0 because this is the level step: getLevelSlot
            // multiplies by it and getRelativeLevel divides by it.
            rarity.m_baseLevelAdd = reader.getInt(entry, "BaseLevelAdd", 1);
            rarity.m_upgradeLevelCount = reader.getInt(entry, "UpgradeLevelCount", 10);
            rarity.m_eventChance = reader.getInt(entry, "EventChance", 10);
        }
    }
    {
        Json::ArrayIndex count = 0;
        const Json::Value* arenas = reader.getArray(meta, "ArenaLevels", BattleConfig::ARENA_LEVEL_COUNT, count);
        SettingsReader::Scope arrayScope(reader, "ArenaLevels");
        for (Json::ArrayIndex i = 0; i < count; ++i) {
            const Json::Value& entry = reader.entry(arenas, i);
            SettingsReader::Scope entryScope(reader, i);
            t.arenaLevels[i].m_neededPoints = reader.getInt(entry, "NeededPoints", 0);
            t.arenaLevels[i].m_rewardExp = reader.getInt(entry, "RewardExp", 0);
        }
    }
    // Every player level is read, whatever the array holds.
    Json::ArrayIndex count = 0;
    // The limit is the largest index value, so a longer array is not reported. The loop below is
    // bounded by the table and not by count.
    const Json::Value* levels = reader.getArray(meta, "PlayerLevels", UINT32_MAX, count);
    SettingsReader::Scope arrayScope(reader, "PlayerLevels");
    for (Json::ArrayIndex j = 0; j < static_cast<Json::ArrayIndex>(BattleConfig::PLAYER_LEVEL_COUNT); ++j) {
        const Json::Value& entry = reader.entry(levels, j);
        SettingsReader::Scope entryScope(reader, j);
        // A level beyond the end of the array gets 0, because entry hands back the empty object
        // for it.
        t.playerLevels[j].m_neededExp = reader.getInt(entry, "NeededExp", 0);
    }
    derivePlayerLevelHealth(t);
}

void readItems(SettingsReader& reader, const Json::Value& root, Tables& t)
{
    const Json::Value& items = reader.getObject(root, "Items");
    SettingsReader::Scope scope(reader, "Items");
    t.itemSpawnTimeRandomSeconds = reader.getInt(items, "SpawnTimeRandomSeconds", 0);
    t.itemSpawnTimeMinSeconds = reader.getInt(items, "SpawnTimeMinSeconds", 0);
    t.itemReactionTimeSeconds = reader.getInt(items, "ReactionTimeSeconds", 0);
    Json::ArrayIndex count = 0;
    const Json::Value* data = reader.getArray(items, "Data", BattleConfig::ITEM_COUNT, count);
    SettingsReader::Scope arrayScope(reader, "Data");
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        const Json::Value& entry = reader.entry(data, i);
        SettingsReader::Scope entryScope(reader, i);
        ItemConfig& item = t.items[i];
        item.m_name = reader.getString(entry, "Name", "");
        // Taken from the array position, not from the text. drawItem returns this number and
        // getItem accepts it, so reordering Data changes what a stored index means.
        item.m_index = static_cast<int32_t>(i);
        // A weight relative to the other candidates of the same rarity, not a percentage: 30
        // against 10 is drawn three times as often.
        item.m_probability = reader.getInt(entry, "Probability", 0);
        item.m_effectValue = reader.getInt(entry, "EffectValue", 0);
        item.m_rarity = reader.getInt(entry, "Rarity", 0);
        item.m_availableAtLevel = reader.getInt(entry, "AvailableAtLevel", 0);
    }
}

void readControls(SettingsReader& reader, const Json::Value& root, Tables& t)
{
    const Json::Value& controls = reader.getObject(root, "Controls");
    SettingsReader::Scope scope(reader, "Controls");
    const Json::Value& sling = reader.getObject(controls, "Sling");
    SettingsReader::Scope slingScope(reader, "Sling");
    t.slingBottomY = reader.getFloat(sling, "BottomY", 0.0f);
    t.slingEdgeX = reader.getFloat(sling, "EdgeX", 0.0f);
}

// Candidates of an item draw, in scan order; returns their count.
int32_t findItems(int32_t level, int32_t rarity, bool exclude, const ItemConfig** found)
{
    int32_t count = 0;
    // Scans the first DRAWN_ITEM_COUNT records only, which also bounds the result, so callers size
    // their arrays by that constant.
    for (int32_t i = 0; i < BattleConfig::DRAWN_ITEM_COUNT; ++i) {
        const ItemConfig& item = tables().items[i];
        // A negative AvailableAtLevel takes an item out of the draws at any level. Otherwise it
        // joins from that level on: 5 admits level 5 but not level 4.
        if (item.m_availableAtLevel < 0 || item.m_rarity != rarity || level < item.m_availableAtLevel) {
            continue;
        }
        // These are positions in the Data array, so the two excluded items are fixed by their
        // place there.
        if (exclude && (item.m_index == 10 || item.m_index == 11)) {
            continue;
        }
        // A null found asks for the count alone, as drawItemRarity does. The stored pointers refer
        // into the shared table, whose contents change with the next parse or reset.
        if (found != nullptr) {
            found[count] = &item;
        }
        ++count;
    }
    return count;
}

} // namespace

// Replaces the copy kept from an earlier load. Null bytes or a negative length are treated as
// empty text, which parse then rejects.
bool BattleConfig::load(const char* bytes, int32_t length)
{
    releaseKeptText();
    if (bytes == nullptr || length < 0) {
        length = 0;
    }
    // The extra byte holds the terminating zero, so even empty input gets an allocation of one
    // byte.
    g_keptText = new char[static_cast<std::size_t>(length) + 1];
    if (length > 0) {
        std::memcpy(g_keptText, bytes, static_cast<std::size_t>(length));
    }
    g_keptText[length] = '\0';
    g_keptLength = length;
    // When the text is rejected, parse frees this copy as well, and getKeptTextLength gives 0
    // afterwards.
    return parse(g_keptText, g_keptLength);
}

// Returns true once the text is a JSON object, even if single values were reported and replaced by
// fallbacks. On false the tables keep their earlier values, but a text kept by load is released.
bool BattleConfig::parse(const char* text, int32_t length)
{
    if (text == nullptr || length < 0) {
        text = "";
        length = 0;
    }
    Json::Value root;
    std::string errors;
    bool parsed = false;
    try {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = true;
        // newCharReader passes ownership to the caller, so the pointer is held here and freed also
        // when parsing throws.
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        parsed = reader->parse(text, text + length, &root, &errors);
    } catch (const std::exception& e) {
        // The reader throws past its nesting limit.
        errors = e.what();
        parsed = false;
    }
    if (parsed && !root.isObject()) {
        // Any other root would make every lookup throw.
        errors = "* the root value is not an object";
        parsed = false;
    }
    if (!parsed) {
        f::AppError::instance().addMessage(f::AppError::KindError, ("GameSettings " + errors).c_str());
        releaseKeptText();
        return false;
    }

    Tables& t = tables();
    SettingsReader reader;
    Json::ArrayIndex unitCount = 0;
    // Player comes before Meta because of the values Meta derives from it. If a reader throws, the
    // sections after it keep what they held before.
    try {
        readGame(reader, root, t);
        readMatch(reader, root, t);
        readPlayer(reader, root, t);
        readUnits(reader, root, t, unitCount);
        readMeta(reader, root, t);
        readItems(reader, root, t);
        readControls(reader, root, t);
    } catch (const std::exception& e) {
        f::reportErrorDetail("GameSettings: reading stopped", e.what());
    }
    // Runs outside the try block, so the units read before an exception still get their derived
    // slots. Without this step their base slot would stay unscaled.
    for (Json::ArrayIndex i = 0; i < unitCount; ++i) {
        deriveLevelStats(static_cast<int32_t>(i));
    }
    return true;
}

// Frees the text only; the parsed tables stay readable.
void BattleConfig::release()
{
    releaseKeptText();
}

// Drops the kept text and puts the tables back to the values they had before the first load.
void BattleConfig::resetDefaults()
{
    releaseKeptText();
    Tables& t = tables();
    for (UnitConfig& unit : t.units) {
        unit = UnitConfig();
    }
    for (RarityConfig& rarity : t.rarities) {
        rarity = RarityConfig();
    }
    for (ArenaLevel& level : t.arenaLevels) {
        level = ArenaLevel();
    }
    for (PlayerLevel& level : t.playerLevels) {
        level = PlayerLevel();
    }
    for (ItemConfig& item : t.items) {
        item = ItemConfig();
    }
    // Scalars are copied one by one from a fresh Tables, so a scalar added to that struct needs a
    // line here too, or it survives the reset.
    const Tables defaults{};
    t.playTimeSeconds = defaults.playTimeSeconds;
    t.countDownSeconds = defaults.countDownSeconds;
    t.extraManaTimeSeconds = defaults.extraManaTimeSeconds;
    t.suddenDeathTimeSeconds = defaults.suddenDeathTimeSeconds;
    t.manaSlots = defaults.manaSlots;
    t.manaAddPerTick = defaults.manaAddPerTick;
    t.manaExtraAddPerTick = defaults.manaExtraAddPerTick;
    t.manaFuryAddPerTick = defaults.manaFuryAddPerTick;
    t.manaTotal = defaults.manaTotal;
    t.manaInitiallyFilledSlots = defaults.manaInitiallyFilledSlots;
    t.towerHealth = defaults.towerHealth;
    t.healthDmgGrowth = defaults.healthDmgGrowth;
    t.version = defaults.version;
    t.slingBottomY = defaults.slingBottomY;
    t.slingEdgeX = defaults.slingEdgeX;
    t.itemSpawnTimeRandomSeconds = defaults.itemSpawnTimeRandomSeconds;
    t.itemSpawnTimeMinSeconds = defaults.itemSpawnTimeMinSeconds;
    t.itemReactionTimeSeconds = defaults.itemReactionTimeSeconds;
}

int32_t BattleConfig::getKeptTextLength()
{
    return g_keptLength;
}

int32_t BattleConfig::getPlayTimeSeconds() { return tables().playTimeSeconds; }
int32_t BattleConfig::getCountDownSeconds() { return tables().countDownSeconds; }
int32_t BattleConfig::getExtraManaTimeSeconds() { return tables().extraManaTimeSeconds; }
int32_t BattleConfig::getSuddenDeathTimeSeconds() { return tables().suddenDeathTimeSeconds; }
int32_t BattleConfig::getManaSlots() { return tables().manaSlots; }
int32_t BattleConfig::getManaAddPerTick() { return tables().manaAddPerTick; }
int32_t BattleConfig::getManaExtraAddPerTick() { return tables().manaExtraAddPerTick; }
int32_t BattleConfig::getManaFuryAddPerTick() { return tables().manaFuryAddPerTick; }
int32_t BattleConfig::getManaTotal() { return tables().manaTotal; }
int32_t BattleConfig::getManaInitiallyFilledSlots() { return tables().manaInitiallyFilledSlots; }
int32_t BattleConfig::getTowerHealth() { return tables().towerHealth; }
int32_t BattleConfig::getHealthDmgGrowth() { return tables().healthDmgGrowth; }
int32_t BattleConfig::getVersion() { return tables().version; }
float BattleConfig::getSlingBottomY() { return tables().slingBottomY; }
float BattleConfig::getSlingEdgeX() { return tables().slingEdgeX; }
int32_t BattleConfig::getItemSpawnTimeRandomSeconds() { return tables().itemSpawnTimeRandomSeconds; }
int32_t BattleConfig::getItemSpawnTimeMinSeconds() { return tables().itemSpawnTimeMinSeconds; }
int32_t BattleConfig::getItemReactionTimeSeconds() { return tables().itemReactionTimeSeconds; }

// The reference points into the live tables, so its contents change with the next parse or
// resetDefaults. The other record getters work the same way.
const UnitConfig& BattleConfig::getUnit(int32_t unitType)
{
    return unitType >= 0 && unitType < UNIT_COUNT ? tables().units[unitType] : g_defaultUnit;
}

const RarityConfig& BattleConfig::getRarity(int32_t rarity)
{
    return rarity >= 0 && rarity < RARITY_COUNT ? tables().rarities[rarity] : g_defaultRarity;
}

const BattleConfig::ArenaLevel& BattleConfig::getArenaLevel(int32_t index)
{
    return index >= 0 && index < ARENA_LEVEL_COUNT ? tables().arenaLevels[index] : g_defaultArenaLevel;
}

const BattleConfig::PlayerLevel& BattleConfig::getPlayerLevel(int32_t index)
{
    return index >= 0 && index < PLAYER_LEVEL_COUNT ? tables().playerLevels[index] : g_defaultPlayerLevel;
}

const ItemConfig& BattleConfig::getItem(int32_t index)
{
    return index >= 0 && index < ITEM_COUNT ? tables().items[index] : g_defaultItem;
}

int32_t BattleConfig::getGrowthFactor()
{
    return growthFactor(tables().healthDmgGrowth);
}

// Gives stats scaled by 4096, as deriveLevelStats leaves them. NO_LEVEL selects slot 0, and an
// unknown unit or a slot outside the table gives the default stats.
const UnitLevelStats& BattleConfig::getUnitLevelStats(int32_t unitType, int32_t level)
{
    if (unitType < 0 || unitType >= UNIT_COUNT) {
        return g_defaultStats;
    }
    const UnitConfig& unit = tables().units[unitType];
    if (level == NO_LEVEL) {
        return unit.m_levels[0];
    }
    // Callers are meant to pass levels that land inside the table.
    const int32_t slot = getLevelSlot(unitType, level);
    return slot >= 0 && slot < LEVEL_SLOT_COUNT ? unit.m_levels[slot] : g_defaultStats;
}

// Level 3 of a unit with rarity 2 and a level step of 1 lands in slot 3 * 1 + 8 = 11. The result
// is not checked against the table here; getUnitLevelStats does that.
int32_t BattleConfig::getLevelSlot(int32_t unitType, int32_t level)
{
    if (level == NO_LEVEL) {
        return 0;
    }
    const int32_t rarity = getUnit(unitType).m_rarity;
    return WrapInt::add(WrapInt::mul(level, getRarity(rarity).m_baseLevelAdd), rarityOffset(rarity));
}

// Steps above the rarity's common base level. With base 5 and step 2, level 9 gives (9 - 5) / 2 =
// 2; a level below the base gives 0.
int32_t BattleConfig::getRelativeLevel(int32_t unitType, int32_t level)
{
    if (level == NO_LEVEL) {
        return NO_LEVEL;
    }
    const RarityConfig& rarity = getRarity(getUnit(unitType).m_rarity);
    const int32_t relative = WrapInt::divide(WrapInt::add(level, -rarity.m_baseLevelCommon), rarity.m_baseLevelAdd);
    return relative < 0 ? 0 : relative;
}

// Keyed by unit type, which is the position in the Units array, so reordering that array would
// hand these offsets to other units.
float BattleConfig::getAimOffset(int32_t unitType)
{
    switch (unitType) {
    case 2:
    case 5:
    case 8:
    case 9:
    case 10:
    case 19:
    case 23:
    case 25:
    case 26:
    case 44:
    case 49:
    case 55:
    case 58:
    case 59:
    case 60:
        return 1.5f;
    case 1:
    case 7:
    case 30:
    case 62:
        return -2.5f;
    default:
        return 0.0f;
    }
}

// Copies the candidates in table order. A null output asks for the count alone; otherwise it needs
// room for up to DRAWN_ITEM_COUNT records.
int32_t BattleConfig::collectItems(int32_t level, int32_t rarity, bool exclude, ItemConfig* output)
{
    const ItemConfig* found[DRAWN_ITEM_COUNT];
    const int32_t count = findItems(level, rarity, exclude, found);
    if (output != nullptr) {
        for (int32_t i = 0; i < count; ++i) {
            output[i] = *found[i];
        }
    }
    return count;
}

// Weighs only rarities that have a candidate at this level, so the others do not dilute the draw.
// If rarities 0 and 2 qualify with chances 70 and 10, the sum is 80, and an x of 75 passes 70 and
// selects rarity 2.
int32_t BattleConfig::drawItemRarity(int32_t level, BattleRandom& random, bool exclude)
{
    bool present[RARITY_COUNT];
    int32_t sum = 0;
    for (int32_t r = 0; r < RARITY_COUNT; ++r) {
        present[r] = findItems(level, r, exclude, nullptr) > 0;
        if (present[r]) {
            sum = WrapInt::add(sum, tables().rarities[r].m_eventChance);
        }
    }
    // Returns before the random source is touched, so a draw with nothing to choose does not
    // advance it.
    if (sum == 0) {
        return -1;
    }
    const uint32_t x = random.rand(sum);
    int32_t total = 0;
    for (int32_t r = 0; r < RARITY_COUNT; ++r) {
        if (!present[r]) {
            continue;
        }
        // total repeats the summing above in the same order; both loops must skip the same
        // rarities for the ranges to match x.
        total = WrapInt::add(total, tables().rarities[r].m_eventChance);
        if (x < static_cast<uint32_t>(total)) {
            return r;
        }
    }
    return 0;
}

// A draw that gets as far as an item calls rand twice, first for the rarity and then for the item.
// Changing the number or order of these calls changes what later draws from the same source give.
int32_t BattleConfig::drawItem(int32_t level, BattleRandom& random, bool exclude)
{
    const int32_t rarity = drawItemRarity(level, random, exclude);
    if (rarity == -1) {
        return -1;
    }
    const ItemConfig* found[DRAWN_ITEM_COUNT];
    const int32_t count = findItems(level, rarity, exclude, found);
    // drawItemRarity can end on its final return of 0 without a candidate of that rarity, so the
    // list is checked again before it is used.
    if (count == 0) {
        return -1;
    }
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        sum = WrapInt::add(sum, found[i]->m_probability);
    }
    const uint32_t x = random.rand(sum);
    int32_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Walks the cumulative weights: with probabilities 30 and 10, an x of 30 is not below 30
        // but is below 40, so the second item is taken.
        total = WrapInt::add(total, found[i]->m_probability);
        if (x < static_cast<uint32_t>(total)) {
            return found[i]->m_index;
        }
    }
    // Reached when no cumulative weight exceeds x, for example when the candidates all have
    // probability 0.
    return -1;
}

// Needs raw base stats as readUnit leaves them, and must run once per read: the last loop scales
// the base slot too, so a second run would start from scaled numbers.
void BattleConfig::deriveLevelStats(int32_t unitType)
{
    if (unitType < 0 || unitType >= UNIT_COUNT) {
        return;
    }
    UnitConfig& unit = tables().units[unitType];
    UnitLevelStats* slots = unit.m_levels;
    // A copy, because the slot itself is scaled at the end while the loops and the lifetime need
    // the raw numbers.
    const UnitLevelStats base = slots[BASE_LEVEL_SLOT];
    const int32_t factor = getGrowthFactor();
    slots[BASE_LEVEL_SLOT].m_healthLossPerTick = 0;

    // Each step works on the unrounded values of the step before it.
    UnitLevelStats current = base;
    for (int32_t slot = BASE_LEVEL_SLOT - 1; slot >= 0; --slot) {
        for (int32_t k = 0; k < STAT_COUNT; ++k) {
            // Divides by the growth factor in 16.16, dropping the fraction. From 1000 with factor
            // 68812 the slots below hold 952 and then 906, stored as 950 and 910; continuing from
            // the rounded 950 would store 900 instead. Values up to 32767 fit the shift without
            // wrapping.
            current.*STATS[k] = WrapInt::divide(WrapInt::shl(current.*STATS[k], 16), factor);
            slots[slot].*STATS[k] = roundToTens(current.*STATS[k]);
        }
        slots[slot].m_healthLossPerTick = 0;
    }
    // Starts again from the base, as the downward loop has left current at the lowest slot.
    current = base;
    for (int32_t slot = BASE_LEVEL_SLOT + 1; slot < LEVEL_SLOT_COUNT; ++slot) {
        for (int32_t k = 0; k < STAT_COUNT; ++k) {
            // Upward steps round to nearest by adding half of 65536, unlike the downward ones:
            // 1000 becomes 1050 and then 1102, stored as 1050 and 1100.
            current.*STATS[k] = WrapInt::divide(WrapInt::add(WrapInt::mul(current.*STATS[k], factor), 32768), 65536);
            slots[slot].*STATS[k] = roundToTens(current.*STATS[k]);
        }
        slots[slot].m_healthLossPerTick = 0;
    }

    // Ticks a full-health unit lives at its base level.
    const int32_t lifetime =
        unit.m_healthDegeneratePerTick > 0 ? WrapInt::divide(base.m_health, unit.m_healthDegeneratePerTick) : 0;
    for (int32_t slot = 0; slot < LEVEL_SLOT_COUNT; ++slot) {
        for (int32_t k = 0; k < STAT_COUNT; ++k) {
            // Scales to 20.12 fixed point, so 1000 becomes 4096000. This has to wait until all
            // slots are derived, and it covers the base slot, which was not rounded to tens.
            slots[slot].*STATS[k] = WrapInt::shl(slots[slot].*STATS[k], 12);
        }
        // The lifetime is 0 for a unit that loses no health, and also when its base health is
        // below the loss per tick; both cases skip the division.
        if (lifetime != 0) {
            // Spreads the slot's health over the same lifetime at each level. Base health 1000
            // losing 5 per tick lives 200 ticks; a slot with 1050 then loses 4300800 / 200 = 21504
            // per tick, which is 5.25 scaled by 4096.
            slots[slot].m_healthLossPerTick = WrapInt::divide(slots[slot].m_health, lifetime);
        }
    }
}

} // namespace kv
