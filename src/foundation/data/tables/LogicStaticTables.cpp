/*
 * Builds one set of game tables from three JSON texts and answers lookups from it. load reads the
 * files and hands them to loadTexts, which parses the three, fills a new set through loadLiveops,
 * loadStory and loadSettings, and then either keeps it or puts the previous set back. The loaders
 * and the lookups share g_tables, and the first fault travels from a LogicStaticDataReader through
 * keepFault into g_loadError, which decides the outcome. Record getters give null while no set is
 * loaded. The pointers they return lead into the current set, so they must not be kept across a
 * successful load or an unload.
 */
#include "foundation/data/tables/LogicStaticTables.h"

#include "foundation/system/AppError.h"
#include "foundation/data/tables/LogicAchievementTable.h"
#include "foundation/data/tables/LogicArenaData.h"
#include "foundation/data/tables/LogicBattleChestData.h"
#include "foundation/data/tables/LogicChallengeTable.h"
#include "foundation/data/tables/LogicChestData.h"
#include "foundation/data/tables/LogicClanChestTable.h"
#include "foundation/data/tables/LogicGlobalsData.h"
#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/json/LogicJSONParser.h"
#include "foundation/data/tables/LogicLanguageData.h"
#include "foundation/data/tables/LogicRarityData.h"
#include "foundation/data/tables/LogicRegionData.h"
#include "foundation/data/tables/LogicScrollData.h"
#include "foundation/data/tables/LogicShopSectionData.h"
#include "foundation/data/tables/LogicStaticDataReader.h"
#include "foundation/data/tables/LogicSpecialChallengeTable.h"
#include "foundation/data/tables/LogicSurvivalTable.h"
#include "foundation/data/tables/LogicUnitData.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/ResourceStream.h"
#include "foundation/text/String.h"
#include "foundation/util/WrapInt.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// One complete set, held together so that a reload swaps a single pointer. Fixed arrays are
// indexed by type or position and the vectors take their length from the file. unitCounts is not
// read from a file but derived from units by computeUnitCounts.
struct Tables {
    LogicGlobalsData globals;
    LogicUnitData units[LogicStaticTables::UNIT_COUNT];
    LogicRarityData rarities[LogicStaticTables::RARITY_COUNT];
    LogicShopSectionData shopSections[LogicStaticTables::SHOP_SECTION_COUNT];
    LogicArenaData arenas[LogicStaticTables::ARENA_COUNT];
    // Zeroed here because the file may hold fewer levels than the array; the rest then read as 0.
    int32_t playerLevels[LogicStaticTables::PLAYER_LEVEL_COUNT] = {};
    std::vector<int32_t> progressRewards;
    LogicAchievementTable achievements;
    std::vector<std::unique_ptr<LogicChallengeTable>> challengeSets;
    LogicChestData chests[LogicStaticTables::CHEST_TYPE_COUNT];
    LogicClanChestTable clanChest;
    LogicRegionData regions[LogicRegionData::REGION_COUNT];
    int32_t regionCount = 0;
    LogicLanguageData languages[LogicLanguageData::LANGUAGE_COUNT];
    LogicBattleChestData battleChests[LogicBattleChestData::CYCLE_LENGTH];
    std::vector<int32_t> items;
    std::vector<LogicScrollData> scrolls;
    int32_t chestDropRates[LogicStaticTables::CHEST_TYPE_COUNT][LogicStaticTables::RARITY_COUNT] = {};
    LogicSurvivalTable survival;
    LogicSpecialChallengeTable specialChallenges;
    int32_t unitCounts[LogicStaticTables::RARITY_COUNT][LogicStaticTables::ARENA_COUNT] = {};
};

// Null until a load succeeds. While loadTexts runs it points to the set being filled, since the
// loaders write through it.
Tables* g_tables = nullptr;
std::string g_loadError;

// Cards and gold for chest type 0, indexed by arena 0 to 4. Their readers compare the arena with a
// literal 5, so a change of length has to be made there as well.
const int32_t kTypeZeroCards[5] = {3, 3, 3, 3, 4};
const int32_t kTypeZeroGold[5] = {15, 14, 13, 15, 14};

// Brings any arena into 0..ARENA_COUNT - 1: -1 becomes 0 and ARENA_COUNT becomes the last arena.
int32_t clampArena(int32_t arena)
{
    return arena < 0 ? 0 : arena >= LogicStaticTables::ARENA_COUNT ? LogicStaticTables::ARENA_COUNT - 1 : arena;
}

