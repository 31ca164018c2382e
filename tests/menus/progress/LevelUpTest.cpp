// The level-up popup: the values of the old and the new player level (none
// past the table), the number swap and the count-up that ends on the new
// values, and taps that close it only once the counting is done.
#include <string>

#include "battle/common/BattleStats.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "menus/MenuLogicFixture.h"
#include "menus/progress/SampleRules.h"
#include "menus/progress/StateMenuPlayerLevelUp.h"

namespace {

using kv::StateMenuPlayerLevelUp;

// Checks the level-up popup in two ways. The static helpers valuesFor and counted are called
// directly for their arithmetic, while the other tests hand a level to prepare, open the popup and
// step frames until its phase reaches Counting and then Done. Every test depends on the sample
// rules being loaded into the shared BattleConfig, which is put back to defaults afterwards.
class LevelUp : public menutest::MenuLogicTest<StateMenuPlayerLevelUp> {
protected:
    // The sample rules' player levels and units.
    void SetUp() override
    {
        MenuLogicTest::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against
        // unloaded rules; TearDown still runs.
        ASSERT_TRUE(menutest::loadSampleRules());
    }
    void TearDown() override
    {
        // BattleConfig is static state, so levels left loaded would leak into later tests in the
        // same process.
        kv::BattleConfig::resetDefaults();
        MenuLogicTest::TearDown();
    }
    std::string text(const char* name) const
    {
        const auto* label = dynamic_cast<const f::UINodeItemText*>(node(name));
        return label != nullptr ? label->text : "<none>";
    }
    void tapOutside()
    {
        state->touchDown(1, 2, 2, 1.0f);
        state->touchUp(1, 2, 2);
    }
    bool up() const { return f::StateMachine::findInStack(StateMenuPlayerLevelUp::Id) >= 0; }
};

TEST_F(LevelUp, ValuesOfTheOldAndNewLevel)
{
    // Levels are given from 1 but stored as indexes from 0; level 1 has no predecessor, so both
    // indexes stay 0.
    const StateMenuPlayerLevelUp::Values first = StateMenuPlayerLevelUp::valuesFor(1);
    EXPECT_EQ(first.oldLevel, 0);
    EXPECT_EQ(first.newLevel, 0);
    EXPECT_EQ(first.oldHp, first.newHp);
    const StateMenuPlayerLevelUp::Values fifth = StateMenuPlayerLevelUp::valuesFor(5);
    EXPECT_EQ(fifth.oldLevel, 3);
    EXPECT_EQ(fifth.newLevel, 4);
    const int32_t stored = kv::BattleConfig::getPlayerLevel(4).m_towerHealth;
    // The cast widens before multiplying, so the product cannot overflow 32 bits. A stored 4096000
    // gives 12288000, shifted to 3000, then 300.
    EXPECT_EQ(fifth.newHp, static_cast<int32_t>((3 * static_cast<int64_t>(stored) >> 12) / 10));
    EXPECT_GT(fifth.newHp, fifth.oldHp);
    const StateMenuPlayerLevelUp::Values past = StateMenuPlayerLevelUp::valuesFor(26);
    EXPECT_EQ(past.newHp, 0);
    EXPECT_EQ(past.newDmg, 0);
    EXPECT_GT(past.oldHp, 0);
    // Rounded to the nearest on the way, exact at both ends.
    EXPECT_EQ(StateMenuPlayerLevelUp::counted(100, 250, 0.0f), 100);
    EXPECT_EQ(StateMenuPlayerLevelUp::counted(100, 250, 0.5f), 175);
    // 100 + 150 * 0.33 is about 149.5, which truncation would turn into 149.
    EXPECT_EQ(StateMenuPlayerLevelUp::counted(100, 250, 0.33f), 150);
    EXPECT_EQ(StateMenuPlayerLevelUp::counted(100, 250, 1.0f), 250);
}

TEST_F(LevelUp, LevelOneShowsNoDifference)
{
    StateMenuPlayerLevelUp::prepare(1);
    open();
    EXPECT_EQ(text("LEVEL"), "1");
    EXPECT_EQ(text("ADD_HP"), "+0");
    EXPECT_EQ(text("ADD_DMG"), "+0");
}

TEST_F(LevelUp, TheNumbersSwapThenCountToTheNewValues)
{
    StateMenuPlayerLevelUp::prepare(5);
    const StateMenuPlayerLevelUp::Values v = StateMenuPlayerLevelUp::valuesFor(5);
    open();
    // The labels show index + 1: indexes 3 and 4 read "4" and "5".
    EXPECT_EQ(text("LEVEL"), "4");
    EXPECT_EQ(text("LEVEL_NEW"), "5");
    EXPECT_FALSE(shown("LEVEL_NEW"));
    EXPECT_EQ(text("VALUE_HP"), kv::formatGroupedNumber(v.oldHp));
    EXPECT_EQ(text("ADD_HP"), std::string("+") + kv::formatGroupedNumber(v.newHp - v.oldHp));
    ASSERT_TRUE(framesUntil([&] { return state->phase() == StateMenuPlayerLevelUp::Counting; }, 200));
    EXPECT_FALSE(shown("LEVEL"));
    EXPECT_TRUE(shown("LEVEL_NEW"));
    // Tapping while it counts keeps it up.
    tapOutside();
    frames(2);
    EXPECT_TRUE(up());
    ASSERT_TRUE(framesUntil([&] { return state->phase() == StateMenuPlayerLevelUp::Done; }, 120));
    EXPECT_EQ(text("VALUE_HP"), kv::formatGroupedNumber(v.newHp));
    EXPECT_EQ(text("VALUE_DMG"), kv::formatGroupedNumber(v.newDmg));
    EXPECT_FALSE(shown("ADD_HP"));
    EXPECT_FALSE(shown("ADD_DMG"));
    tapOutside();
    EXPECT_TRUE(framesUntil([&] { return !up(); }, 120));
}

TEST_F(LevelUp, BackClosesAtAnyTime)
{
    StateMenuPlayerLevelUp::prepare(3);
    open();
    frames(10);
    tapOutside();
    frames(2);
    EXPECT_TRUE(up()) << "a tap during the swap";
    // Unlike the tap, back does not wait for Done.
    state->onBack();
    EXPECT_TRUE(framesUntil([&] { return !up(); }, 120));
}

}  // namespace
