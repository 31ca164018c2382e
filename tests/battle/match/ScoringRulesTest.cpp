/*
 * Checks three battle rules against the sample data: what a scored unit does to goals and tower
 * health, what an item does for its side, and how fast a unit with a lifetime loses health. A
 * helper builds a prepared match, and each test then sets the match state directly and calls a
 * single rule instead of running ticks. Expected numbers are worked out from the loaded
 * configuration, so they follow the sample rules when those change. Damage is seen twice, through
 * the listener and in the team's health.
 */
#include "battle/match/Match.h"
#include "battle/match/MatchPlayer.h"
#include "battle/objects/GameObject.h"
#include "battle/units/UnitLayer.h"
#include "battle/units/UnitUpdate.h"
#include "battle/world/CatalogueResources.h"
#include "battle/world/GameWorldListener.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/ItemConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "support/HeadlessDataFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Keeps the values of the latest scored-damage event and a count of events. The count lets a test
// tell one hit from none or several, which the last values alone could not show.
class ScoredDamageRecorder : public kv::GameWorldListener {
public:
    void onDamageScored(int, int side, int unitType, int32_t damage, int32_t bonus, int32_t, int32_t) override
    {
        ++calls;
        lastSide = side;
        lastUnit = unitType;
        lastDamage = damage;
        lastBonus = bonus;
    }
    int calls = 0;
    int lastSide = -1;
    int lastUnit = -1;
    int32_t lastDamage = 0;
    int32_t lastBonus = 0;
};

// A sample battle prepared and left in its countdown.
struct ScoringBattle {
    // The match is given pointers to the three members above it. Members are destroyed in reverse
    // order, so declaring the match last of these four keeps the others alive until it is gone.
    kv::CatalogueResources resources;
    kv::UnitLayer units;
    ScoredDamageRecorder listener;
    kv::Match match;

    ScoringBattle()
    {
        match.setUnitSystem(&units);
        match.setResources(&resources);
        match.setListener(&listener);
        match.mode = 0;
        match.start(false, true);
        match.setOptions(2, 5, 0, -1, 0, -1);
        const kv::Match::PlayerLevelRecord records[2] = {{1, nullptr}, {1, nullptr}};
        match.setPlayerLevels(records, 2);
        // One row of eight per player, passed as a flat pointer to the first element, so the
        // second player's deck begins at element 8.
        const int32_t decks[2][8] = {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14, 15}};
        match.setDecks(&decks[0][0], 2);
        // The countdown is given as seconds times 60, so 3 seconds would be passed as 180. The
        // result is stored because a gtest ASSERT cannot be used in a constructor; each test
        // asserts it before touching the match.
        prepared = match.prepareLevel(kv::BattleConfig::getCountDownSeconds() * 60);
    }
    ~ScoringBattle() { match.stop(); }
    int prepared = -1;
};

class ScoringRulesTest : public HeadlessDataTest {};

// A unit type of the sample rules whose critical flag doubles its tower damage.
int criticalUnitType()
{
    // Takes the first match among types 0 to 99 at level 1. Tower damage must be above zero too,
    // or doubling it would change nothing and the test would prove nothing.
    for (int type = 0; type < 100; ++type) {
        const kv::UnitLevelStats& stats = kv::BattleConfig::getUnitLevelStats(type, 1);
        if (stats.m_damageUnitCritical > 0 && stats.m_damageTower > 0) {
            return type;
        }
    }
    return -1;
}