// The common guard of the chest lookups. A non-null result also proves that a set is loaded and
// that type is a valid index, and getChestDropRate and getChestCardCount rely on this when they
// use g_tables directly.
const LogicChestData* chestOf(int32_t type)
{
    return g_tables != nullptr && type >= 0 && type < LogicStaticTables::CHEST_TYPE_COUNT ? &g_tables->chests[type]
                                                                                        : nullptr;
}

// The root object of a file's text; null with the reason in error when the
// file is missing, does not parse, or holds something other than an object.
std::unique_ptr<LogicJSONObject> parseRoot(const char* path, const char* text, std::string& error)
{
    if (text == nullptr) {
        error = std::string(path) + ": file not found";
        return nullptr;
    }
    const String source(text);
    std::unique_ptr<LogicJSONNode> root(LogicJSONParser::parse(source));
    if (!root) {
        error = std::string(path) + ": not valid JSON";
        return nullptr;
    }
    if (root->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_OBJECT) {
        error = std::string(path) + ": the root is not a JSON object";
        return nullptr;
    }
    // Moves ownership from the node pointer to the object pointer. The cast holds because the node
    // type was checked just above.
    return std::unique_ptr<LogicJSONObject>(static_cast<LogicJSONObject*>(root.release()));
}

void keepFault(const LogicStaticDataReader& reader)
{
    // Only the first fault is kept, so loadTexts must empty g_loadError before the loaders run.
    if (reader.hasFailed() && g_loadError.empty()) {
        g_loadError = reader.getError();
    }
}

// The whole resource and a zero byte after it; null with the reason in
// error when it is missing, empty, too large or cannot be read to its end.
std::unique_ptr<uint8_t[]> readText(const char* path, int32_t& length, std::string& error)
{
    length = 0;
    // A std::string cannot be built from a null pointer, so a null path is named by an empty text
    // in the messages.
    const std::string name = path != nullptr ? path : "";
    uint32_t size = 0;
    std::string reason;
    std::unique_ptr<uint8_t[]> buffer(f::ResourcePack::readWhole(path, f::ResourcePack::SlotLive, 1, size, reason));
    if (!buffer) {
        error = reason.empty() ? "File not found: " + name : name + ": " + reason;
        return nullptr;
    }
    // Tested before the cast to int32_t, so a size over the limit never reaches length, which
    // stays 0 on failure.
    if (size > static_cast<uint32_t>(LogicStaticTables::MAX_TEXT_FILE_SIZE)) {
        error = name + ": too large (" + std::to_string(size) + " bytes)";
        return nullptr;
    }
    length = static_cast<int32_t>(size);
    return buffer;
}

// Keeps error as the load error, reports it and gives false.
bool refuse(const std::string& error)
{
    g_loadError = error;
    f::AppError::instance().addMessage(f::AppError::KindError, g_loadError.c_str());
    return false;
}

} // namespace

bool LogicStaticTables::load()
{
    const char* const paths[3] = {LIVEOPS_PATH, STORY_PATH, SETTINGS_PATH};
    // Owns the bytes that texts points to, so it has to live until loadTexts has returned.
    std::unique_ptr<uint8_t[]> buffers[3];
    const char* texts[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < 3; ++i) {
        int32_t length = 0;
        std::string error;
        buffers[i] = readText(paths[i], length, error);
        if (!buffers[i]) {
            return refuse(error);
        }
        // The zero byte that readText leaves after the content lets the bytes pass as plain C
        // text, without the length.
        texts[i] = reinterpret_cast<const char*>(buffers[i].get());
    }
    return loadTexts(texts);
}

// Takes the same route as load but with texts from the caller. Their order must match the paths in
// loadTexts, because messages take the file name from there. A null text is refused as a file not
// found.
bool LogicStaticTables::loadFromTexts(const char* liveops, const char* story, const char* settings)
{
    const char* const texts[3] = {liveops, story, settings};
    return loadTexts(texts);
}

