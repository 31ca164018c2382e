/*
 * Checks that the rule tables load whole or not at all, and that the sample's references between
 * them resolve. The texts arrive in two ways: directly, through loadFromTexts and the support
 * helpers, or through load, which reads them from the resource pack in the live slot. tableDigest
 * condenses the tables to one number, which is compared before and after a step to show that a
 * repeated load changes nothing and a refused one keeps the earlier tables. The tables are shared
 * by the whole process, so the fixture unloads them after each test.
 */
#include "support/PackFixture.h"
#include "support/StaticDataFixture.h"
#include "tools/lib/ResourcePackWriter.h"

#include "foundation/system/AppError.h"
#include "foundation/system/File.h"
#include "foundation/resources/ResourcePack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace statictest;

namespace {

// Leaves loading to the tests, since several of them need to start with no tables or with broken
// texts.
class StaticDataLoad : public ::testing::Test {
protected:
    void TearDown() override { LogicStaticData::unload(); }
};

// Collects what reaches the error record while it lives.
class ErrorLog {
public:
    // Registers this object's address, so the log must stay where it is while it lives. The
    // destructor clears the observer instead of restoring an earlier one, so two logs must not
    // overlap.
    ErrorLog() { f::AppError::instance().setObserver(&ErrorLog::observe, this); }
    ~ErrorLog() { f::AppError::instance().setObserver(nullptr, nullptr); }
    const std::vector<std::string>& messages() const { return m_messages; }

private:
    // Static, because the observer is a plain function pointer. The object comes back through
    // context, and the text is copied into a string, so it need not outlive the call.
    static void observe(int kind, const char* text, void* context)
    {
        if (kind == f::AppError::KindError) {
            static_cast<ErrorLog*>(context)->m_messages.push_back(text);
        }
    }
    std::vector<std::string> m_messages;
};

} // namespace

// Looks for one filled field or a count above 0 in the tables, so a section that was silently
// skipped during the load shows up here.
TEST_F(StaticDataLoad, SampleLoadsAndEveryTableIsFilled)
{
    ASSERT_TRUE(loadSample()) << LogicStaticData::getLoadError();
    EXPECT_STREQ(LogicStaticData::getLoadError(), "");
    EXPECT_EQ(LogicStaticData::getGlobals()->m_deviceLinkCodeLength, 12);
    for (int32_t a = 0; a < LogicStaticData::ARENA_COUNT; ++a) {
        EXPECT_FALSE(LogicStaticData::getArena(a)->m_name.isEmpty()) << a;
    }
    for (int32_t l = 0; l < LogicStaticData::PLAYER_LEVEL_COUNT; ++l) {
        EXPECT_GT(LogicStaticData::getPlayerLevelNeededExp(l), 0) << l;
    }
    for (int32_t t = 0; t < LogicStaticData::CHEST_TYPE_COUNT; ++t) {
        EXPECT_FALSE(LogicStaticData::getChest(t)->m_name.isEmpty()) << t;
        // The rates of a chest divide 10000 among the rarities, so 2500 would be a quarter. Any
        // other sum would leave a gap or an overlap in the draw.
        int32_t sum = 0;
        for (int32_t r = 0; r < LogicStaticData::RARITY_COUNT; ++r) {
            sum += LogicStaticData::getChestDropRate(t, r);
        }
        EXPECT_EQ(sum, 10000) << "drop rates of chest " << t;
    }
    for (int32_t t = 0; t < LogicStaticData::SHOP_SECTION_COUNT; ++t) {
        EXPECT_GT(LogicStaticData::getShopSection(t)->getItemCount(), 0) << t;
    }
    for (int32_t r = 0; r < LogicStaticData::RARITY_COUNT; ++r) {
        const LogicRarityData& rarity = *LogicStaticData::getRarity(r);
        EXPECT_EQ(rarity.m_index, r);
        EXPECT_EQ(rarity.getUpgradeCount(), rarity.m_upgradeLevelCount);
        // Every rarity has cards, so every chest chance has something to draw.
        EXPECT_GT(LogicStaticData::getUnitCount(r, 21), 0) << r;
    }
    EXPECT_EQ(LogicStaticData::getChallengeSetCount(), 1);
    EXPECT_GT(LogicStaticData::getScrollCount(), 0);
    EXPECT_GT(LogicStaticData::getItemCount(), 0);
    EXPECT_GT(LogicStaticData::getProgressRewardCount(), 0);
    // -1 is what a mode holds when no survival section was read, so any other value shows that the
    // section arrived.
    EXPECT_NE(LogicStaticData::getSurvivalTable()->getMode(2)->m_joinCost, -1);
    EXPECT_FALSE(LogicStaticData::getLanguage(0)->m_nameNative.isEmpty());
}

