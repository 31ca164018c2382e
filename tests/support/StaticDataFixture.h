/*
 * Feeds JSON text to the static table loader and reduces the loaded tables to one number that
 * tests can compare. The text comes either from the sample files on disk, read once per process,
 * or from minimal documents that a test edits before loading. Both routes end in
 * LogicStaticData::loadFromTexts, and tableDigest then reads the tables back through the static
 * getters, so a load has to come before the digest. TestHome stands apart from this and answers
 * the ownership and arena questions from fixed values.
 */
#pragma once

// Test helpers for the static tables: the sample rule set, small JSON
// fixtures built with jsoncpp, a digest over every table, and a home.

#include "foundation/data/tables/LogicAchievementTable.h"
#include "foundation/util/Fnv1a.h"
#include "foundation/data/tables/LogicArenaData.h"
#include "foundation/data/tables/LogicBattleChestData.h"
#include "foundation/data/tables/LogicCardPool.h"
#include "foundation/data/tables/LogicChallengeTable.h"
#include "foundation/data/tables/LogicChestData.h"
#include "foundation/data/tables/LogicClanChestTable.h"
#include "foundation/data/tables/LogicGlobalsData.h"
#include "foundation/data/tables/LogicHomeAccess.h"
#include "foundation/data/tables/LogicLanguageData.h"
#include "foundation/data/tables/LogicRarityData.h"
#include "foundation/data/tables/LogicRegionData.h"
#include "foundation/data/tables/LogicScrollData.h"
#include "foundation/data/tables/LogicShopSectionData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicSurvivalTable.h"
#include "foundation/data/tables/LogicUnitData.h"
#include "foundation/text/String.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace statictest {

inline std::string samplePath(const char* name)
{
    // The test data directory is <source>/tests/data; the samples live in <source>/data.
    std::string root = KV_TEST_DATA_DIR;
    // Cuts at the last "/tests/", so a parent directory of the same name does no harm:
    // "/tests/kv/tests/data" becomes "/tests/kv". If the text does not occur, rfind gives npos and
    // substr keeps the whole path.
    root = root.substr(0, root.rfind("/tests/"));
    return root + "/data/live.bin/logic/" + name;
}

// Returns the whole file as bytes, with no newline translation. A file that cannot be opened gives
// an empty string and no error here, so a wrong path first shows up in whoever uses the text.
inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The member initializers do the reading, so constructing one object loads the three files.
struct SampleTexts {
    std::string liveops = readFile(samplePath("liveops.json"));
    std::string story = readFile(samplePath("story.json"));
    std::string settings = readFile(samplePath("settings.json"));
};

inline const SampleTexts& sample()
{
    // A function-local static is built on the first call, and later calls return the same object.
    // The reference, and the c_str() pointers taken from it, stay valid while tests run.
    static const SampleTexts texts;
    return texts;
}

inline bool loadSample()
{
    // The order is liveops, story, settings. The three arguments have the same type, so the
    // compiler would not notice a swap.
    return LogicStaticData::loadFromTexts(sample().liveops.c_str(), sample().story.c_str(), sample().settings.c_str());
}

// Turns JSON text into a value that a test can edit before loading.
inline Json::Value parse(const std::string& text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    if (!Json::parseFromStream(builder, in, &value, &errors)) {
        // ADD_FAILURE marks the test as failed but does not stop it, so the function still returns
        // whatever the reader left in value.
        ADD_FAILURE() << errors;
    }
    return value;
}

inline std::string write(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    // An empty indentation makes jsoncpp write compact text without line breaks.
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

// The smallest files the loader accepts: every mandatory key, empty tables.
inline Json::Value minimalSettings()
{
    // Each call parses anew, so a test can change its copy, for instance by appending to "Units",
    // without touching what the next caller gets.
    return parse(R"({
        "Meta": {"ArenaLevels": [], "PlayerLevels": [], "ProgressRewards": [], "Chests": [],
                 "BattleChests": [], "Rarities": []},
        "Globals": {"Device": {"DeviceLinkCodeLength": 8}},
        "Achievements": {"DefsUnit": [], "DefsGlobal": [], "Achs": []},
        "Shop": [], "Units": [], "Items": {"Data": []}, "Regions": []})");
}

