/*
 * Runs kv::UnitUpdate::tick on a small match and checks what a pass does to the units: removal at
 * the fall line, counted-down removals, the speed limit, death, a late collision bit and the intro
 * sounds. The tests spawn units from three prototypes built here, alter a unit or the match, tick,
 * and read the result back. The unit list and the pending removals carry over from tick to tick,
 * so the number of ticks before a check matters.
 */
#include "battle/components/CompPhysical.h"
#include "battle/match/MatchUnitList.h"
#include "battle/units/UnitUpdate.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "support/UnitBattleFixture.h"

#include <gtest/gtest.h>

namespace {

using battletest::RecordingBattleSounds;
using battletest::UnitBattle;

// Prototypes are picked by position: the second argument of spawn is the index in this list, so 1
// gives the speed-limited unit and 2 the one that stays when dead. Reordering the pushes would
// change what the tests spawn.
kv::LevelSource updatePrototypes()
{
    kv::LevelSource source;
    source.objects.push_back(battletest::unitPrototype(1, "UNIT0"));
    kv::LevelObjectSource limited = battletest::unitPrototype(2, "UNIT1");
    // The assignment replaces the whole word, so the bits of 0x3041 are given again beside the
    // speed limit.
    limited.components[0].words[0] = 0x3041u | kv::CompPhysical::FLAG_SPEED_LIMIT;
    // With gravity and damping at zero the limiter alone changes the velocity, which lets the
    // speed test predict it to the last raw bit.
    limited.components[0].words[7] = battletest::floatWord(0.0f);  // no gravity
    limited.components[0].words[5] = battletest::floatWord(0.0f);  // no damping
    source.objects.push_back(limited);
    source.objects.push_back(battletest::unitPrototype(3, "UNIT2", "box", 0x10));  // stays when dead
    return source;
}

class UnitUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kv::BattleConfig::resetDefaults();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a match
        // that failed to set up.
        ASSERT_TRUE(b.ready);
    }
    UnitBattle b{updatePrototypes()};
};

TEST_F(UnitUpdateTest, FallenUnitGoesAndTheOneMovedIntoItsPlaceIsUpdatedInTheSamePass)
{
    kv::GameObject* fallen = b.spawn(0, 0, 0.0f, 5.0f);
    kv::GameObject* middle = b.spawn(0, 0, 3.0f, 5.0f);
    kv::GameObject* last = b.spawn(1, 0, 6.0f, 5.0f);
    // Raw values are 16.16 fixed point, so this is exactly -15.0, which already counts as fallen.
    UnitBattle::bodyOf(fallen)->SetTransform(b2Vec2(b2Fixed(), b2Fixed::fromRaw(-15 * 65536)), b2Fixed());
    // Just above the line stays.
    UnitBattle::bodyOf(middle)->SetTransform(b2Vec2(b2Fixed(), b2Fixed::fromRaw(-15 * 65536 + 1)), b2Fixed());
    kv::UnitUpdate::tick(b.match);
    ASSERT_EQ(b.units().size(), 2u);
    // The list was fallen, middle, last. Removal fills index 0 with last, and the pass has to look
    // at index 0 again: had it gone straight on to index 1, last would still have age 0.
    EXPECT_EQ(b.units()[0], last);
    EXPECT_EQ(b.units()[1], middle);
    EXPECT_EQ(last->age, 1);
    EXPECT_EQ(middle->age, 1);
    EXPECT_NE(fallen->flags & kv::GameObject::FLAG_REMOVING, 0u);
}

TEST_F(UnitUpdateTest, ScheduledRemovalKeepsOneEntryAndTakesEffectOnTheNextUpdate)
{
    kv::GameObject* unit = b.spawn(0, 0, 0.0f, 5.0f);
    kv::MatchUnitList& list = *b.match.units;
    EXPECT_TRUE(list.scheduleRemoval(unit, 0));
    // The second request is refused and leaves the first alone, so the countdown stays 0 instead
    // of becoming 5.
    EXPECT_FALSE(list.scheduleRemoval(unit, 5));
    ASSERT_EQ(list.pendingRemovals().size(), 1u);
    EXPECT_EQ(list.pendingRemovals()[0].countdown, 0);
    EXPECT_EQ(b.units().size(), 1u);
    kv::UnitUpdate::tick(b.match);
    EXPECT_TRUE(list.pendingRemovals().empty());
    EXPECT_TRUE(b.units().empty());

    kv::GameObject* later = b.spawn(0, 0, 0.0f, 5.0f);
    list.scheduleRemoval(later, 3);
    // A countdown of 3 keeps the unit listed after the first and second tick; the third takes it
    // out.
    for (int i = 0; i < 2; ++i) {
        kv::UnitUpdate::tick(b.match);
        EXPECT_EQ(b.units().size(), 1u) << i;
    }
    kv::UnitUpdate::tick(b.match);
    EXPECT_TRUE(b.units().empty());
}

