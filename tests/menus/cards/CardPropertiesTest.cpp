// The statistics rows of the card information: how a row prints its value
// and increment, the worded rows, and which rows the builder takes for the
// sample units at a level, in the card's and the upgrade's modes.
#include <gtest/gtest.h>

#include "battle/common/BattleStats.h"
#include "battle/components/types/CompUnitEmitter.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/resources/ResourcePack.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIText.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "menus/MenuTestSupport.h"
#include "support/SampleBattleRules.h"
#include "menus/cards/CardProperties.h"
#include "menus/cards/StateMenuCardInfo.h"
#include "screens/main/MainNodes.h"

namespace {

using kv::StateMenuCardInfo;
namespace cardprops = kv::cardprops;

// Checks the card's statistics rows at two depths. Literal cases go straight to the text and
// increment helpers, then a StateMenuCardInfo fills the rows of a loaded layout and the tests read
// the visible NAME and VALUE texts back from the nodes. Packs and rules load once per suite, while
// the layout tree is new for each test. SpawnLevelRows adds the prototype catalogue and edits an
// emitter's flag word in place, so that word has to be put back before the catalogue is released.
TEST(CardPropertyRows, ValuesAndIncrements)
{
    // Damage per second is the damage times 60 over the interval: 120 stays 120 at 60 ticks,
    // becomes 240 at 30 and 72 at 100. The helper takes a pointer, so rows without a rate pass
    // null.
    const int32_t every60 = 60;
    const int32_t every30 = 30;
    const int32_t every100 = 100;
    // Times are in ticks, 60 to the second, and cut to tenths, not rounded: 59 gives 0.9 s and 100
    // gives 1.6 s. An x of 0.5 lies halfway from b to c, so 100 and 110 print 105 with 5 still to
    // gain.
    const struct {
        const char* name;
        int32_t b;
        int32_t c;
        float x;
        const int32_t* interval;
        std::string value;
        std::string increment;
    } cases[] = {
        {"Lifetime", 59, 59, 0.0f, nullptr, "0.9 s", ""},
        {"Lifetime", 60, 72, 0.0f, nullptr, "1.0 s", "+0.2 s"},
        {"Hit Speed", 90, 90, 0.0f, nullptr, "1.5 s", ""},
        {"Spawn Speed", 100, 100, 0.0f, nullptr, "1.6 s", ""},
        {"Hitpoints", 100, 110, 0.5f, nullptr, "105", "+5"},
        {"Mass", 12345, 12345, 0.0f, nullptr, "12 345", ""},
        {"Tower Damage (crit)", 250, 250, 0.0f, nullptr, f::Ui::parseRichText("250  ([Cc]+125[C1])"), ""},
        {"Clone Damage (dps)", 120, 120, 0.0f, &every60, f::Ui::parseRichText("120  ([Cb]120[C1])"), ""},
        {"Clone Damage (dps)", 120, 120, 0.0f, &every30, f::Ui::parseRichText("120  ([Cb]240[C1])"), ""},
        {"Area Damage (dps)", 120, 120, 0.0f, &every100, f::Ui::parseRichText("120  ([Cb]72[C1])"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.b));
        EXPECT_EQ(cardprops::valueText(c.name, c.b, c.c, c.x, c.interval), c.value);
        const int32_t delta = cardprops::increment(c.b, c.c, c.x);
        EXPECT_EQ(delta == 0 ? std::string() : cardprops::incrementText(c.name, delta), c.increment);
    }
}

TEST(CardPropertyRows, WordsOfMovementAndSpeed)
{
    const struct {
        int32_t unit;
        const char* movement;
        const char* speed;
    } cases[] = {{18, "Rolling", "Fast"}, {9, "Projectile", "Medium"}, {36, "Flying", "Slow"},
                 {12, "Floating", "None"}, {0, "Walking", "Medium"}, {70, "Projectile", "None"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(kv::getUnitMovementName(c.unit), c.movement);
        EXPECT_EQ(kv::getUnitSpeedName(c.unit), c.speed);
    }
    EXPECT_EQ(kv::g_cardPropertyNames.size(), 26u);
    EXPECT_EQ(kv::g_spawnedUnitLevelNames.size(), 10u);
}

// The builder on the statistics rows' own layout, over the sample rules.
class CardPropertyBuilder : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        uitest::openMenuPacks();
        sampletest::loadSampleRules();
    }
    static void TearDownTestSuite()
    {
        // The rules are static state of BattleConfig; without the reset they would carry over into
        // suites run later in the same process.
        kv::BattleConfig::resetDefaults();
        uitest::closeMenuPacks();
    }
    void SetUp() override
    {
        // The global services pointer aims at a member of this fixture, so TearDown has to clear
        // it before the object goes.
        kv::setScreenServices(&services);
        std::string error;
        ASSERT_TRUE(f::UILayoutLoader::loadFile("/ui/menu/card/cardProps.txt", &root, true, &error)) << error;
    }
    void TearDown() override
    {
        root.removeAllChildren(true, true);
        kv::setScreenServices(nullptr);
    }
    // The shown rows' names, in row order.
    std::vector<std::string> shownNames()
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < cardprops::RowCount; ++i) {
            f::UINode* row = cardprops::rowNode(&root, i);
            if (row != nullptr && kv::mainnodes::shown(row)) {
                names.push_back(kv::mainnodes::textOf(row->findChild("NAME", false)));
            }
        }
        return names;
    }
    // Fills the rows, then returns NAME=VALUE strings copied from the visible ones in row order.
    // The next call refills the same nodes, but a list already returned stays as it was, so two
    // calls can be compared.
    std::vector<std::string> valuesAt(int32_t unit, int32_t level, int32_t mode)
    {
        info.buildProperties(&root, unit, level, 1, mode, 0.0f);
        std::vector<std::string> values;
        for (int32_t i = 0; i < cardprops::RowCount; ++i) {
            f::UINode* row = cardprops::rowNode(&root, i);
            if (row != nullptr && kv::mainnodes::shown(row)) {
                values.push_back(kv::mainnodes::textOf(row->findChild("NAME", false)) + "=" +
                                 kv::mainnodes::textOf(row->findChild("VALUE", false)));
            }
        }
        return values;
    }

    kv::RecordingScreenServices services;
    f::UINode root;
    StateMenuCardInfo info;
};