// A load over loaded tables has to replace them. If it added to the lists instead, the second
// digest would differ from the first.
TEST_F(StaticDataLoad, LoadingTwiceGivesIdenticalTables)
{
    ASSERT_TRUE(loadSample());
    const uint32_t first = tableDigest();
    ASSERT_TRUE(loadSample());
    EXPECT_EQ(tableDigest(), first);
    LogicStaticData::unload();
    EXPECT_FALSE(LogicStaticData::isLoaded());
    // Also proves that the digest reacts to the content; a digest that never changed would pass
    // all the equal checks.
    EXPECT_NE(tableDigest(), first);
    ASSERT_TRUE(loadSample());
    EXPECT_EQ(tableDigest(), first);
}

// Follows each number that one table uses to name a record in another, so a wrong id in the sample
// fails here and not later in a rule that looks it up.
TEST_F(StaticDataLoad, SampleReferencesResolve)
{
    ASSERT_TRUE(loadSample());
    // Two checks are needed: getUnit gives null for an id out of range, but a slot within range
    // may also be empty, and isPresent tells that apart.
    auto isUnit = [](int32_t id) {
        const LogicUnitData* unit = LogicStaticData::getUnit(id);
        return unit != nullptr && unit->isPresent();
    };
    // The rules use a chest reference as a chest type, the position in
    // "Chests"; the sample keeps each record's "Id" equal to its position.
    auto isChestType = [](int32_t type) { return type >= 0 && type < LogicStaticData::CHEST_TYPE_COUNT; };
    for (int32_t t = 0; t < LogicStaticData::CHEST_TYPE_COUNT; ++t) {
        // Keeps the two ways of naming a chest, by position and by id, interchangeable in the
        // sample.
        EXPECT_EQ(LogicStaticData::getChest(t)->m_id, t);
    }

    // One unit numbering: the units the battle rules, the starter deck, the
    // tutorials and the opponent's lists name by number are cards; the reward
    // token types and the hung part are units the rules spawn by number but
    // never cards.
    for (int32_t id : {0, 1, 2, 5, 6, 7, 11, 12, 15, 19, 23, 26, 30, 31, 36, 40, 42, 44, 45, 50, 51, 52, 53, 54, 55,
                       56, 57, 58, 59, 60, 62, 63, 64, 66}) {
        EXPECT_TRUE(isUnit(id)) << "unit " << id;
        EXPECT_TRUE(LogicStaticData::getUnit(id)->isCard()) << "unit " << id;
    }
    // 72 is the part hung under unit 30, never a card of its own.
    const std::set<int32_t> ruleOnly = {65, 67, 68, 69, 70, 71, 72};
    // The starter deck's unit 64 is a common card of the first arena.
    EXPECT_EQ(LogicStaticData::getUnit(64)->m_rarity, 0);
    EXPECT_EQ(LogicStaticData::getUnit(64)->m_availableAtLevel, 0);
    int32_t present = 0;
    for (int32_t i = 0; i < LogicStaticData::UNIT_COUNT; ++i) {
        // The index is below UNIT_COUNT and the sample is loaded, so the pointer may be followed
        // without a check.
        const LogicUnitData& unit = *LogicStaticData::getUnit(i);
        if (unit.isPresent()) {
            ++present;
            EXPECT_EQ(unit.m_index, i);
            EXPECT_GE(unit.m_rarity, 0);
            EXPECT_LT(unit.m_rarity, LogicStaticData::RARITY_COUNT);
            // Only the upper bound is tested here, because it holds for both groups: units that
            // are not cards have a negative level. The lower bound follows after the branch.
            EXPECT_LT(unit.m_availableAtLevel, LogicStaticData::ARENA_COUNT);
            if (ruleOnly.count(i) != 0) {
                // Never unlocked, so no card pool or unit count takes it.
                EXPECT_FALSE(unit.isCard()) << i;
                EXPECT_EQ(unit.m_cardDataId, -1) << i;
                EXPECT_LT(unit.m_availableAtLevel, 0) << i;
                // These units would fail the card checks below, which want a level of at least 0
                // and a card id equal to the unit's own number.
                continue;
            }
            EXPECT_GE(unit.m_availableAtLevel, 0);
            // Every other sample unit is a card standing for itself.
            EXPECT_TRUE(unit.isCard()) << i;
            EXPECT_EQ(unit.m_cardDataId, i);
        }
    }
    // Pins the size of the sample's unit list, so a unit added to or dropped from the sample needs
    // a new number here.
    EXPECT_EQ(present, 73);

    // Chest types.
    const LogicGlobalsData& globals = *LogicStaticData::getGlobals();
    EXPECT_TRUE(isUnit(globals.m_shopDefaultSpellId));
    EXPECT_TRUE(isUnit(globals.m_shopEpicDayGiftDefaultSpellId));
    EXPECT_TRUE(isChestType(globals.m_shopCycleLevel1FreeChestId));
    EXPECT_TRUE(isChestType(globals.m_shopCycleLevel2FreeChestId));
    EXPECT_TRUE(isChestType(LogicStaticData::getClanChestTable()->getChestId()));
    for (int32_t i = 0; i < LogicBattleChestData::CYCLE_LENGTH; ++i) {
        // Battle chests are the types with their own unlock times.
        const int32_t type = LogicStaticData::getBattleChest(i)->m_chestId;
        EXPECT_GE(type, 3) << "battle chest " << i;
        EXPECT_LE(type, 7) << "battle chest " << i;
    }
    for (int32_t m = 0; m < LogicSurvivalTable::MODE_COUNT; ++m) {
        const LogicSurvivalModeData& mode = *LogicStaticData::getSurvivalTable()->getMode(m);
        EXPECT_TRUE(isChestType(mode.m_rewardChest)) << "survival mode " << m;
        for (int32_t card : mode.m_deck) {
            EXPECT_TRUE(isUnit(card)) << "survival mode " << m;
        }
    }
    // In this section an offer's m_id is a chest type; m_globalId is the separate number by which
    // other offers refer to an item.
    const LogicShopSectionData& chestSection = *LogicStaticData::getShopSection(LogicShopSectionData::CHEST_SECTION);
    for (const LogicShopItemData& item : chestSection.m_items) {
        EXPECT_TRUE(isChestType(item.m_id)) << "chest offer " << item.m_id;
    }

    // Arenas ascend; shop cycle rows cover every arena for rarities 0..2.
    for (int32_t a = 1; a < LogicStaticData::ARENA_COUNT; ++a) {
        // Strictly ascending, so no two arenas share a threshold, and one score never enters two
        // arenas at once. The loop starts at 1 because each arena is compared with the one before
        // it.
        EXPECT_GT(LogicStaticData::getArena(a)->m_neededPoints, LogicStaticData::getArena(a - 1)->m_neededPoints);
    }
    for (int32_t a = 0; a < LogicStaticData::ARENA_COUNT; ++a) {
        for (int32_t r = 0; r < 3; ++r) {
            // A negative answer means that no row was found. The last argument is 0, so the first
            // row for each arena and rarity is what counts.
            EXPECT_GE(globals.findShopCycleRow(a, r, 0), 0) << a << "/" << r;
        }
    }

    // Shop references: every element names an item of the group it names;
    // global ids are unique across the sections.
    std::set<int32_t> globalIds;
    for (int32_t t = 0; t < LogicStaticData::SHOP_SECTION_COUNT; ++t) {
        for (const LogicShopItemData& item : LogicStaticData::getShopSection(t)->m_items) {
            // insert reports false for a number that is already in the set, so the second item
            // with the same global id is the one named in the message.
            EXPECT_TRUE(globalIds.insert(item.m_globalId).second) << "global id " << item.m_globalId;
            EXPECT_EQ(item.m_sectionType, t);
            for (const LogicShopElementData& element : item.m_elements) {
                const LogicShopSectionData* group = LogicStaticData::getShopSection(element.m_shopItemRefGroupId);
                // ASSERT, because the next line follows the pointer. An element names its group by
                // section index and then its item by global id within that group.
                ASSERT_NE(group, nullptr) << item.m_name.c_str();
                EXPECT_NE(group->findItemByGlobalId(element.m_shopItemRefGlobalId), nullptr) << item.m_name.c_str();
            }
        }
    }

    // Achievements bind known definitions; per-unit ones name units.
    const LogicAchievementTable& achievements = *LogicStaticData::getAchievementTable();
    for (int32_t i = 0; i < achievements.getEntryCount(); ++i) {
        const LogicAchievementEntryData& entry = *achievements.getEntry(i);
        ASSERT_NE(achievements.findDefinition(entry.m_achievementId), nullptr) << entry.m_id;
        bool perUnit = false;
        for (const LogicAchievementData& def : achievements.getGroup(0)->m_definitions) {
            // An achievement counts as per unit when its definition stands in group 0. Only then
            // is m_referenceId read as a unit number; for others it is not checked.
            perUnit = perUnit || def.m_id == entry.m_achievementId;
        }
        if (perUnit) {
            EXPECT_TRUE(isUnit(entry.m_referenceId)) << entry.m_id;
        }
    }

    // Challenges: definitions, pools, events and predefined seeds resolve.
    const LogicChallengeTable& challenges = *LogicStaticData::getChallengeSet(0);
    for (int32_t i = 0; i < challenges.getChallengeCount(); ++i) {
        const LogicChallengeData& challenge = *challenges.getChallenge(i);
        EXPECT_NE(challenges.findDefinition(challenge.m_definitionId), nullptr) << challenge.m_id;
        for (int32_t side = 0; side < 2; ++side) {
            const LogicCardPool* pool = challenge.getPool(side);
            // A side may have no pool, so the null check stands in the loop condition ahead of the
            // entry count.
            for (int32_t e = 0; pool != nullptr && e < pool->getEntryCount(); ++e) {
                EXPECT_TRUE(isUnit(pool->getUnitAt(e))) << challenge.m_id;
            }
        }
        for (int32_t e = 0; e < challenge.getEventCount(); ++e) {
            EXPECT_LT(challenge.getEvent(e)->m_id, LogicStaticData::getItemCount()) << challenge.m_id;
        }
    }
    for (int32_t i = 0; i < challenges.getPredefinedSeeds().size(); ++i) {
        // The challenge id is in the top 8 bits of a seed: 0x05000123 >> 24 gives 5. The lower 24
        // bits play no part in finding the challenge.
        EXPECT_NE(challenges.findChallenge(challenges.getPredefinedSeeds().get(i) >> 24), nullptr);
    }
}