// Replaces the tables as a whole or not at all. After a refusal the earlier set is still in use,
// so isLoaded can be true while getLoadError holds a text.
bool LogicStaticTables::loadTexts(const char* const texts[3])
{
    // Parse all three first: a file that is missing or broken refuses the
    // load before any table changes.
    const char* const paths[3] = {LIVEOPS_PATH, STORY_PATH, SETTINGS_PATH};
    std::unique_ptr<LogicJSONObject> roots[3];
    for (int i = 0; i < 3; ++i) {
        std::string error;
        roots[i] = parseRoot(paths[i], texts[i], error);
        if (!roots[i]) {
            return refuse(error);
        }
    }

    // The new set is built aside; the loaded one stays until it is whole.
    Tables* const previous = g_tables;
    // The loaders and computeUnitCounts write through g_tables, so the new set has to be installed
    // before they run. A getter called meanwhile sees the unfinished set.
    g_tables = new Tables();
    // The text of an earlier refused load would otherwise make the checks below skip the loaders
    // and refuse this load too.
    g_loadError.clear();
    loadLiveops(roots[0].get());
    if (g_loadError.empty()) {
        loadStory(roots[1].get());
    }
    if (g_loadError.empty()) {
        loadSettings(roots[2].get());
    }
    if (!g_loadError.empty()) {
        delete g_tables;
        g_tables = previous;
        // Here refuse is given g_loadError itself and assigns it to itself, which std::string
        // allows.
        return refuse(g_loadError);
    }
    // Pointers handed out from the old set end here. On a first load previous is null and the
    // delete does nothing.
    delete previous;
    return true;
}

// Also drops the load error. Record pointers obtained earlier are invalid afterwards; calling it
// with nothing loaded is harmless.
void LogicStaticTables::unload()
{
    delete g_tables;
    g_tables = nullptr;
    g_loadError.clear();
}

bool LogicStaticTables::isLoaded()
{
    return g_tables != nullptr;
}

// Points into g_loadError, so the text has to be copied if it must survive the next load or
// unload. It is empty after a successful load.
const char* LogicStaticTables::getLoadError()
{
    return g_loadError.c_str();
}

// Hands the buffer to the caller, who must free it with delete[]. On failure the result is null
// and the reason is only reported, not stored, so getLoadError keeps speaking of the tables.
uint8_t* LogicStaticTables::loadTextFile(const char* path, int32_t& length)
{
    std::string error;
    std::unique_ptr<uint8_t[]> buffer = readText(path, length, error);
    if (!buffer) {
        f::AppError::instance().addMessage(f::AppError::KindError, error.c_str());
    }
    return buffer.release();
}

void LogicStaticTables::loadLiveops(const LogicJSONObject* root)
{
    LogicStaticDataReader reader(LIVEOPS_PATH);
    {
        const LogicJSONObject* challenges = reader.getObject(root, "Challenges");
        // Opened after the lookup on purpose: getObject adds the key itself, so an earlier scope
        // would report a missing object as Challenges/Challenges. The other loaders keep the same
        // order.
        LogicStaticDataReader::Scope scope(reader, "Challenges");
        LogicChallengeTable::loadAll(challenges, g_tables->challengeSets, reader);
        if (const LogicJSONArray* special = reader.findArray(challenges, "Special")) {
            LogicStaticDataReader::Scope specialScope(reader, "Special");
            g_tables->specialChallenges.loadRows(special, reader);
        }
    }
    {
        const LogicJSONObject* clanChest = reader.getObject(root, "ClanChest");
        LogicStaticDataReader::Scope scope(reader, "ClanChest");
        const LogicJSONArray* chests = reader.getArray(clanChest, "Chests");
        LogicStaticDataReader::Scope chestsScope(reader, "Chests");
        g_tables->clanChest.loadChests(chests, reader);
    }
    // Survival is optional. With the key or its Modes array absent, nothing is recorded and the
    // table stays as constructed.
    if (const LogicJSONObject* survival = reader.findObject(root, "Survival")) {
        if (const LogicJSONArray* modes = reader.findArray(survival, "Modes")) {
            LogicStaticDataReader::Scope scope(reader, "Survival");
            LogicStaticDataReader::Scope modesScope(reader, "Modes");
            g_tables->survival.loadModes(modes, reader);
        }
    }
    keepFault(reader);
}

void LogicStaticTables::loadStory(const LogicJSONObject* root)
{
    LogicStaticDataReader reader(STORY_PATH);
    const LogicJSONArray* scrolls = reader.findArray(root, "Scrolls");
    const LogicJSONArray* dropRates = reader.findArray(root, "ChestDropRates");
    // The two lists are taken together: if either is absent or not an array, neither is loaded.
    // Returning before keepFault loses nothing, because findArray records no fault.
    if (scrolls == nullptr || dropRates == nullptr) {
        return;
    }
    {
        LogicStaticDataReader::Scope scope(reader, "Scrolls");
        LogicScrollData::loadAll(scrolls, g_tables->scrolls, reader);
    }
    {
        LogicStaticDataReader::Scope scope(reader, "ChestDropRates");
        loadChestDropRates(dropRates, reader);
    }
    keepFault(reader);
}