TEST_F(CardPropertyBuilder, StandInTypesShowTheirOriginals)
{
    EXPECT_EQ(valuesAt(23, 3, 0), valuesAt(17, 3, 0));
    EXPECT_EQ(valuesAt(40, 3, 0), valuesAt(36, 3, 0));
    // Two empty lists would compare equal as well, so one of them is checked to hold rows.
    EXPECT_FALSE(valuesAt(17, 3, 0).empty());
}

// Hitpoints are (Health >> 12) / 10; a unit of type 2 has none and no hit
// force; never more than twelve rows.
TEST_F(CardPropertyBuilder, HitpointsFollowTheRulesAndTypeTwoHasNone)
{
    const std::string hitpoints = kv::Localization::getTextByIndex(455).c_str();
    int32_t typeTwo = 0;
    for (int32_t unit = 0; unit <= 72; ++unit) {
        SCOPED_TRACE(unit);
        const kv::UnitConfig& config = kv::BattleConfig::getUnit(unit);
        const int32_t rows = info.buildProperties(&root, unit, 2, 1, 0, 0.0f);
        EXPECT_LE(rows, cardprops::RowCount);
        const std::vector<std::string> names = shownNames();
        const bool hasHitpoints = std::find(names.begin(), names.end(), hitpoints) != names.end();
        if (config.m_type == 2) {
            ++typeTwo;
            EXPECT_FALSE(hasHitpoints);
            EXPECT_EQ(std::find(names.begin(), names.end(), kv::Localization::getTextByIndex(468).c_str()), names.end());
        } else if (hasHitpoints) {
            // Hitpoints, where a unit has them, are expected in the first row. A health of 4096000
            // shifts to 1000 and prints 100.
            f::UINode* row = cardprops::rowNode(&root, 0);
            // Units 23 and 40 show the figures of 17 and 36, so the expected health is read from
            // those, at the level 2 given to the builder.
            const int32_t health = kv::BattleConfig::getUnitLevelStats(unit == 23 ? 17 : unit == 40 ? 36 : unit, 2).m_health;
            EXPECT_EQ(kv::mainnodes::textOf(row->findChild("VALUE", false)), kv::groupedNumberText((health >> 12) / 10));
        }
    }
    EXPECT_GE(typeTwo, 1) << "the sample rules hold units of type 2";
}