// A null text stands for a missing file, and an empty one for a file that is there but cannot be
// parsed. The array "[1, 2]" is valid JSON, so it gets a reason of its own.
TEST_F(StaticDataLoad, MissingOrBrokenFilesRefuseTheLoad)
{
    // Every file is needed whole: a missing or unparsable one fails the load
    // with the file and the reason, and the loaded tables stay as they were.
    const char* const liveops = sample().liveops.c_str();
    const char* const story = sample().story.c_str();
    const char* const settings = sample().settings.c_str();
    const struct {
        const char* texts[3];
        const char* error;
    } cases[] = {
        {{nullptr, story, settings}, "/logic/liveops.json: file not found"},
        {{liveops, nullptr, settings}, "/logic/story.json: file not found"},
        {{liveops, story, nullptr}, "/logic/settings.json: file not found"},
        {{"[1, 2]", story, settings}, "/logic/liveops.json: the root is not a JSON object"},
        {{liveops, story, "not json"}, "/logic/settings.json: not valid JSON"},
        {{liveops, "", settings}, "/logic/story.json: not valid JSON"},
    };
    // The tables are loaded first, so the digest can show that each refusal left them alone. A
    // load that filled them while still parsing would fail on the rows where only the last file is
    // bad.
    ASSERT_TRUE(loadSample());
    const uint32_t loaded = tableDigest();
    for (const auto& c : cases) {
        EXPECT_FALSE(LogicStaticData::loadFromTexts(c.texts[0], c.texts[1], c.texts[2])) << c.error;
        EXPECT_STREQ(LogicStaticData::getLoadError(), c.error);
        EXPECT_EQ(tableDigest(), loaded) << c.error;
    }
    // With nothing loaded before, a refused load leaves nothing loaded.
    LogicStaticData::unload();
    // The first two texts are good and the third breaks off, so parts already read must not count
    // as loaded.
    EXPECT_FALSE(LogicStaticData::loadFromTexts(liveops, story, "{"));
    EXPECT_FALSE(LogicStaticData::isLoaded());

    // The story file is read only when both of its arrays are there.
    Json::Value partial = parse(sample().story);
    partial.removeMember("Scrolls");
    // Lacking one array is no error: the load succeeds. Both a scroll count and a chest rate are
    // then asked for, since the two arrays are taken together or not at all.
    ASSERT_TRUE(loadJson(minimalLiveops(), partial, minimalSettings()));
    EXPECT_EQ(LogicStaticData::getScrollCount(), 0);
    EXPECT_EQ(LogicStaticData::getChestDropRate(5, 0), 0);
}