// Fills the tables that come from the settings file with one reader, so the first fault among them
// is the one kept. A fault does not stop the remaining sections; they run on with null or zero
// values until keepFault passes the error on.
void LogicStaticTables::loadSettings(const LogicJSONObject* root)
{
    LogicStaticDataReader reader(SETTINGS_PATH);
    // Both sections are looked up before a scope is open, so a missing one is reported at the root
    // of the file.
    const LogicJSONObject* meta = reader.getObject(root, "Meta");
    const LogicJSONObject* globals = reader.getObject(root, "Globals");
    {
        LogicStaticDataReader::Scope scope(reader, "Globals");
        g_tables->globals.load(globals, reader);
    }
    {
        LogicStaticDataReader::Scope scope(reader, "Meta");
        const LogicJSONArray* arenaLevels = reader.getArray(meta, "ArenaLevels");
        {
            LogicStaticDataReader::Scope arenaScope(reader, "ArenaLevels");
            LogicArenaData::loadAll(arenaLevels, g_tables->arenas, reader);
        }
        const LogicJSONArray* playerLevels = reader.getArray(meta, "PlayerLevels");
        {
            LogicStaticDataReader::Scope levelScope(reader, "PlayerLevels");
            loadPlayerLevels(playerLevels, reader);
        }
        const LogicJSONArray* progressRewards = reader.getArray(meta, "ProgressRewards");
        {
            LogicStaticDataReader::Scope rewardScope(reader, "ProgressRewards");
            loadProgressRewards(progressRewards, reader);
        }
        const LogicJSONArray* chests = reader.getArray(meta, "Chests");
        {
            LogicStaticDataReader::Scope chestScope(reader, "Chests");
            LogicChestData::loadAll(chests, g_tables->chests, reader);
        }
        const LogicJSONArray* battleChests = reader.getArray(meta, "BattleChests");
        {
            LogicStaticDataReader::Scope cycleScope(reader, "BattleChests");
            LogicBattleChestData::loadAll(battleChests, g_tables->battleChests, reader);
        }
        const LogicJSONArray* rarities = reader.getArray(meta, "Rarities");
        {
            LogicStaticDataReader::Scope rarityScope(reader, "Rarities");
            LogicRarityData::loadAll(rarities, g_tables->rarities, reader);
        }
    }
    {
        const LogicJSONObject* achievements = reader.getObject(root, "Achievements");
        LogicStaticDataReader::Scope scope(reader, "Achievements");
        g_tables->achievements.load(achievements, reader);
    }
    {
        const LogicJSONArray* shop = reader.getArray(root, "Shop");
        LogicStaticDataReader::Scope scope(reader, "Shop");
        LogicShopSectionData::loadAll(shop, g_tables->shopSections, reader);
    }
    {
        const LogicJSONArray* units = reader.getArray(root, "Units");
        LogicStaticDataReader::Scope scope(reader, "Units");
        LogicUnitData::loadAll(units, g_tables->units, reader);
    }
    // Must follow the loading of the units, whose level and rarity it counts.
    computeUnitCounts();
    {
        const LogicJSONObject* items = reader.getObject(root, "Items");
        LogicStaticDataReader::Scope scope(reader, "Items");
        const LogicJSONArray* data = reader.getArray(items, "Data");
        LogicStaticDataReader::Scope dataScope(reader, "Data");
        loadItems(data, reader);
    }
    {
        const LogicJSONArray* regions = reader.getArray(root, "Regions");
        LogicStaticDataReader::Scope scope(reader, "Regions");
        LogicRegionData::loadAll(regions, g_tables->regions, reader);
        // Capped at the table's size, so an index below getRegionCount is also one that getRegion
        // accepts.
        g_tables->regionCount = std::min(LogicStaticDataReader::sizeOf(regions), LogicRegionData::REGION_COUNT);
    }
    if (const LogicJSONArray* languages = reader.findArray(root, "Languages")) {
        LogicStaticDataReader::Scope scope(reader, "Languages");
        LogicLanguageData::loadAll(languages, g_tables->languages, reader);
    }
    keepFault(reader);
}