inline Json::Value minimalLiveops()
{
    // The "SP" challenge set is present but empty, while the clan chest list carries one entry.
    return parse(R"({"Challenges": {"SP": {}}, "ClanChest": {"Chests": [{"Id": 1, "ChestId": 5, "Name": "clan"}]}})");
}

inline Json::Value minimalStory()
{
    return parse(R"({"Scrolls": [], "ChestDropRates": []})");
}

// Goes through text again instead of handing over the values, so edited documents take the same
// way into the loader as the sample files.
inline bool loadJson(const Json::Value& liveops, const Json::Value& story, const Json::Value& settings)
{
    // l, s and t hold liveops, story and settings, in the order the loader takes them. The strings
    // live until the call returns, which keeps the pointers valid.
    const std::string l = write(liveops);
    const std::string s = write(story);
    const std::string t = write(settings);
    return LogicStaticData::loadFromTexts(l.c_str(), s.c_str(), t.c_str());
}

// Pairs the given settings with the minimal other two documents, so a changed result comes from
// the settings alone.
inline bool loadSettings(const Json::Value& settings)
{
    return loadJson(minimalLiveops(), minimalStory(), settings);
}

// The counterpart for liveops: story and settings stay minimal.
inline bool loadLiveops(const Json::Value& liveops)
{
    return loadJson(liveops, minimalStory(), minimalSettings());
}

// A common unit element for "Units".
inline Json::Value unit(int rarity, int level)
{
    // Indexing a null value turns it into an object, so "Meta" needs no setup. unit(2, 5) gives
    // {"Name": "u", "Meta": {"Rarity": 2, "AvailableAtLevel": 5}}. The name is the same for each
    // unit, so tests have to tell them apart by position or by these two numbers.
    Json::Value value;
    value["Name"] = "u";
    value["Meta"]["Rarity"] = rarity;
    value["Meta"]["AvailableAtLevel"] = level;
    return value;
}

// FNV-1a over every field of every table, in a fixed walk.
class Digest {
public:
    void add(int32_t value) { m_hash.addInt32(value); }
    // Widens the flag to a full int32_t, so true hashes the same as the number 1.
    void add(bool value) { add(static_cast<int32_t>(value ? 1 : 0)); }
    void add(const String& text)
    {
        // The length goes in first to mark where a text ends. Without it "ab", "c" and "a", "bc"
        // would feed the same bytes; with it the lengths 2, 1 and 1, 2 keep them apart.
        add(text.getByteLength());
        m_hash.addBytes(text.c_str(), static_cast<size_t>(text.getByteLength()));
    }
    void add(const LogicCardPool* pool)
    {
        // The presence flag separates a missing pool from an empty one: null adds a single 0,
        // while an empty pool adds 1, its three settings and an entry count of 0.
        add(pool != nullptr);
        if (pool == nullptr) {
            return;
        }
        add(pool->getMinCards());
        add(pool->getMaxCards());
        add(pool->getExtraChance());
        add(pool->getEntryCount());
        for (int32_t i = 0; i < pool->getEntryCount(); ++i) {
            add(pool->getEntry(i)->m_unit);
            add(pool->getEntry(i)->m_weight);
            add(pool->getEntry(i)->m_group);
        }
    }
    uint32_t value() const { return m_hash.value(); }

private:
    Fnv1a32 m_hash;
};