// The section is optional, and the modes then keep their starting values: -1 for costs, limits and
// deck cards, but 0 for the id and the reward chest. Code that reads a mode has to tell -1 from a
// real 0, for instance in the join cost.
TEST_F(StaticDataLoad, LiveopsWithoutSurvivalKeepsTheModes)
{
    Json::Value liveops = parse(sample().liveops);
    liveops.removeMember("Survival");
    ASSERT_TRUE(loadJson(liveops, minimalStory(), minimalSettings()));
    for (int32_t m = 0; m < LogicSurvivalTable::MODE_COUNT; ++m) {
        const LogicSurvivalModeData& mode = *LogicStaticData::getSurvivalTable()->getMode(m);
        EXPECT_EQ(mode.m_id, 0);
        EXPECT_TRUE(mode.m_name.isEmpty());
        EXPECT_EQ(mode.m_joinCost, -1);
        EXPECT_EQ(mode.m_freePass, -1);
        EXPECT_EQ(mode.m_maxWins, -1);
        EXPECT_EQ(mode.m_maxLoss, -1);
        EXPECT_EQ(mode.m_rewardChest, 0);
        EXPECT_EQ(mode.m_deck[0], -1);
        EXPECT_EQ(mode.m_deck[3], -1);
    }
    // There are three modes, 0 to 2, and they exist even without the section; only an index past
    // them gives null.
    EXPECT_EQ(LogicStaticData::getSurvivalTable()->getMode(3), nullptr);
}