void LogicStaticTables::loadPlayerLevels(const LogicJSONArray* playerLevels, LogicStaticDataReader& reader)
{
    // The key is null because the caller already has PlayerLevels open as a scope. A list that is
    // too long is not read at all, which keeps the index below inside the array.
    if (!reader.checkCapacity(playerLevels, nullptr, PLAYER_LEVEL_COUNT)) {
        return;
    }
    for (int32_t i = 0; i < LogicStaticDataReader::sizeOf(playerLevels); ++i) {
        LogicStaticDataReader::Scope scope(reader, i);
        // If the element is no object, getObjectAt records the fault and returns null, and getInt
        // then gives 0 without replacing the first message.
        g_tables->playerLevels[i] = reader.getInt(reader.getObjectAt(playerLevels, i), "NeededExp");
    }
}

void LogicStaticTables::loadProgressRewards(const LogicJSONArray* progressRewards, LogicStaticDataReader& reader)
{
    const int32_t count = LogicStaticDataReader::sizeOf(progressRewards);
    // Sized before the loop, which writes by index. The list may have any length, and a null array
    // leaves it empty.
    g_tables->progressRewards.assign(static_cast<std::size_t>(count), 0);
    for (int32_t i = 0; i < count; ++i) {
        LogicStaticDataReader::Scope scope(reader, i);
        g_tables->progressRewards[static_cast<std::size_t>(i)] =
            reader.getInt(reader.getObjectAt(progressRewards, i), "ChestNeededPoints");
    }
}

// Counts, for each rarity and arena, the units available there or earlier. Three present units of
// rarity 1 with levels 0, 2 and 2 give 1, 1, 3 for arenas 0 to 2, and the 3 carries on to the last
// arena.
void LogicStaticTables::computeUnitCounts()
{
    for (auto& counts : g_tables->unitCounts) {
        for (int32_t& count : counts) {
            count = 0;
        }
    }
    for (const LogicUnitData& unit : g_tables->units) {
        const int32_t level = unit.m_availableAtLevel;
        const int32_t rarity = unit.m_rarity;
        // Absent units and values outside the table are skipped, since both numbers index
        // unitCounts below.
        if (!unit.isPresent() || level < 0 || level >= ARENA_COUNT || rarity < 0 || rarity >= RARITY_COUNT) {
            continue;
        }
        // A unit counts from its own level onward, so getUnitCount can answer with one array read.
        for (int32_t l = level; l < ARENA_COUNT; ++l) {
            ++g_tables->unitCounts[rarity][l];
        }
    }
}

// An item is known by its position in the file, so the order of the elements is the index
// getItemAvailableAtLevel expects.
void LogicStaticTables::loadItems(const LogicJSONArray* data, LogicStaticDataReader& reader)
{
    const int32_t count = LogicStaticDataReader::sizeOf(data);
    g_tables->items.assign(static_cast<std::size_t>(count), 0);
    for (int32_t i = 0; i < count; ++i) {
        LogicStaticDataReader::Scope scope(reader, i);
        g_tables->items[static_cast<std::size_t>(i)] = reader.getInt(reader.getObjectAt(data, i), "AvailableAtLevel");
    }
}

void LogicStaticTables::loadChestDropRates(const LogicJSONArray* chestDropRates, LogicStaticDataReader& reader)
{
    for (auto& rates : g_tables->chestDropRates) {
        for (int32_t& rate : rates) {
            rate = 0;
        }
    }
    for (int32_t i = 0; i < LogicStaticDataReader::sizeOf(chestDropRates); ++i) {
        LogicStaticDataReader::Scope scope(reader, i);
        const LogicJSONObject* element = reader.getObjectAt(chestDropRates, i);
        // A missing Chest gives 0, which is a valid row, but the fault recorded with it makes
        // loadTexts discard the set.
        const int32_t chest = reader.getInt(element, "Chest");
        // Elements for chests outside the table are ignored.
        if (chest < 0 || chest >= CHEST_TYPE_COUNT) {
            continue;
        }
        const LogicJSONArray* rarities = reader.getArray(element, "Rarities");
        LogicStaticDataReader::Scope raritiesScope(reader, "Rarities");
        // Rates beyond RARITY_COUNT are ignored, and a shorter list leaves the other rates of the
        // row as they were. If two elements name the same chest, the later one overwrites the
        // rates it holds.
        const int32_t count = LogicStaticDataReader::sizeOf(rarities) < RARITY_COUNT
                                  ? LogicStaticDataReader::sizeOf(rarities)
                                  : RARITY_COUNT;
        for (int32_t j = 0; j < count; ++j) {
            // No scope for j here, because getIntAt names the index itself when it reports a
            // fault.
            g_tables->chestDropRates[chest][j] = reader.getIntAt(rarities, j);
        }
    }
}

