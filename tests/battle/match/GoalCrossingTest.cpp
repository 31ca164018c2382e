/*
 * Checks Match::checkGoalCrossing, which decides what becomes of a unit beyond a goal line or
 * above a goal: marked, damaged, removed or counted as a goal. Units are spawned inside the field,
 * moved straight to the spot under test, and then the rule is called directly with two fixed goal
 * tops. The outcome is read from the unit's flags and health, the unit list, the team's goals and
 * a recording listener.
 */
#include "battle/components/ComponentFactory.h"
#include "battle/components/types/CompSnatcher.h"
#include "battle/match/MatchUnitList.h"
#include "battle/world/GameWorldListener.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "physics/dynamics/b2Body.h"
#include "support/UnitBattleFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using battletest::UnitBattle;

// Set on a unit past a line and higher than the goal's top. It is remembered: a unit that has it
// and is then found below the top goes without scoring.
constexpr uint32_t kGoalAbove = 0x100000;
// Set once a unit is more than 17 from the centre behind its own line and takes damage there; back
// in the field it is cleared.
constexpr uint32_t kGoalBeyond = 0x200000;
// The drop mark. While a unit has it, the depth behind its own line costs no health; it clears in
// the field or when the body sleeps.
constexpr uint32_t kGoalUnit = 0x200;
// Set on a unit that stands behind the line of its own side.
constexpr uint32_t kGoalOwnSide = 0x400000;
// Set on a snatching unit that reached the other goal but could not score.
constexpr uint32_t kGoalSnatching = 0x40000;

kv::LevelSource goalPrototypes()
{
    kv::LevelSource source;
    // The number in each name is the unit type that a test asks spawn() for.
    source.objects.push_back(battletest::unitPrototype(1, "UNIT0"));
    // Unit 1 snatches (bit 0x4000 of its second flag word).
    source.objects.push_back(battletest::unitPrototype(2, "UNIT1", "box", 0x4000));
    return source;
}

class GoalScoreRecorder : public kv::GameWorldListener {
public:
    void onUnitReachedGoal(kv::GameObject*, int lineSide, int unitSide) override
    {
        reached.push_back(lineSide * 10 + unitSide);
    }
    void onUnitScored(kv::Match*, kv::GameObject*) override { ++scored; }
    std::vector<int> reached;
    int scored = 0;
};

class GoalCrossingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kv::BattleConfig::resetDefaults();
        ASSERT_TRUE(b.ready);
        // Far beyond any tick reached here, so the end of the match cannot interfere.
        b.match.timeLimitTicks = 100000;
        b.match.setListener(&listener);
        b.world().setListener(&listener);
    }
    void TearDown() override
    {
        // The members are destroyed in reverse order, listener before b, so the battle must let go
        // of the listener here or it would keep a dangling pointer.
        b.world().setListener(nullptr);
        b.match.setListener(nullptr);
    }

    // Spawning at (0, 5) and moving the body afterwards keeps the spawn itself away from the
    // goals. The large health lets a unit survive the depth damage, and the drop mark is taken off
    // because it would prevent that damage.
    kv::GameObject* place(int side, int unitType, float x, float y, float vx = 0.0f)
    {
        kv::GameObject* unit = b.spawn(side, unitType, 0.0f, 5.0f);
        b2Body* body = UnitBattle::bodyOf(unit);
        body->SetTransform(b2Vec2(b2Fixed::fromRaw(UnitBattle::fixed(x)), b2Fixed::fromRaw(UnitBattle::fixed(y))),
                           b2Fixed());
        body->SetLinearVelocity(b2Vec2(b2Fixed::fromRaw(UnitBattle::fixed(vx)), b2Fixed()));
        body->SetAngularVelocity(b2Fixed());
        unit->health = 1000000;
        unit->flags &= ~kGoalUnit;
        return unit;
    }
    void check(kv::GameObject* unit) { b.match.checkGoalCrossing(unit, kGoalTops[0], kGoalTops[1]); }
    bool listed(const kv::GameObject* unit)
    {
        for (const kv::GameObject* u : b.units()) {
            // A removed unit may still be in the list with FLAG_REMOVING set, so both are looked
            // at. The flag is read through the list's pointer after the comparison, so a unit that
            // has left the list is not dereferenced.
            if (u == unit && (u->flags & kv::GameObject::FLAG_REMOVING) == 0) {
                return true;
            }
        }
        return false;
    }

    // Both goals' tops 10 above the ground; the lines at -15.5 and 15.5.
    static constexpr kv::Match::Position kGoalTops[2] = {{-16 * 65536, 10 * 65536}, {16 * 65536, 10 * 65536}};
    UnitBattle b{goalPrototypes()};
    GoalScoreRecorder listener;
};