TEST_F(StaticDataLoad, AccessorsAreBoundedAndSafeWhenUnloaded)
{
    LogicStaticData::unload();
    // A second unload with nothing loaded must do no harm, as the fixture's TearDown also unloads
    // after tests that did so themselves.
    LogicStaticData::unload();
    EXPECT_EQ(LogicStaticData::getGlobals(), nullptr);
    EXPECT_EQ(LogicStaticData::getUnit(0), nullptr);
    EXPECT_EQ(LogicStaticData::getChallengeSet(0), nullptr);
    EXPECT_EQ(LogicStaticData::getChestCardCount(3, 0, 0), 0);
    EXPECT_EQ(LogicStaticData::getUnitCount(0, 0), 0);
    // The one getter in this group that answers neither null nor 0 when nothing is loaded: the
    // price is 1000.
    EXPECT_EQ(LogicStaticData::getShopItemPriceForArena(1, 0), 1000);

    ASSERT_TRUE(loadSample());
    // Getters of records answer null for an index out of range, and getters of plain numbers
    // answer 0. Callers therefore have to check the pointer, while a 0 may also be a real value
    // from the tables.
    EXPECT_EQ(LogicStaticData::getUnit(-1), nullptr);
    EXPECT_EQ(LogicStaticData::getUnit(128), nullptr);
    EXPECT_EQ(LogicStaticData::getRarity(4), nullptr);
    EXPECT_EQ(LogicStaticData::getShopSection(7), nullptr);
    EXPECT_EQ(LogicStaticData::getArena(22), nullptr);
    EXPECT_EQ(LogicStaticData::getChest(19), nullptr);
    EXPECT_EQ(LogicStaticData::getRegion(261), nullptr);
    EXPECT_EQ(LogicStaticData::getLanguage(14), nullptr);
    EXPECT_EQ(LogicStaticData::getBattleChest(4), nullptr);
    EXPECT_EQ(LogicStaticData::getScroll(-1), nullptr);
    EXPECT_EQ(LogicStaticData::getPlayerLevelNeededExp(25), 0);
    EXPECT_EQ(LogicStaticData::getChestDropRate(19, 0), 0);
    EXPECT_EQ(LogicStaticData::getChestDropRate(0, 4), 0);
    EXPECT_EQ(LogicStaticData::getItemAvailableAtLevel(1000), 0);
    EXPECT_EQ(LogicStaticData::getClanChestTable()->getThreshold(20), 0);
    EXPECT_EQ(LogicStaticData::getGlobals()->getShopCycleRow(256), nullptr);
    EXPECT_EQ(LogicStaticData::getGlobals()->getShopCycleSpellGemChance(25), 0);
}