const LogicGlobalsData* LogicStaticTables::getGlobals()
{
    return g_tables != nullptr ? &g_tables->globals : nullptr;
}

const LogicUnitData* LogicStaticTables::getUnit(int32_t index)
{
    return g_tables != nullptr && index >= 0 && index < UNIT_COUNT ? &g_tables->units[index] : nullptr;
}

const LogicRarityData* LogicStaticTables::getRarity(int32_t index)
{
    return g_tables != nullptr && index >= 0 && index < RARITY_COUNT ? &g_tables->rarities[index] : nullptr;
}

const LogicShopSectionData* LogicStaticTables::getShopSection(int32_t type)
{
    return g_tables != nullptr && type >= 0 && type < SHOP_SECTION_COUNT ? &g_tables->shopSections[type] : nullptr;
}

const LogicArenaData* LogicStaticTables::getArena(int32_t index)
{
    return g_tables != nullptr && index >= 0 && index < ARENA_COUNT ? &g_tables->arenas[index] : nullptr;
}

int32_t LogicStaticTables::getPlayerLevelNeededExp(int32_t index)
{
    return g_tables != nullptr && index >= 0 && index < PLAYER_LEVEL_COUNT ? g_tables->playerLevels[index] : 0;
}

int32_t LogicStaticTables::getProgressRewardCount()
{
    return g_tables != nullptr ? static_cast<int32_t>(g_tables->progressRewards.size()) : 0;
}

int32_t LogicStaticTables::getProgressRewardNeededPoints(int32_t index)
{
    // The count is 0 while no set is loaded, so g_tables is dereferenced only when it exists. The
    // challenge set, item and scroll lookups rest on the same test.
    return index >= 0 && index < getProgressRewardCount() ? g_tables->progressRewards[static_cast<std::size_t>(index)] : 0;
}

const LogicAchievementTable* LogicStaticTables::getAchievementTable()
{
    return g_tables != nullptr ? &g_tables->achievements : nullptr;
}

int32_t LogicStaticTables::getChallengeSetCount()
{
    return g_tables != nullptr ? static_cast<int32_t>(g_tables->challengeSets.size()) : 0;
}

const LogicChallengeTable* LogicStaticTables::getChallengeSet(int32_t index)
{
    return index >= 0 && index < getChallengeSetCount() ? g_tables->challengeSets[static_cast<std::size_t>(index)].get()
                                                        : nullptr;
}

const LogicChestData* LogicStaticTables::getChest(int32_t type)
{
    return chestOf(type);
}

const LogicClanChestTable* LogicStaticTables::getClanChestTable()
{
    return g_tables != nullptr ? &g_tables->clanChest : nullptr;
}

int32_t LogicStaticTables::getRegionCount()
{
    return g_tables != nullptr ? g_tables->regionCount : 0;
}

// Tested against the table's size and not against getRegionCount, so an index between the two
// gives a record instead of null.
const LogicRegionData* LogicStaticTables::getRegion(int32_t index)
{
    return g_tables != nullptr && index >= 0 && index < LogicRegionData::REGION_COUNT ? &g_tables->regions[index]
                                                                                       : nullptr;
}

const LogicLanguageData* LogicStaticTables::getLanguage(int32_t index)
{
    return g_tables != nullptr && index >= 0 && index < LogicLanguageData::LANGUAGE_COUNT
               ? &g_tables->languages[index]
               : nullptr;
}

const LogicBattleChestData* LogicStaticTables::getBattleChest(int32_t index)
{
    return g_tables != nullptr && index >= 0 && index < LogicBattleChestData::CYCLE_LENGTH
               ? &g_tables->battleChests[index]
               : nullptr;
}

int32_t LogicStaticTables::getItemCount()
{
    return g_tables != nullptr ? static_cast<int32_t>(g_tables->items.size()) : 0;
}

int32_t LogicStaticTables::getItemAvailableAtLevel(int32_t index)
{
    return index >= 0 && index < getItemCount() ? g_tables->items[static_cast<std::size_t>(index)] : 0;
}

int32_t LogicStaticTables::getScrollCount()
{
    return g_tables != nullptr ? static_cast<int32_t>(g_tables->scrolls.size()) : 0;
}

const LogicScrollData* LogicStaticTables::getScroll(int32_t index)
{
    return index >= 0 && index < getScrollCount() ? &g_tables->scrolls[static_cast<std::size_t>(index)] : nullptr;
}

int32_t LogicStaticTables::getChestDropRate(int32_t chestType, int32_t rarity)
{
    return chestOf(chestType) != nullptr && rarity >= 0 && rarity < RARITY_COUNT
               ? g_tables->chestDropRates[chestType][rarity]
               : 0;
}