// The value depends on the order of the walk as well as on the data. Moving, adding or dropping a
// d.add call changes the result for the same tables, so any stored digest has to be renewed with
// it.
inline uint32_t tableDigest()
{
    Digest d;
    d.add(LogicStaticData::isLoaded());
    // Before a load the digest covers just the flag, and the getters below are not touched, since
    // their results are dereferenced without a null check.
    if (!LogicStaticData::isLoaded()) {
        return d.value();
    }
    const LogicGlobalsData& g = *LogicStaticData::getGlobals();
    // A braced list in a range-for must hold one type, or it does not compile. That is why the
    // bool members follow in a loop of their own.
    for (int32_t v : {g.m_deviceLinkCodeLength, g.m_resourceDiamondCost1, g.m_resourceDiamondCost10,
                      g.m_resourceDiamondCost100, g.m_resourceDiamondCost1000, g.m_resourceDiamondCost10000,
                      g.m_resourceDiamondCost100000, g.m_resourceDiamondCost1000000, g.m_resourceMaxPurchaseSize,
                      g.m_shopDefaultSpellId, g.m_shopEpicDayEventWeekdayIndex, g.m_shopEpicDayGiftDefaultSpellId,
                      g.m_shopLegendaryCardShopTrophyLimit, g.m_shopCycleSlotCycleDuration,
                      g.m_shopCycleSlotNumOfFreeGold, g.m_shopCycleSlotNumOfPayForGold, g.m_shopCycleSlotNumOfFreeGems,
                      g.m_shopCycleSlotNumOfFreeChests, g.m_shopCycleSlotNumOfLegendaries,
                      g.m_shopCycleLevel1FreeChestAvailableAtLevel, g.m_shopCycleLevel2FreeChestAvailableAtLevel,
                      g.m_shopCycleLevel1FreeChestId, g.m_shopCycleLevel2FreeChestId, g.m_shopCycleLevel1FreeChestBoost,
                      g.m_shopCycleLevel2FreeChestBoost, g.m_cycleDuration, g.m_cycleDeadzoneStart, g.m_cycleDeadzoneEnd,
                      g.m_cycleDeadzoneStartOnRelease, g.m_cycleMaxDaysBetweenOfferTypes, g.m_cyclePushSameDayOfferMin,
                      g.m_cyclePushSameDayOfferMax, g.m_clanChestBonusWithClanMate}) {
        d.add(v);
    }
    for (bool v : {g.m_shopEpicDayEventEnabled, g.m_shopEpicDayEventForceEnabled, g.m_starterPacksEnabled,
                   g.m_specialOfferChestsEnabled, g.m_specialOfferPacksEnabled}) {
        d.add(v);
    }
    // Both values of a shop level go in together, so the order is level by level and not array by
    // array.
    for (int i = 0; i < LogicGlobalsData::SHOP_LEVEL_COUNT; ++i) {
        d.add(g.m_shopLevelAvailableAtLevel[i]);
        d.add(g.m_shopLevelShopCycleSlotCount[i]);
    }
    for (int32_t v : g.m_shopCycleSpellGemChance) {
        d.add(v);
    }
    for (const LogicShopCycleStackData& row : g.m_shopCycleRows) {
        for (int32_t v : {row.m_kind, row.m_stackIndex, row.m_arenaMin, row.m_arenaMax, row.m_rarity, row.m_stackSize,
                          row.m_priceGold, row.m_priceGems, row.m_priceGemsMissingSpell}) {
            d.add(v);
        }
    }
    // Walks the full fixed range, so getUnit must return an object for each index below
    // UNIT_COUNT. m_present is hashed with the other fields, which makes a change in which slots
    // are filled visible.
    for (int32_t i = 0; i < LogicStaticData::UNIT_COUNT; ++i) {
        const LogicUnitData& u = *LogicStaticData::getUnit(i);
        d.add(u.m_name);
        for (int32_t v : {u.m_present, u.m_rarity, u.m_index, u.m_availableAtLevel, u.m_manaCostSlots, u.m_isCard,
                          u.m_cardDataId}) {
            d.add(v);
        }
    }
    for (int32_t i = 0; i < LogicStaticData::RARITY_COUNT; ++i) {
        const LogicRarityData& r = *LogicStaticData::getRarity(i);
        d.add(r.m_name);
        // getUpgradeCount() stands last in the list so that the number of upgrades comes right
        // before the upgrades themselves.
        for (int32_t v : {r.m_index, r.m_balanceMultiplier, r.m_upgradeLevelCount, r.m_chanceWeight, r.m_sortCapacity,
                          r.m_goldConversionValue, r.m_refundGemsPerCard, r.m_donateCapacity, r.m_donateRewardGold,
                          r.m_donateRewardXp, r.m_baseLevelCommon, r.m_baseLevelRare, r.m_baseLevelAdd,
                          r.m_tournamentLevel, r.getUpgradeCount()}) {
            d.add(v);
        }
        for (const LogicRarityUpgradeData& up : r.m_upgrades) {
            d.add(up.m_needed);
            d.add(up.m_cost);
            d.add(up.m_exp);
        }
    }
    for (int32_t t = 0; t < LogicStaticData::SHOP_SECTION_COUNT; ++t) {
        const LogicShopSectionData& s = *LogicStaticData::getShopSection(t);
        d.add(s.m_name);
        // The stored m_itemCount is hashed apart from the items, so a change to the count shows
        // even if the items stay the same.
        d.add(s.m_itemCount);
        d.add(s.m_specialOffer);
        for (const LogicShopItemData& it : s.m_items) {
            d.add(it.m_enabled);
            d.add(it.m_name);
            d.add(it.m_nameLocalized);
            d.add(it.m_iap);
            // The element count goes in ahead of the per-level prices and the elements, which
            // marks how many element records follow.
            for (int32_t v : {it.m_index, it.m_sectionType, it.m_id, it.m_globalId, it.m_value, it.m_boost,
                              it.m_forceToLevel, it.m_price, it.m_priceInc, it.m_rarity, it.m_limit, it.m_arena,
                              it.m_trophyLimit, it.m_valueMultiplier, it.getElementCount()}) {
                d.add(v);
            }
            for (int32_t v : it.m_pricePerLevel) {
                d.add(v);
            }
            for (const LogicShopElementData& e : it.m_elements) {
                // An element is hashed by its name, its two references and its limits; the item it
                // refers to is not followed.
                d.add(e.m_name);
                d.add(e.m_shopItemRefGroupId);
                d.add(e.m_shopItemRefGlobalId);
                d.add(e.m_limitMin);
                d.add(e.m_limitMax);
            }
        }
    }
    for (int32_t a = 0; a < LogicStaticData::ARENA_COUNT; ++a) {
        const LogicArenaData& r = *LogicStaticData::getArena(a);
        d.add(r.m_name);
        for (int32_t v : {r.m_neededPoints, r.m_rewardExp, r.m_chestPriceMul, r.m_chestRewardMul, r.m_donateRequestSize,
                          r.m_donateDailyLimit, r.m_donateCountCommon, r.m_donateCountRare, r.m_donateCountEpic,
                          r.m_battleRewardGold, r.m_shopFreeGold, r.m_shopFreeGems, r.m_shopPaidGoldDiamondCost,
                          r.m_shopPaidGoldAmount, r.m_matchMinTrophyDelta, r.m_matchMaxTrophyDelta,
                          r.m_matchMaxSeconds}) {
            d.add(v);
        }
        for (int32_t v : r.m_cardCountPerChest) {
            d.add(v);
        }
        d.add(r.m_isLeague);
    }
    for (int32_t i = 0; i < LogicStaticData::PLAYER_LEVEL_COUNT; ++i) {
        d.add(LogicStaticData::getPlayerLevelNeededExp(i));
    }
    // For tables of variable length the count comes first, so an empty table still adds a 0 and
    // its end cannot blur into the next table.
    d.add(LogicStaticData::getProgressRewardCount());
    for (int32_t i = 0; i < LogicStaticData::getProgressRewardCount(); ++i) {
        d.add(LogicStaticData::getProgressRewardNeededPoints(i));
    }
    const LogicAchievementTable& ach = *LogicStaticData::getAchievementTable();
    d.add(ach.getGroupCount());
    // Goes from group to definition to tier. The tier count precedes the tiers, so moving a tier
    // from one definition to the next changes the digest even when the tier values stay in the
    // same order.
    for (int32_t i = 0; i < ach.getGroupCount(); ++i) {
        const LogicAchievementGroup& group = *ach.getGroup(i);
        d.add(group.m_number);
        for (const LogicAchievementData& def : group.m_definitions) {
            d.add(def.m_id);
            d.add(def.m_name);
            d.add(def.m_description);
            d.add(def.m_hidden);
            d.add(def.getTierCount());
            for (const LogicAchievementTierData& tier : def.m_tiers) {
                d.add(tier.m_value);
                d.add(tier.m_rewardGold);
                d.add(tier.m_rewardGems);
                d.add(tier.m_rewardExp);
            }
        }
    }
    // The entries are a separate list beside the groups. Their ids are hashed as stored, without
    // looking up the definition they name.
    d.add(ach.getEntryCount());
    for (int32_t i = 0; i < ach.getEntryCount(); ++i) {
        d.add(ach.getEntry(i)->m_id);
        d.add(ach.getEntry(i)->m_achievementId);
        d.add(ach.getEntry(i)->m_referenceId);
    }
    d.add(LogicStaticData::getChallengeSetCount());
    // Each set adds its definitions, then its challenges, then its seeds, with a count before each
    // of the three lists.
    for (int32_t s = 0; s < LogicStaticData::getChallengeSetCount(); ++s) {
        const LogicChallengeTable& set = *LogicStaticData::getChallengeSet(s);
        d.add(set.getNumber());
        d.add(set.getDefinitionCount());
        for (int32_t i = 0; i < set.getDefinitionCount(); ++i) {
            const LogicChallengeDefData& def = *set.getDefinition(i);
            d.add(def.m_id);
            d.add(def.m_name);
            d.add(def.m_description);
            d.add(def.getLevelCount());
            for (const LogicChallengeLevelData& level : def.m_levels) {
                for (int32_t v : {level.m_value, level.m_worldSub, level.m_rewardGold, level.m_rewardGems,
                                  level.m_rewardExp}) {
                    d.add(v);
                }
            }
        }
        d.add(set.getChallengeCount());
        for (int32_t i = 0; i < set.getChallengeCount(); ++i) {
            const LogicChallengeData& c = *set.getChallenge(i);
            for (int32_t v : {c.m_id, c.m_definitionId, c.m_probability, c.m_type, c.m_world, c.m_ai}) {
                d.add(v);
            }
            d.add(c.m_name);
            d.add(c.m_description);
            d.add(c.m_icon);
            // Both pools go through the pointer overload, so a challenge without one of them is
            // still hashed, as a 0 in that place.
            d.add(c.getPool(0));
            d.add(c.getPool(1));
            d.add(c.getEventCount());
            for (int32_t e = 0; e < c.getEventCount(); ++e) {
                d.add(c.getEvent(e)->m_id);
                d.add(c.getEvent(e)->m_probability);
                d.add(c.getEvent(e)->m_variation);
            }
        }
        d.add(set.getPredefinedSeeds().size());
        // The seeds are hashed in list order, so the same seeds in another order give another
        // digest.
        for (int32_t i = 0; i < set.getPredefinedSeeds().size(); ++i) {
            d.add(set.getPredefinedSeeds().get(i));
        }
    }
    for (int32_t t = 0; t < LogicStaticData::CHEST_TYPE_COUNT; ++t) {
        const LogicChestData& c = *LogicStaticData::getChest(t);
        d.add(c.m_name);
        for (int32_t v : {c.m_id, c.m_randomSpells, c.m_legendaryChance, c.m_epicChance, c.m_rareChance,
                          c.m_commonChance, c.m_minGoldPerCard, c.m_maxGoldPerCard, c.m_minGems, c.m_maxGems,
                          c.m_gemChance, c.m_differentSpellCount, c.m_differentSpellCountMaxEpic}) {
            d.add(v);
        }
        // Drop rates are not read from the chest object but looked up by chest type and rarity, so
        // they are added here, next to the chest they belong to.
        for (int32_t r = 0; r < LogicStaticData::RARITY_COUNT; ++r) {
            d.add(LogicStaticData::getChestDropRate(t, r));
        }
    }
    const LogicClanChestTable& clan = *LogicStaticData::getClanChestTable();
    d.add(clan.getId());
    d.add(clan.getChestId());
    d.add(clan.getName());
    // The thresholds have a fixed length, LEVEL_COUNT, so no count is needed before them.
    for (int32_t l = 0; l < LogicClanChestTable::LEVEL_COUNT; ++l) {
        d.add(clan.getThreshold(l));
    }
    for (int32_t i = 0; i < LogicRegionData::REGION_COUNT; ++i) {
        const LogicRegionData& r = *LogicStaticData::getRegion(i);
        d.add(r.m_name);
        d.add(r.m_tid);
        d.add(r.m_displayName);
        d.add(r.m_isCountry);
        d.add(r.m_code);
    }
    for (int32_t i = 0; i < LogicLanguageData::LANGUAGE_COUNT; ++i) {
        const LogicLanguageData& l = *LogicStaticData::getLanguage(i);
        d.add(l.m_id);
        // Pointers keep the list from copying the strings. The dereference in the body matters: a
        // String pointer passed to add would convert to bool and hash as 1 whatever the text says.
        for (const String* text : {&l.m_nameUppercase, &l.m_nameLowercase, &l.m_nameNative, &l.m_newsUrl,
                                   &l.m_termsAndServiceUrl, &l.m_parentsGuideUrl, &l.m_privacyPolicyUrl}) {
            d.add(*text);
        }
    }
    // The index is the place in the cycle, so swapping two different battle chests changes the
    // digest.
    for (int32_t i = 0; i < LogicBattleChestData::CYCLE_LENGTH; ++i) {
        const LogicBattleChestData& b = *LogicStaticData::getBattleChest(i);
        d.add(b.m_chance);
        d.add(b.m_chestId);
        d.add(b.m_availAtTrophies);
        d.add(b.m_loopReset);
    }
    d.add(LogicStaticData::getItemCount());
    for (int32_t i = 0; i < LogicStaticData::getItemCount(); ++i) {
        d.add(LogicStaticData::getItemAvailableAtLevel(i));
    }
    d.add(LogicStaticData::getScrollCount());
    for (int32_t i = 0; i < LogicStaticData::getScrollCount(); ++i) {
        d.add(LogicStaticData::getScroll(i)->m_id);
        d.add(LogicStaticData::getScroll(i)->m_rarity);
        d.add(LogicStaticData::getScroll(i)->m_availAtLevel);
    }
    // The modes are read by index up to MODE_COUNT, and getMode must return an object for each.
    // The deck follows the numbers in its stored order.
    for (int32_t m = 0; m < LogicSurvivalTable::MODE_COUNT; ++m) {
        const LogicSurvivalModeData& mode = *LogicStaticData::getSurvivalTable()->getMode(m);
        d.add(mode.m_name);
        d.add(mode.m_description);
        d.add(mode.m_icon);
        for (int32_t v : {mode.m_id, mode.m_joinCost, mode.m_freePass, mode.m_maxWins, mode.m_maxLoss,
                          mode.m_rewardChest, mode.m_event}) {
            d.add(v);
        }
        for (int32_t v : mode.m_deck) {
            d.add(v);
        }
    }
    // Covers the unit count for each pair of rarity and arena index, with the rarity in the outer
    // loop: (0, 1) comes before (1, 0).
    for (int32_t r = 0; r < LogicStaticData::RARITY_COUNT; ++r) {
        for (int32_t l = 0; l < LogicStaticData::ARENA_COUNT; ++l) {
            d.add(LogicStaticData::getUnitCount(r, l));
        }
    }
    return d.value();
}

// A home that owns a fixed set of cards in a fixed arena.
class TestHome : public LogicHomeAccess {
public:
    // Takes the set by value and moves it into the member, so the home has its own cards and later
    // changes to the caller's set do not reach it. Neither argument is checked against the tables.
    TestHome(std::set<int32_t> owned, int32_t arena) : m_owned(std::move(owned)), m_arena(arena) {}
    // An id outside the set, a negative one included, is simply not owned. Duplicates in the
    // constructor's list collapse in the set, so a card is either owned or not, without a count.
    bool hasSpell(int32_t unit) const override { return m_owned.count(unit) != 0; }
    // Returns the constructor's value as given, so a test can also pass an index outside the arena
    // table to see how the code under test handles it.
    int32_t getArenaIndex() const override { return m_arena; }

private:
    std::set<int32_t> m_owned;
    int32_t m_arena;
};

} // namespace statictest
