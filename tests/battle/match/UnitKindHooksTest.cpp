/*
 * Checks the hooks that give certain unit types special behaviour when they are created, die, are
 * removed, explode or reach the goal. Each test builds units by type number, attaches the
 * component a hook looks for, calls the hook directly and then inspects the recorded spawns, the
 * component words or the object's flags. No ticks are run, so every effect seen comes from the
 * hook call itself. Where a hook needs a component that is not there, it skips the unit and raises
 * the skippedHooks count.
 */
#include "battle/common/FixedConvert.h"
#include "battle/components/types/CompExplosive.h"
#include "battle/components/types/CompUnitEmitter.h"
#include "battle/match/SquadSpawner.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "physics/dynamics/b2Body.h"
#include "support/RecordingUnitSystem.h"
#include "MatchFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class Hooks : public matchtest::MatchTest {
protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        match.setUnitSystem(&units);
        ASSERT_EQ(prepare(), kv::Match::PREPARE_OK);
    }
    void TearDown() override
    {
        MatchTest::TearDown();
        // The recorder is destroyed before the inherited match, so it is detached once the base
        // teardown is done.
        match.setUnitSystem(nullptr);
    }
    kv::GameObject* unit(int8_t side, int8_t type, float x = 0.0f, float y = 0.0f)
    {
        return battletest::addMatchUnit(match, side, type, x, y);
    }
    // The cast is unchecked, so C::TYPE must be the type number that really creates a C. The
    // component is attached to its object before resetData runs, and tests write their own words
    // afterwards, since a reset could overwrite them.
    template <class C>
    C* give(kv::GameObject* o)
    {
        auto* c = static_cast<C*>(kv::createComponent(match.world->registry(), o, C::TYPE, 0, true));
        o->addComponent(c);
        c->resetData(match.world);
        return c;
    }

    battletest::RecordingUnitSystem units;
};

TEST_F(Hooks, FallenPairEntersSixteenHighTwelveBehindClampedAndFliesAtTheSpot)
{
    struct Case {
        int8_t side;
        float x;
        int32_t left;
        int32_t right;
    };
    // The pair enters 3.0 either side of a centre 12.0 behind the death, where behind depends on
    // the side. For side 0 at 5.0 the centre is -7, giving -10 and -4; at 1.0 it would be -11 but
    // is held at -10, giving -13 and -7. Side 1 mirrors this: -5 + 12 = 7, giving 4 and 10.
    const Case cases[] = {{0, 5.0f, -10 * 65536, -4 * 65536},
                          {0, 1.0f, -13 * 65536, -7 * 65536},
                          {1, -5.0f, 4 * 65536, 10 * 65536}};
    for (const Case& c : cases) {
        units.created.clear();
        kv::GameObject* u = unit(c.side, 45, c.x, 2.0f);
        match.groupSpawns.onUnitDying(match, u);
        ASSERT_EQ(units.created.size(), 2u) << c.x;
        EXPECT_EQ(units.created[0].x, c.left);
        EXPECT_EQ(units.created[1].x, c.right);
        // The aim is taken from the centre and not from each unit's own x, so both units fly in
        // parallel.
        const int32_t g = (c.left + c.right) / 2;
        for (const auto& s : units.created) {
            EXPECT_EQ(s.unitType, 56);
            EXPECT_EQ(s.side, c.side);
            EXPECT_EQ(s.y, 16 * 65536);
            EXPECT_NEAR(std::hypot(s.vx / 65536.0, s.vy / 65536.0), 15.0, 0.01);
            // Towards the place of death from (g, 16).
            const double dx = c.x - g / 65536.0;
            const double dy = 2.0 - 16.0;
            // A cross product of zero means the velocity lies on the line to the place of death;
            // the next check rules out flying the opposite way.
            EXPECT_NEAR(s.vx / 65536.0 * dy - s.vy / 65536.0 * dx, 0.0, 0.05);
            EXPECT_GT(s.vx / 65536.0 * dx, -1e-9);
        }
    }
}