const LogicSpecialChallengeData* LogicStaticTables::getSpecialChallenge(int32_t index)
{
    // The index is passed on as it is; no range is tested here.
    return g_tables != nullptr ? g_tables->specialChallenges.getRow(index) : nullptr;
}

const LogicSurvivalTable* LogicStaticTables::getSurvivalTable()
{
    return g_tables != nullptr ? &g_tables->survival : nullptr;
}

// The two arguments are treated differently: a rarity outside the table gives 0, while a level
// outside it is clamped, so a level past the last arena gets the last arena's count.
int32_t LogicStaticTables::getUnitCount(int32_t rarity, int32_t level)
{
    if (g_tables == nullptr || rarity < 0 || rarity >= RARITY_COUNT) {
        return 0;
    }
    return g_tables->unitCounts[rarity][clampArena(level)];
}

// An arena outside the table gives 10000, whatever the item. A valid arena gives 1000 when the
// section or the item is not found, which includes the time before a load.
int32_t LogicStaticTables::getShopItemPriceForArena(int32_t id, int32_t arena)
{
    if (arena < 0 || arena >= ARENA_COUNT) {
        return 10000;
    }
    const LogicShopSectionData* section = getShopSection(LogicShopSectionData::CHEST_SECTION);
    const LogicShopItemData* item = section != nullptr ? section->findItemById(id) : nullptr;
    return item != nullptr ? item->getPricePerLevel(arena) : 1000;
}

// Searches the sections in order of type, so the lowest type wins if a global id occurs twice.
// Without a loaded set the sections are null and so is the result.
const LogicShopItemData* LogicStaticTables::findShopItemByGlobalId(int32_t globalId)
{
    for (int32_t type = 0; type < SHOP_SECTION_COUNT; ++type) {
        const LogicShopSectionData* section = getShopSection(type);
        const LogicShopItemData* item = section != nullptr ? section->findItemByGlobalId(globalId) : nullptr;
        if (item != nullptr) {
            return item;
        }
    }
    return nullptr;
}

// An id is the m_id from the data and not the index getChest takes, hence the search. With
// duplicate ids the lowest type wins.
const LogicChestData* LogicStaticTables::findChestById(int32_t id)
{
    for (int32_t type = 0; type < CHEST_TYPE_COUNT; ++type) {
        const LogicChestData* chest = chestOf(type);
        if (chest != nullptr && chest->m_id == id) {
            return chest;
        }
    }
    return nullptr;
}

// Type 0 has its own fixed counts, which need no loaded set, ignore boost and give 0 outside
// arenas 0 to 4. Other types read the arena's record, with the arena clamped into the table.
int32_t LogicStaticTables::getChestCardCount(int32_t type, int32_t arena, int32_t boost)
{
    if (type == 0) {
        return arena >= 0 && arena < 5 ? kTypeZeroCards[arena] : 0;
    }
    if (chestOf(type) == nullptr) {
        return 0;
    }
    const int32_t cards = g_tables->arenas[clampArena(arena)].getCardCount(type);
    if (boost >= 1) {
        // boost is a percentage on top: 40 cards with a boost of 25 give 40 * 125 / 100 = 50.
        // Multiplying first keeps the fraction that dividing first would lose.
        return WrapInt::divide(WrapInt::mul(cards, WrapInt::add(boost, 100)), 100);
    }
    return cards;
}

int32_t LogicStaticTables::getChestRareCount(int32_t type, int32_t cards)
{
    const LogicChestData* chest = chestOf(type);
    // The chance serves as a divisor, one rare per that many cards: 60 cards with m_rareChance 10
    // give 6. getChestEpicCount works the same way.
    return chest != nullptr ? WrapInt::divide(cards, chest->m_rareChance) : 0;
}

int32_t LogicStaticTables::getChestEpicCount(int32_t type, int32_t cards)
{
    const LogicChestData* chest = chestOf(type);
    return chest != nullptr ? WrapInt::divide(cards, chest->m_epicChance) : 0;
}

bool LogicStaticTables::hasChestLegendaryChance(int32_t type)
{
    const LogicChestData* chest = chestOf(type);
    return chest != nullptr && chest->m_legendaryChance != 0;
}