// At level 24 the step cannot raise the level: the upgrade's mode lists no
// numeric rows (and no worded ones, those are the card's only).
TEST_F(CardPropertyBuilder, AMaxedCardListsNothingInTheUpgradeMode)
{
    for (int32_t unit : {0, 5, 17, 36}) {
        SCOPED_TRACE(unit);
        // Level 3 first fills rows for the same unit, so the empty result at 24 comes from the
        // level and also shows that rows left visible are hidden again.
        EXPECT_GT(info.buildProperties(&root, unit, 3, 1, 1, 0.0f), 0) << "a level that rises changes something";
        EXPECT_EQ(info.buildProperties(&root, unit, 24, 1, 1, 0.0f), 0);
        EXPECT_TRUE(shownNames().empty());
    }
}

// A unit id outside the rules (a server's) shows no rows and no spawned unit.
TEST_F(CardPropertyBuilder, UnknownUnitsShowNothing)
{
    // A known unit fills the rows first; otherwise rows the builder never touched could pass for
    // rows it hid.
    info.buildProperties(&root, 5, 2, 1, 0, 0.0f);
    ASSERT_FALSE(shownNames().empty());
    for (int32_t unit : {-1, 100, 1000}) {
        SCOPED_TRACE(unit);
        EXPECT_EQ(info.buildProperties(&root, unit, 2, 1, 0, 0.0f), 0);
        EXPECT_TRUE(shownNames().empty());
    }
}

// A spawner remembers what it spawns at its level (the info button's tooltip).
TEST_F(CardPropertyBuilder, SpawnersRememberTheirSpawnedUnit)
{
    const struct {
        int32_t unit;
        int32_t spawned;
    } cases[] = {{5, 44}, {9, 17}, {12, 17}, {10, 19}, {30, 19}, {37, 38}, {0, -1}};
    // One info object serves all the cases and unit 0 comes last, so the record left by unit 37
    // must be reset to -1 for both type and owner level.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        info.buildProperties(&root, c.unit, 4, 1, 0, 0.0f);
        EXPECT_EQ(info.spawnedUnit().present, c.spawned >= 0);
        EXPECT_EQ(info.spawnedUnit().type, c.spawned);
        EXPECT_EQ(info.spawnedUnit().ownerLevel, c.spawned >= 0 ? 4 : -1);
    }
}

// The spawned unit's level row: an emitter whose spawn record fixes the
// level shows that level at every card level; without the record the level
// follows the card. The sample data fix unit 42's.
class SpawnLevelRows : public CardPropertyBuilder {
protected:
    void SetUp() override
    {
        CardPropertyBuilder::SetUp();
        ASSERT_EQ(f::ResourcePack::open("live.bin", 4), 0);
        const int loaded = kv::prototypeCatalogue().loadFromPack(nullptr);
        // Closed before the result is checked, because a failed ASSERT returns at once and would
        // leave the pack open.
        f::ResourcePack::close(4);
        ASSERT_EQ(loaded, 0);
    }
    void TearDown() override
    {
        // m_flags points into the data of a catalogue prototype, so the word is written back
        // before release() and not after.
        if (m_flags != nullptr) {
            *m_flags = m_savedFlags;
        }
        kv::prototypeCatalogue().release();
        CardPropertyBuilder::TearDown();
    }
    // The saved flag word of a unit's emitter (put back after the test).
    uint32_t* emitterFlags(int32_t unit)
    {
        kv::GameObject* prototype = kv::prototypeCatalogue().unitPrototype(unit);
        kv::Component* emitter = prototype != nullptr ? prototype->getComponent(kv::CompUnitEmitter::TYPE) : nullptr;
        if (emitter == nullptr) {
            return nullptr;
        }
        // The saved data is read as an array of 32-bit words, and EMIT_FLAGS is a word index, not
        // a byte offset. There is room for one saved word, so a second call in the same test, for
        // another unit or after an edit, would lose the original.
        m_flags = static_cast<uint32_t*>(emitter->getSavedData()) + kv::CompUnitEmitter::EMIT_FLAGS;
        m_savedFlags = *m_flags;
        return m_flags;
    }
    // The level row's value (empty: no level row).
    std::string levelRow(int32_t unit, int32_t level, int32_t mode)
    {
        // The build comes first because infoRow() tells where that build put the level row; a
        // negative index means there is none.
        info.buildProperties(&root, unit, level, 1, mode, 0.0f);
        f::UINode* row = info.infoRow() >= 0 ? cardprops::rowNode(&root, info.infoRow()) : nullptr;
        return row != nullptr ? kv::mainnodes::textOf(row->findChild("VALUE", false)) : "";
    }