TEST_F(Hooks, ThornHedgeStartsAtFixedHitPoints)
{
    kv::GameObject* hedge = unit(0, 11);
    // Both fields start at the opposite of the expected values, so the checks below can only pass
    // if the hook writes them.
    hedge->hitFlash = 0.0f;
    hedge->damagedByHit = true;
    match.groupSpawns.onUnitCreated(match, hedge);
    EXPECT_EQ(hedge->health, 4096);
    EXPECT_EQ(hedge->hitFlash, 1.0f);
    EXPECT_FALSE(hedge->damagedByHit);
    EXPECT_NE(hedge->levelFlags & 0x200, 0);
    kv::GameObject* other = unit(0, 12);
    match.groupSpawns.onUnitCreated(match, other);
    // The helper creates units with 100000 health, and type 12 keeps it.
    EXPECT_EQ(other->health, 100000);
}

TEST_F(Hooks, EmittersFireOnDeathRemovalAndExplosionByType)
{
    // 12 fires five at once, whatever its count.
    kv::GameObject* spray = unit(0, 12, -3.0f, 2.0f);
    kv::CompUnitEmitter* s = give<kv::CompUnitEmitter>(spray);
    // The unit type and count are stored as float bit patterns in the component's words, whereas
    // EMIT_MODE further down is a plain integer.
    s->setLiveWord(kv::CompUnitEmitter::UNIT_INDEX, kv::floatBits(2.0f));
    s->setLiveWord(kv::CompUnitEmitter::UNIT_COUNT, kv::floatBits(9.0f));
    match.groupSpawns.onUnitDying(match, spray);
    ASSERT_EQ(units.created.size(), 5u);
    EXPECT_EQ(units.created[0].unitType, 2);

    // 42 only prepares two type-44 units, released when it leaves.
    units.created.clear();
    kv::GameObject* nest = unit(1, 42, 3.0f, 2.0f);
    kv::CompUnitEmitter* e = give<kv::CompUnitEmitter>(nest);
    e->setLiveWord(kv::CompUnitEmitter::EMIT_MODE, 1);
    match.groupSpawns.onUnitDying(match, nest);
    EXPECT_TRUE(units.created.empty());
    // Dying switches the mode from 1 to 0 and widens the spread to pi, but spawns nothing; the
    // removal hook depends on this preparation.
    EXPECT_EQ(e->liveWord(kv::CompUnitEmitter::EMIT_MODE), 0u);
    EXPECT_EQ(kv::bitsFloat(e->liveWord(kv::CompUnitEmitter::SPREAD_ANGLE)), 3.1415927f);
    match.groupSpawns.onUnitRemoved(match, nest);
    ASSERT_EQ(units.created.size(), 2u);
    for (const auto& c : units.created) {
        EXPECT_EQ(c.unitType, 44);
        EXPECT_EQ(c.side, 1);
        EXPECT_NEAR(std::hypot(c.vx / 65536.0, c.vy / 65536.0), 1.0, 0.01);
    }

    // A periodic emitter removed without dying stays silent.
    units.created.clear();
    kv::GameObject* periodic = unit(0, 3, 0.0f, 2.0f);
    give<kv::CompUnitEmitter>(periodic)->setLiveWord(kv::CompUnitEmitter::EMIT_MODE, 1);
    // Unlike the nest, this unit never went through onUnitDying, so its mode is still 1 and
    // neither hook fires it.
    match.groupSpawns.onUnitRemoved(match, periodic);
    match.groupSpawns.onUnitExploded(match, periodic);
    EXPECT_TRUE(units.created.empty());

    // Beyond its own line a dying unit's emitter is switched off first.
    kv::GameObject* lost = unit(0, 12, 5.0f, 2.0f);
    kv::CompUnitEmitter* off = give<kv::CompUnitEmitter>(lost);
    // Type 12 fired five units above, so this flag alone accounts for the silence here. The
    // enabled bit has to be cleared before the emitter would fire, or the spray would still come
    // out.
    lost->flags |= 0x400000;
    match.groupSpawns.onUnitDying(match, lost);
    EXPECT_EQ(off->liveWord(0) & kv::CompUnitEmitter::FLAG_ENABLED, 0u);
    EXPECT_TRUE(units.created.empty());
}

