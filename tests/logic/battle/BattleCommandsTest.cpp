/*
 * Runs the spell and event commands against a battle whose native logic only records what is
 * written to it. The fixture loads the sample data, reads in a two-player battle and empties the
 * recorder. The table tests then execute one command per case and compare the return code and the
 * recorded write. The last test covers the spell command's JSON form and needs no write at all.
 */
#include "support/LogicJSONTestSupport.h"
#include "support/StaticDataFixture.h"
#include "support/logic/BattleStateFixture.h"

#include "foundation/data/json/LogicJSONObject.h"
#include "logic/commands/battle/LogicDoEventCommand.h"
#include "logic/commands/battle/LogicDoSpellCommand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using battletest::OwnedBattle;

class BattleCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(statictest::loadSample());
        battletest::BattleSetUp setUp;
        // Accounts 7 and 8 take player slots 0 and 1. The cases below use account 9 as someone
        // outside the battle.
        setUp.players[0].account = 7;
        setUp.players[1].account = 8;
        m_battle = battletest::readSetUp(battletest::encodeSetUp(setUp), true, 2);
        // Drops anything recorded while the battle was being read in, so later counts cover the
        // commands alone.
        native().writes.clear();
    }

    RecordingNativeLogic& native() { return battletest::recorder(*m_battle); }

    // Declared before the battle, so the recording scope is in place before the battle is made and
    // outlives it on destruction.
    battletest::RecordingNativeScope m_scope;
    OwnedBattle m_battle;
};

TEST_F(BattleCommandsTest, SpellCommandCodes)
{
    struct Case {
        const char* name;
        int32_t spell;
        int32_t executor;
        int32_t mode;
        bool onBattle;
        int32_t code;
        bool fed;
    };
    // A missing spell gives 2 in both modes, so it is reported even when only checking. A null
    // battle gives 0 here, unlike the event command's 3, and feeds nothing.
    const Case cases[] = {
        {"no spell, checking", -1, 8, LogicCommand::MODE_CHECK, true, 2, false},
        {"no spell, applying", -1, 8, LogicCommand::MODE_BATTLE, true, 2, false},
        {"checking on the battle", 12, 8, LogicCommand::MODE_CHECK, true, 0, false},
        {"not a player", 12, 9, LogicCommand::MODE_BATTLE, true, 100, false},
        {"no level", 12, 8, LogicCommand::MODE_BATTLE, false, 0, false},
        {"played", 12, 8, LogicCommand::MODE_BATTLE, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        native().writes.clear();
        LogicDoSpellCommand command;
        command.setSpell(c.spell, -1, 150, -30, 0, 120);
        command.setExecutorAccountId(LogicLong(0, c.executor));
        EXPECT_EQ(command.execute(c.onBattle ? m_battle.get() : nullptr, c.mode), c.code);
        // Must stop the test on a mismatch, since writes[0] is read next.
        ASSERT_EQ(native().writes.size(), c.fed ? 1u : 0u);
        if (c.fed) {
            // The client's level -1 goes through: the match takes the deck's.
            EXPECT_EQ(native().writes[0].channel, 101);
            // The leading 1 is the player slot of account 8. The six values given to setSpell
            // follow in the same order.
            EXPECT_EQ(native().writes[0].ints, (std::vector<int32_t>{1, 12, -1, 150, -30, 0, 120}));
        }
    }
}

TEST_F(BattleCommandsTest, EventCommandCodes)
{
    struct Case {
        const char* name;
        int32_t executor;
        int32_t mode;
        bool onBattle;
        int32_t code;
    };
    const Case cases[] = {
        {"checking", 7, LogicCommand::MODE_CHECK, true, 0},
        {"no level", 7, LogicCommand::MODE_BATTLE, false, 3},
        {"not a player", 9, LogicCommand::MODE_BATTLE, true, 100},
        {"fed", 7, LogicCommand::MODE_BATTLE, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        native().writes.clear();
        LogicDoEventCommand command;
        command.setEventType(4);
        command.setExecutorAccountId(LogicLong(0, c.executor));
        EXPECT_EQ(command.execute(c.onBattle ? m_battle.get() : nullptr, c.mode), c.code);
        // Code 0 alone does not mean a write happened: the checking case also returns 0 but leaves
        // the recorder empty.
        const bool fed = c.code == 0 && c.mode == LogicCommand::MODE_BATTLE;
        ASSERT_EQ(native().writes.size(), fed ? 1u : 0u);
        if (fed) {
            EXPECT_EQ(native().writes[0].channel, 105);
            // Account 7 sits in slot 0, which gives the first value, and 4 is the event type set
            // above.
            EXPECT_EQ(native().writes[0].ints, (std::vector<int32_t>{0, 4, 0}));
        }
    }
}

TEST_F(BattleCommandsTest, SpellCommandJsonKeysInOrder)
{
    LogicDoSpellCommand command;
    command.setSpell(12, -1, 150, -30, 0, 120);
    command.setExecutorAccountId(LogicLong(0, 7));
    jsontest::Owned<LogicJSONObject> saved(command.saveToJSON());
    EXPECT_EQ(jsontest::write(saved.get()),
              R"({"idHi":0,"idLo":7,"id":12,"lv":-1,"px":150,"py":-30,"ex":0,"ey":120})");
    // Missing keys keep their values.
    LogicDoSpellCommand loaded;
    // Six different starting values show which ones the partial object touches: only "px" is
    // present, so the third goes from 3 to 9.
    loaded.setSpell(1, 2, 3, 4, 5, 6);
    jsontest::Owned<> partial = jsontest::parse(R"({"idHi":0,"idLo":7,"px":9})");
    loaded.loadFromJSON(static_cast<const LogicJSONObject*>(partial.get()));
    EXPECT_EQ(std::vector<int32_t>(loaded.getValues(), loaded.getValues() + 6),
              (std::vector<int32_t>{1, 2, 9, 4, 5, 6}));
}

} // namespace