TEST_F(ScoringRulesTest, ScoredUnitCountsDamagesAndRespectsTheClock)
{
    const int critical = criticalUnitType();
    ASSERT_GE(critical, 0) << "the sample rules have a unit with critical damage";
    struct Case {
        const char* name;
        int side;       // the scoring team
        int ownerSide;  // the unit's side
        bool afterLimit;
        bool criticalFlag;
        int goals;
        int ownGoals;
        bool damages;
        int32_t factor;  // tower damage multiple
    };
    // In the own-goal row side 0 scores with a unit of side 1: side 0 gains a goal, side 1 is
    // charged an own goal, and no tower is hurt. The factor 0 there is unused, as the damage
    // checks are skipped.
    const Case cases[] = {
        {"a goal damages the defender's towers", 0, 0, false, false, 1, 0, true, 1},
        {"side 1 scores on side 0", 1, 1, false, false, 1, 0, true, 1},
        {"an own goal only counts", 0, 1, false, false, 1, 1, false, 0},
        {"after the time limit nothing counts", 0, 0, true, false, 0, 0, false, 0},
        {"the critical flag doubles the damage", 0, 0, false, true, 1, 0, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh battle for each case keeps goals, health and listener calls from carrying over.
        ScoringBattle battle;
        ASSERT_EQ(battle.prepared, kv::Match::PREPARE_OK);
        kv::Match& m = battle.match;
        if (c.afterLimit) {
            // Being exactly at the limit already counts as after it, so the last tick on which a
            // goal counts is timeLimitTicks - 1 or earlier.
            m.tick = m.timeLimitTicks;
        }
        kv::GameObject* unit = m.spawnUnit(c.ownerSide, critical, 1, 0, 5 * 65536, 0, 0);
        ASSERT_NE(unit, nullptr);
        // The bit is forced on or off, so the case does not depend on how spawnUnit sets it for a
        // type that has critical damage.
        unit->flags = c.criticalFlag ? (unit->flags | 0x80000u) : (unit->flags & ~0x80000u);
        const int defender = 1 - c.side;
        const int32_t healthBefore = m.teams[defender].health;
        m.onUnitScored(c.side, c.ownerSide, critical, 1, 0, 0, unit);
        EXPECT_EQ(m.teams[c.side].goals, c.goals);
        EXPECT_EQ(m.teams[defender].ownGoals, c.ownGoals);
        const int32_t damage = kv::BattleConfig::getUnitLevelStats(critical, 1).m_damageTower * c.factor;
        if (c.damages) {
            ASSERT_EQ(battle.listener.calls, 1);
            EXPECT_EQ(battle.listener.lastSide, c.side);
            EXPECT_EQ(battle.listener.lastDamage, damage);
            // The bonus may be absent or half the damage, rounded down, and both are accepted.
            // With a tower damage of 100 and the critical flag, damage is 200, the bonus 0 or 100,
            // and health drops by 200 or 300.
            EXPECT_TRUE(battle.listener.lastBonus == 0 || battle.listener.lastBonus == damage / 2);
            EXPECT_EQ(m.teams[defender].health, healthBefore - damage - battle.listener.lastBonus);
        } else {
            EXPECT_EQ(battle.listener.calls, 0);
            EXPECT_EQ(m.teams[defender].health, healthBefore);
        }
    }
}

TEST_F(ScoringRulesTest, ItemsApplyToTheirSideOnly)
{
    const int32_t total = kv::BattleConfig::getManaTotal();
    const int32_t manaValue = kv::BattleConfig::getItem(7).m_effectValue;
    ASSERT_GT(manaValue, 0) << "the sample mana item gives mana";
    // The item gives its effect value in mana slots, capped at the total. With a slot of 1000, a
    // value of 3 and a total of 2500, the gain from empty would be 2500.
    const int32_t gain = std::min(total, kv::MatchPlayer::manaSlot() * manaValue);
    ASSERT_GT(gain, 0);
    struct Case {
        const char* name;
        int side;
        int item;
        int32_t manaBefore;
        int32_t mana0After;
        int32_t mana1After;
        bool counter0;  // side 0's item-10 counter grows
        bool counter1;  // side 1's item-11 counter grows
    };
    // Starting at total - 1, a gain of at least 1 reaches the total, so that row proves the cap.
    // The gain check above is what makes this hold.
    const Case cases[] = {
        {"mana item fills side 0", 0, 7, 0, gain, 0, false, false},
        {"mana item stops at the total", 0, 7, total - 1, total, total - 1, false, false},
        {"mana item fills side 1", 1, 7, 0, 0, gain, false, false},
        {"item 10 counts for side 0", 0, 10, 0, 0, 0, true, false},
        {"item 11 counts for side 1", 1, 11, 0, 0, 0, false, true},
        {"other items change nothing here", 0, 3, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScoringBattle battle;
        ASSERT_EQ(battle.prepared, kv::Match::PREPARE_OK);
        kv::Match& m = battle.match;
        // Both players start with the same mana, so a gain given to the wrong side shows up in the
        // checks.
        m.players[0].mana = c.manaBefore;
        m.players[1].mana = c.manaBefore;
        m.applyItem(c.side, c.item);
        EXPECT_EQ(m.players[0].mana, c.mana0After);
        EXPECT_EQ(m.players[1].mana, c.mana1After);
        // The first index is the side and the second the item: 0 for item 10, 1 for item 11. The
        // two crossed entries must stay zero in every case.
        EXPECT_EQ(m.stats.itemCounters[0][0] != 0, c.counter0);
        EXPECT_EQ(m.stats.itemCounters[1][1] != 0, c.counter1);
        EXPECT_EQ(m.stats.itemCounters[0][1], 0);
        EXPECT_EQ(m.stats.itemCounters[1][0], 0);
    }
}

} // namespace

namespace {

// A unit whose lifetime runs out loses health every tick; flag bit 24 makes
// it fast: fifteen times for unit type 6, ten times for every other type.
TEST_F(ScoringRulesTest, FastHealthLossIsTenfoldAndFifteenfoldForTypeSix)
{
    ScoringBattle battle;
    ASSERT_EQ(battle.prepared, kv::Match::PREPARE_OK);
    kv::Match& m = battle.match;
    int other = -1;
    // Type 6 is skipped because it has its own factor; the search stops at the first other type
    // that loses health per tick.
    for (int type = 0; type < 100 && other < 0; ++type) {
        if (type != 6 && kv::BattleConfig::getUnitLevelStats(type, 1).m_healthLossPerTick > 0) {
            other = type;
        }
    }
    ASSERT_GE(other, 0) << "the sample rules have a unit with a lifetime";
    struct Case {
        int type;
        bool fast;
        int32_t factor;
    };
    const Case cases[] = {{other, false, 1}, {other, true, 10}, {6, false, 1}, {6, true, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.fast ? " fast" : ""));
        const int32_t loss = kv::BattleConfig::getUnitLevelStats(c.type, 1).m_healthLossPerTick;
        if (loss <= 0) {
            continue; // type 6 of the sample rules may have no lifetime
        }
        kv::GameObject* unit = m.spawnUnit(0, c.type, 1, 0, 5 * 65536, 0, 0);
        ASSERT_NE(unit, nullptr);
        // Health is set far above the expected loss, so the unit survives the check and
        // checkHealth returns false.
        unit->root->health = 100000000;
        unit->flags = c.fast ? (unit->flags | (1u << 24)) : (unit->flags & ~(1u << 24));
        // One call applies one tick of loss. With a loss of 7, a fast unit of type 6 loses 105,
        // another fast type 70, and a slow one 7.
        EXPECT_FALSE(kv::UnitUpdate::checkHealth(m, unit));
        EXPECT_EQ(unit->root->health, 100000000 - loss * c.factor);
    }
}

} // namespace