TEST_F(Hooks, GoalClearsTheSavedEnabledBitAndTheCarriedFlagOfListedTypes)
{
    kv::GameObject* flyer = unit(0, 10);
    kv::CompUnitEmitter* e = give<kv::CompUnitEmitter>(flyer);
    flyer->levelFlags |= 0x2000;
    match.groupSpawns.onUnitGoal(match, flyer);
    // The component keeps a live and a saved copy of its words. Only the saved enabled bit is
    // cleared, and the live emitter stays on.
    EXPECT_EQ(e->savedWord(0) & 1u, 0u);
    EXPECT_EQ(e->liveWord(0) & 1u, 1u);
    EXPECT_EQ(flyer->levelFlags & 0x2000, 0);
    kv::GameObject* other = unit(0, 9);
    other->levelFlags |= 0x2000;
    match.groupSpawns.onUnitGoal(match, other);
    EXPECT_NE(other->levelFlags & 0x2000, 0);
}

TEST_F(Hooks, LaserUnitDestroysTheFirstCarrierOfItsSideAndReportsAMissingLaser)
{
    // The enemy carrier is created first, so a search that ignored the side would hit it before
    // the right one.
    kv::GameObject* enemyCarrier = unit(1, 40);
    kv::GameObject* carrier = unit(0, 40);
    kv::GameObject* second = unit(0, 40);
    // Immunity to damage does not save the carrier: the hook still brings its health to 0.
    carrier->levelFlags |= kv::GameObject::LEVEL_DAMAGE_IMMUNE;
    kv::GameObject* laser = unit(0, 36);
    match.groupSpawns.onUnitGoal(match, laser);
    EXPECT_EQ(carrier->health, 0);
    EXPECT_EQ(second->health, 100000);
    EXPECT_EQ(enemyCarrier->health, 100000);
    // The type 36 unit was given no laser component, which is counted as skipped but does not stop
    // the carrier from being destroyed.
    EXPECT_EQ(match.groupSpawns.skippedHooks(), 1);
}

TEST_F(Hooks, DyingHeadReleasesItsAttachedBomb)
{
    kv::GameObject* head = unit(0, 30);
    kv::GameObject* bomb = unit(0, 72);
    bomb->root = head;
    kv::CompExplosive* x = give<kv::CompExplosive>(bomb);
    // The bit is set beforehand so that its clearing by the hook can be seen.
    x->setLiveWord(0, x->liveWord(0) | kv::CompExplosive::FLAG_NO_LATCH_FEEDBACK);
    match.groupSpawns.onUnitDying(match, head);
    EXPECT_EQ(x->liveWord(0) & kv::CompExplosive::FLAG_NO_LATCH_FEEDBACK, 0u);
    EXPECT_EQ(bomb->flags & kv::GameObject::FLAG_REMOVE, 0u);
    // The same head dies twice: without this flag the bomb is only released, with it the bomb is
    // marked for removal as well.
    head->flags |= 0x400000;
    match.groupSpawns.onUnitDying(match, head);
    EXPECT_NE(bomb->flags & kv::GameObject::FLAG_REMOVE, 0u);
    // An attached unit without an explosive is skipped and reported.
    kv::GameObject* head2 = unit(0, 30);
    unit(0, 5)->root = head2;
    match.groupSpawns.onUnitDying(match, head2);
    // A total of 1 also shows that the two earlier calls, where the bomb had its explosive,
    // reported nothing.
    EXPECT_EQ(match.groupSpawns.skippedHooks(), 1);
    bomb->root = bomb;
}

TEST_F(Hooks, ExplodingWhileAliveChargesTheMeterWithTheLevelHealth)
{
    const size_t before = match.meterCharges.size();
    kv::GameObject* alive = unit(0, 2);
    match.groupSpawns.onUnitExploded(match, alive);
    kv::GameObject* dead = unit(0, 2);
    dead->health = 0;
    match.groupSpawns.onUnitExploded(match, dead);
    kv::GameObject* exempt = unit(0, 9);
    match.groupSpawns.onUnitExploded(match, exempt);
    // Three explosions add a single charge: the unit with no health left and the type 9 unit add
    // none.
    ASSERT_EQ(match.meterCharges.size(), before + 1);
    // The amount comes from the level table for type 2 at level index 0.
    EXPECT_EQ(match.meterCharges.back().amount, kv::BattleConfig::getUnitLevelStats(2, 0).m_health);
}

} // namespace