TEST_F(UnitUpdateTest, SpeedLimitSlowsByItsFactorUntilTheSquaredSpeedIs196OrLess)
{
    kv::GameObject* unit = b.spawn(0, 1, 0.0f, 10.0f, 12.0f, 16.0f);  // speed 20
    b2Body* body = UnitBattle::bodyOf(unit);
    int32_t vx = body->GetLinearVelocity().x.raw();
    int32_t vy = body->GetLinearVelocity().y.raw();
    int slowed = 0;
    for (int i = 0; i < 20; ++i) {
        // Mirrors the limiter in integers: each square is shifted back to 16.16 before the sum,
        // and 62914 / 65536 is about 0.96. The start gives 144 + 256 = 400, above 196. Eight cuts
        // leave a speed of about 14.4, the ninth brings it below 14, and the remaining ticks must
        // change nothing.
        const bool fast = ((int64_t{vx} * vx) >> 16) + ((int64_t{vy} * vy) >> 16) > 196 * 65536;
        if (fast) {
            vx = static_cast<int32_t>((int64_t{vx} * 62914) >> 16);
            vy = static_cast<int32_t>((int64_t{vy} * 62914) >> 16);
            ++slowed;
        }
        kv::UnitUpdate::tick(b.match);
        ASSERT_EQ(body->GetLinearVelocity().x.raw(), vx) << i;
        ASSERT_EQ(body->GetLinearVelocity().y.raw(), vy) << i;
    }
    EXPECT_EQ(slowed, 9);  // 20 * 0.96^9 = 13.9
    // A unit without the flag keeps its speed.
    kv::GameObject* free = b.spawn(0, 0, 0.0f, 10.0f, 12.0f, 16.0f);
    kv::UnitUpdate::tick(b.match);
    // Only x is compared, because this prototype keeps its own gravity word and y may change.
    EXPECT_EQ(UnitBattle::bodyOf(free)->GetLinearVelocity().x.raw(), 12 * 65536);
}

TEST_F(UnitUpdateTest, DeadUnitIsReportedOnceAndRemovedUnlessItStays)
{
    kv::GameObject* dying = b.spawn(0, 0, 0.0f, 5.0f);
    kv::GameObject* staying = b.spawn(0, 2, 3.0f, 5.0f);
    for (kv::GameObject* unit : {dying, staying}) {
        EXPECT_TRUE(unit->applyDamage(&b.match, unit->health, 1, false));
    }
    kv::UnitUpdate::tick(b.match);
    EXPECT_NE(dying->flags & 0x1000u, 0u);
    EXPECT_NE(staying->flags & 0x1000u, 0u);
    // Both deaths are flagged in the first tick, but only the unit that may go is scheduled; it
    // leaves the list in the second.
    EXPECT_EQ(b.match.units->pendingRemovals().size(), 1u);
    kv::UnitUpdate::tick(b.match);
    ASSERT_EQ(b.units().size(), 1u);
    EXPECT_EQ(b.units()[0], staying);
    // The death was handled in an earlier tick, so a further check of the same dead unit returns
    // false.
    EXPECT_FALSE(kv::UnitUpdate::checkHealth(b.match, staying));
}

TEST_F(UnitUpdateTest, FreshUnitGetsItsLateCollisionBitAtAgeOne)
{
    kv::GameObject* unit = b.spawn(0, 0, 0.0f, 5.0f);
    auto* physical = static_cast<kv::CompPhysical*>(unit->physical);
    EXPECT_EQ(physical->live().flags & (1u << 15), 0u);
    kv::UnitUpdate::tick(b.match);
    EXPECT_NE(physical->live().flags & (1u << 15), 0u);
    // Setting the bit in the component is not enough: the fixture's filter must carry the same
    // mask, since that is what the physics reads.
    EXPECT_EQ(UnitBattle::bodyOf(unit)->GetFixtureList()->GetFilterData().maskBits, physical->getMaskBits());
}

TEST_F(UnitUpdateTest, IntroSoundsPlayOnTheirTicks)
{
    // Starting at 180 skips the long wait; the 100 steps cover all the expected ticks, from 185 to
    // 265.
    b.match.tick = 180;
    b.step(100);
    EXPECT_EQ(b.effects.ticksOf(RecordingBattleSounds::SFX, 202), std::vector<int>{185});
    EXPECT_EQ(b.effects.ticksOf(RecordingBattleSounds::SFX, 115), std::vector<int>{260});
    EXPECT_EQ(b.effects.ticksOf(RecordingBattleSounds::STOP, 202), std::vector<int>{260});
    EXPECT_EQ(b.effects.ticksOf(RecordingBattleSounds::HAPTIC, 0), (std::vector<int>{252, 265}));
    EXPECT_EQ(b.match.units->introSound.index, -1);
}

} // namespace