    uint32_t* m_flags = nullptr;
    uint32_t m_savedFlags = 0;
};

TEST_F(SpawnLevelRows, AFixedSpawnLevelHoldsAtEveryCardLevel)
{
    const kv::GameObject* splitter = kv::prototypeCatalogue().unitPrototype(42);
    ASSERT_NE(splitter, nullptr);
    const auto* words = static_cast<const uint32_t*>(splitter->getComponent(kv::CompUnitEmitter::TYPE)->getSavedData());
    ASSERT_TRUE(kv::CompUnitEmitter::spawnLevelFixed(words[kv::CompUnitEmitter::EMIT_FLAGS])) << "the sample data's record";
    EXPECT_EQ(kv::CompUnitEmitter::spawnFixedLevel(words[kv::CompUnitEmitter::EMIT_FLAGS]), 5);
    EXPECT_NE(words[kv::CompUnitEmitter::EMIT_FLAGS] & kv::CompUnitEmitter::FLAG_ENABLED, 0u) << "still enabled";
    for (int32_t level : {0, 3, 8}) {
        SCOPED_TRACE(level);
        // Levels are stored from zero and shown from one: the record holds 5 and the row reads 6.
        EXPECT_EQ(levelRow(42, level, 0), "6");
    }

    // Unit 12's emitter, with and without a record; a negative fixed level
    // shows no row.
    uint32_t* flags = emitterFlags(12);
    ASSERT_NE(flags, nullptr);
    const uint32_t plain = *flags;
    // The cases OR a record into this word, which gives the wanted level only if no record is set
    // in it yet.
    ASSERT_FALSE(kv::CompUnitEmitter::spawnLevelFixed(plain));
    // A record for level 9 shows 10 at card levels 2 and 7 alike. Level 0 shows 1, so a fixed zero
    // is told apart from having no record, while -3 leaves the row out.
    const struct {
        uint32_t flags;
        int32_t level;
        std::string shown;
    } cases[] = {
        {plain, 2, std::to_string(LogicStaticData::getUnitDisplayLevel(12, 2, 17) + 1)},
        {plain, 7, std::to_string(LogicStaticData::getUnitDisplayLevel(12, 7, 17) + 1)},
        {plain | kv::CompUnitEmitter::spawnRecord(9), 2, "10"},
        {plain | kv::CompUnitEmitter::spawnRecord(9), 7, "10"},
        {plain | kv::CompUnitEmitter::spawnRecord(-3), 7, ""},
        {plain | kv::CompUnitEmitter::spawnRecord(0), 7, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << std::dec << " level " << c.level);
        *flags = c.flags;
        EXPECT_EQ(levelRow(12, c.level, 0), c.shown);
    }
    *flags = plain;
    // Read after the plain word is back. The expected texts above come from the game's own formula
    // and would also match if it gave one value for both levels.
    EXPECT_NE(levelRow(12, 2, 0), levelRow(12, 7, 0)) << "without a record the level follows the card";
}

}  // namespace