// Takes the path the game itself uses, from the pack through load, and compares the result with
// the sample loaded from texts.
TEST_F(StaticDataLoad, ReadsTheContentPackInSlotFour)
{
    const std::string packs = KV_BUILD_DATA_DIR;
    if (!std::filesystem::exists(packs + "/live.bin")) {
        // The pack is a product of the build and may be absent, so the test is skipped and not
        // failed. The skip also leaves the test before any directory is changed.
        GTEST_SKIP() << "the content pack is not built";
    }
    const std::filesystem::path documents = std::filesystem::temp_directory_path() / "kv_static_data_docs";
    std::filesystem::create_directories(documents);
    // The directories must be set before the pack is opened, because open gets only a bare file
    // name.
    f::File::setUserDirectories(documents.c_str(), documents.c_str());
    f::File::setBundleDirectory(packs.c_str());
    ASSERT_EQ(f::ResourcePack::open("live.bin", f::ResourcePack::SlotLive), 0);

    ASSERT_TRUE(LogicStaticData::load()) << LogicStaticData::getLoadError();
    const uint32_t fromPack = tableDigest();
    ASSERT_TRUE(loadSample());
    // Equal digests mean that the built pack carries the same rules as the sample; a pack left
    // from an older build would show up here.
    EXPECT_EQ(tableDigest(), fromPack);

    // Starts at -1 so that a length the call did not write cannot pass for a result.
    int32_t length = -1;
    uint8_t* text = LogicStaticData::loadTextFile("/logic/story.json", length);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(length, static_cast<int32_t>(sample().story.size()));
    // One zero byte follows the text and is not counted in length, so the buffer can also be read
    // as a C string.
    EXPECT_EQ(text[length], 0);
    // The buffer belongs to the caller and is an array, so it has to go with delete[].
    delete[] text;

    {
        // The log lives only in this block, so it hears this one read, and its observer is gone
        // before the pack is closed.
        ErrorLog log;
        length = -1;
        EXPECT_EQ(LogicStaticData::loadTextFile("/logic/none.json", length), nullptr);
        // On failure the length is set to 0 rather than left alone, so a caller that looks at the
        // length alone sees an empty file.
        EXPECT_EQ(length, 0);
        ASSERT_EQ(log.messages().size(), 1u);
        EXPECT_EQ(log.messages()[0], "File not found: /logic/none.json");
    }

    // Puts the shared state back in the reverse order: the pack first, then the directories, and
    // last the temporary folder itself.
    f::ResourcePack::close(f::ResourcePack::SlotLive);
    f::File::setBundleDirectory(nullptr);
    f::File::setUserDirectories(nullptr, nullptr);
    std::filesystem::remove_all(documents);
}