// cards is the number of cards in the chest, and gold grows with it: 20 cards at 3 gold each give
// 60. Type 0 ignores cards and takes a fixed amount by arena, the same one getChestMaxGold
// returns.
int32_t LogicStaticTables::getChestMinGold(int32_t type, int32_t arena, int32_t cards)
{
    if (type == 0) {
        return getChestTypeZeroGold(arena);
    }
    const LogicChestData* chest = chestOf(type);
    return chest != nullptr ? WrapInt::mul(cards, chest->m_minGoldPerCard) : 0;
}

int32_t LogicStaticTables::getChestMaxGold(int32_t type, int32_t arena, int32_t cards)
{
    if (type == 0) {
        return getChestTypeZeroGold(arena);
    }
    const LogicChestData* chest = chestOf(type);
    return chest != nullptr ? WrapInt::mul(cards, chest->m_maxGoldPerCard) : 0;
}

int32_t LogicStaticTables::getChestMinGems(int32_t type)
{
    const LogicChestData* chest = chestOf(type);
    return chest != nullptr ? chest->m_minGems : 0;
}

int32_t LogicStaticTables::getChestMaxGems(int32_t type)
{
    const LogicChestData* chest = chestOf(type);
    return chest != nullptr ? chest->m_maxGems : 0;
}

int32_t LogicStaticTables::getChestGemChance(int32_t type)
{
    const LogicChestData* chest = chestOf(type);
    return chest != nullptr ? chest->m_gemChance : 0;
}

// Gives 0 when no unit of the rarity is available at the level. That covers a rarity outside the
// table too, since getUnitCount answers 0 for it, so the default case below sees only rarities
// from 3 up.
int32_t LogicStaticTables::getChestRarityChance(int32_t type, int32_t level, int32_t rarity)
{
    const LogicChestData* chest = chestOf(type);
    if (chest == nullptr) {
        return 0;
    }
    const int32_t available = getUnitCount(rarity, level);
    if (available < 1) {
        return 0;
    }
    const int32_t commons = getUnitCount(0, level);
    switch (rarity) {
    case 0:
        return chest->m_commonChance;
    case 1:
        return chest->m_rareChance;
    case 2:
        return chest->m_epicChance;
    default:
        // With at least as many units of this rarity as commons, the stored chance is used
        // unscaled.
        if (commons <= available) {
            return chest->m_legendaryChance;
        }
        // Scales the chance by commons per available unit: a chance of 100 with 20 commons and 5
        // units gives 100 * 20 / 5 = 400. available is at least 1 here, so the divisor is never 0.
        return WrapInt::divide(WrapInt::mul(chest->m_legendaryChance, commons), available);
    }
}

int32_t LogicStaticTables::getChestTypeZeroGold(int32_t arena)
{
    return arena >= 0 && arena < 5 ? kTypeZeroGold[arena] : 0;
}

// Charges 5 per 3600 seconds, rounded up by adding 3599 before the division. 720 seconds give 7199
// / 3600 = 1 and 721 give 7204 / 3600 = 2, so the cost rises by one with each started 720 seconds.
// The product fits int32_t up to 429496729 seconds.
int32_t LogicStaticTables::getTimeSkipCost(int32_t seconds)
{
    if (seconds <= 0) {
        return 0;
    }
    return WrapInt::divide(WrapInt::add(WrapInt::mul(seconds, 5), 3599), 3600);
}

// Only kind 1 looks at type and score; kinds 3 and 2 are fixed at 24 and 4 hours, and other kinds
// at 10 minutes. The numbers are constants, so no loaded set is needed.
int32_t LogicStaticTables::getChestUnlockSeconds(int32_t kind, int32_t type, int32_t score)
{
    switch (kind) {
    case 3:
        return 86400;
    case 2:
        return 14400;
    case 1:
        break;
    default:
        return 600;
    }
    switch (type) {
    case 0:
        return 5;
    case 3:
        // Thresholds are tested from the highest down, because a high score passes the lower ones
        // too. A score of 800 fails 3100 and 1500, meets 700 and gives 43200 seconds, or 12 hours.
        // The cases below follow the same order.
        return score >= 3100 ? 172800 : score >= 1500 ? 86400 : score >= 700 ? 43200 : score >= 300 ? 21600 : 10800;
    case 4:
        return score >= 1500 ? 259200 : score >= 700 ? 129600 : score >= 300 ? 64800 : 28800;
    case 5:
    case 6:
        return score >= 700 ? 345600 : score >= 300 ? 129600 : 43200;
    case 7:
        return score >= 300 ? 518400 : 86400;
    default:
        // Types without a case of their own, 1 and 2 among them, take 12 hours whatever the score.
        return 43200;
    }
}