// One unit placed once: where it stands, which flags it had, what the rule
// leaves (flags, health, whether it is still listed, goals counted).
TEST_F(GoalCrossingTest, WhereAUnitStandsDecidesWhatTheLineDoes)
{
    // Bits in flagsSet must all be on afterwards and bits in flagsClear all off; bits in neither
    // are not looked at. Flags and health are compared only for a unit that stays.
    struct Case {
        const char* name;
        int side;
        float x;
        float y;
        float vx;
        uint32_t flagsBefore;
        uint32_t flagsSet;
        uint32_t flagsClear;
        int32_t healthLost;
        bool stays;
        int goals0;
    };
    // The line is at 15.5 but damage starts at 17: a unit at -16.5 is marked and loses nothing,
    // while one at -18.0 is 1.0 too deep and pays for it.
    const Case cases[] = {
        {"in the field clears the out-of-field marks", 0, 10.0f, 1.0f, 0.0f, kGoalUnit | kGoalAbove | kGoalBeyond, 0,
         kGoalUnit | kGoalAbove | kGoalBeyond, 0, true, 0},
        {"on the line itself is in the field", 1, 15.5f, 1.0f, 0.0f, kGoalBeyond, 0, kGoalBeyond, 0, true, 0},
        {"above a goal marks it", 0, -16.0f, 11.0f, 0.0f, 0, kGoalAbove | kGoalUnit, 0, 0, true, 0},
        {"behind its own line but within 17 only marks the side", 0, -16.5f, 1.0f, 0.0f, 0, kGoalOwnSide, kGoalBeyond,
         0, true, 0},
        // A depth of 1.0 costs 13107 hit points.
        {"17 + 1 behind its own line is damaged by the depth squared", 0, -18.0f, 1.0f, 0.0f, 0,
         kGoalOwnSide | kGoalBeyond, 0, 13107, true, 0},
        {"same for side 1 on the right", 1, 18.0f, 1.0f, 0.0f, 0, kGoalOwnSide | kGoalBeyond, 0, 13107, true, 0},
        {"coming down from above its own goal it goes", 0, -18.0f, 1.0f, 0.0f, kGoalAbove, 0, 0, 0, false, 0},
        {"a moving unit dropped from above is spared", 0, -18.0f, 1.0f, 3.0f, kGoalUnit, kGoalOwnSide | kGoalUnit,
         kGoalBeyond, 0, true, 0},
        {"asleep the drop mark clears", 0, -18.0f, 1.0f, 0.0f, kGoalUnit, kGoalOwnSide, kGoalUnit, 0, true, 0},
        {"standing still but awake it stays", 0, -18.0f, 1.0f, 0.0f, kGoalUnit, kGoalOwnSide | kGoalUnit,
         kGoalBeyond, 0, true, 0},
        {"into the other side's goal scores", 0, 16.0f, 1.0f, 0.0f, 0, 0, 0, 0, false, 1},
        {"from above the other goal it goes without scoring", 0, 16.0f, 1.0f, 0.0f, kGoalAbove, 0, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a battle of its own, so goals and units of one case cannot reach the
        // next.
        UnitBattle local{goalPrototypes()};
        ASSERT_TRUE(local.ready);
        local.match.timeLimitTicks = 100000;
        kv::GameObject* unit = nullptr;
        {
            // The same steps as place(), which spawns into b and so cannot serve this battle.
            kv::GameObject* u = local.spawn(c.side, 0, 0.0f, 5.0f);
            b2Body* body = UnitBattle::bodyOf(u);
            body->SetTransform(b2Vec2(b2Fixed::fromRaw(UnitBattle::fixed(c.x)), b2Fixed::fromRaw(UnitBattle::fixed(c.y))),
                               b2Fixed());
            body->SetLinearVelocity(b2Vec2(b2Fixed::fromRaw(UnitBattle::fixed(c.vx)), b2Fixed()));
            body->SetAngularVelocity(b2Fixed());
            u->health = 1000000;
            unit = u;
        }
        // A launched unit carries the drop mark until it lands.
        unit->flags = (unit->flags & ~kGoalUnit) | c.flagsBefore;
        // The name steers the case: it has to begin with "asleep", or the body stays awake and the
        // case has the same input as the one standing still.
        if (std::string(c.name).rfind("asleep", 0) == 0) {
            UnitBattle::bodyOf(unit)->SetAwake(false);
        }
        local.match.checkGoalCrossing(unit, kGoalTops[0], kGoalTops[1]);
        bool stays = false;
        for (const kv::GameObject* u : local.units()) {
            stays = stays || (u == unit && (u->flags & kv::GameObject::FLAG_REMOVING) == 0);
        }
        EXPECT_EQ(stays, c.stays);
        if (c.stays) {
            EXPECT_EQ(unit->flags & c.flagsSet, c.flagsSet);
            EXPECT_EQ(unit->flags & c.flagsClear, 0u);
            EXPECT_EQ(unit->health, 1000000 - c.healthLost);
        }
        EXPECT_EQ(local.match.teams[0].goals, c.goals0);
    }
}

// Killed by the depth, the unit goes off where the arena ends: a unit near
// the line is pushed, one as near to the dead unit but far from the line
// is not; the dead unit leaves the list.
TEST_F(GoalCrossingTest, UnitKilledBehindItsLineExplodesAtTheArenaEdge)
{
    // At -20.0 the depth past 17 is 3.0, and 9 times the 13107 of depth 1.0 is far more than the
    // 100 health given below.
    kv::GameObject* dying = place(0, 0, -20.0f, 0.5f);
    dying->health = 100;
    kv::GameObject* nearLine = place(1, 0, -14.5f, 0.5f);
    // This unit is 1.5 from the dying one but 6.0 from the line at -15.5; the other is 5.5 from
    // the dying one and 1.0 from the line. Only a blast centred near the line pushes just the
    // other.
    kv::GameObject* nearUnit = place(1, 0, -21.5f, 0.5f);
    check(dying);
    EXPECT_FALSE(listed(dying));
    EXPECT_EQ(listener.scored, 1);
    EXPECT_GT(UnitBattle::bodyOf(nearLine)->GetLinearVelocity().x.raw(), 0);
    EXPECT_EQ(UnitBattle::bodyOf(nearUnit)->GetLinearVelocity().x.raw(), 0);
    EXPECT_EQ(UnitBattle::bodyOf(nearUnit)->GetLinearVelocity().y.raw(), 0);
}

// A snatching unit scores only with its snatcher, holding nothing.
TEST_F(GoalCrossingTest, SnatcherScoresOnlyEmptyHanded)
{
    // The spot where a plain unit of side 0 scores, so the missing snatcher alone keeps this one
    // in the list.
    kv::GameObject* without = place(0, 1, 16.0f, 1.0f);
    check(without);
    EXPECT_TRUE(listed(without));
    EXPECT_NE(without->flags & kGoalSnatching, 0u);
    EXPECT_EQ(b.match.teams[0].goals, 0);

    kv::GameObject* with = place(0, 1, 16.0f, 1.0f);
    // Added after placing, this component is the only difference from the first unit.
    kv::Component* snatcher = kv::createComponent(b.world().registry(), with, kv::CompSnatcher::TYPE, 0, true);
    ASSERT_NE(snatcher, nullptr);
    ASSERT_TRUE(with->addComponent(snatcher));
    check(with);
    EXPECT_FALSE(listed(with));
    EXPECT_EQ(b.match.teams[0].goals, 1);
}

} // namespace