TEST_F(StaticDataLoad, WithoutAPackTheFirstFileIsReportedMissing)
{
    // Closed first in case an earlier test left a pack in the slot, as the test relies on finding
    // none.
    f::ResourcePack::close(f::ResourcePack::SlotLive);
    ErrorLog log;
    EXPECT_FALSE(LogicStaticData::load());
    // Exactly one message: the load stops at the first file and does not go on to report the other
    // two. The same text goes to the error record and to getLoadError.
    EXPECT_EQ(log.messages(), std::vector<std::string>{"File not found: /logic/liveops.json"});
    EXPECT_STREQ(LogicStaticData::getLoadError(), "File not found: /logic/liveops.json");
    EXPECT_FALSE(LogicStaticData::isLoaded());
}

// The three files are stored in three different ways, so the two before the settings also show
// that plain and compressed entries read well.
TEST_F(StaticDataLoad, ASettingsFileCutShortRefusesTheLoad)
{
    // The settings file stored in chunks whose last chunk no longer inflates:
    // the read stops early, and half a file must not load as a rule set.
    packtest::PackDir dir;
    f::ResourcePackWriter writer;
    writer.add("/logic/liveops.json", sample().liveops.data(), static_cast<uint32_t>(sample().liveops.size()),
               f::ResourcePackWriter::KindStored);
    writer.add("/logic/story.json", sample().story.data(), static_cast<uint32_t>(sample().story.size()),
               f::ResourcePackWriter::KindZlib);
    writer.add("/logic/settings.json", sample().settings.data(), static_cast<uint32_t>(sample().settings.size()),
               f::ResourcePackWriter::KindChunked);
    packtest::Bytes pack = writer.build();
    // Entry 2 is the settings file because it was added third; changing the order of the add calls
    // would damage another file. Its fields give the place of the stored data and, 4 bytes
    // further, its size.
    const uint32_t offset = packtest::getU32(pack, packtest::entryField(2, 0));
    const uint32_t stored = packtest::getU32(pack, packtest::entryField(2, 4));
    // Rounds up to whole chunks of 32768 bytes: 70000 bytes would give (70000 + 32767) / 32768 =
    // 3.
    const uint32_t chunks = (static_cast<uint32_t>(sample().settings.size()) + 32767) / 32768;
    // The stored data begins with a table of one 4-byte start per chunk, so the last start is at 4
    // * (chunks - 1).
    const uint32_t lastStart = packtest::getU32(pack, offset + 4 * (chunks - 1));
    // Starts are counted from the end of that table, hence the added 4 * chunks.
    const size_t lastChunk = offset + 4 * chunks + lastStart;
    // Only the last chunk is overwritten, up to the end of the entry. The table and the earlier
    // chunks stay whole, so the read gets as far as it can before it fails.
    std::fill(pack.begin() + static_cast<std::ptrdiff_t>(lastChunk), pack.begin() + offset + stored, 0);
    dir.write("live.bin", pack);
    ASSERT_EQ(f::ResourcePack::open("live.bin", f::ResourcePack::SlotLive), 0);

    // Loaded from texts and not from the pack, so there are good tables that the refused load
    // could spoil.
    ASSERT_TRUE(loadSample());
    const uint32_t loaded = tableDigest();
    ErrorLog log;
    EXPECT_FALSE(LogicStaticData::load());
    // All chunks but the last are full, so the bytes read are a multiple of 32768. A file of 70000
    // bytes would report 65536 of 70000.
    const std::string expected = "/logic/settings.json: cut short, read " + std::to_string((chunks - 1) * 32768) +
                                 " of " + std::to_string(sample().settings.size()) + " bytes (damaged)";
    EXPECT_EQ(log.messages(), std::vector<std::string>{expected});
    EXPECT_EQ(tableDigest(), loaded);
}
