/*
 * Checks how a blast turns into forces and speeds on units. The first two tests hand impulses
 * straight to a FightShockWaveListener and read the force gathered on each body; the third sends a
 * ground wave through the unit list and reads vertical speeds. The world is not stepped after the
 * units are placed, so forces are not cleared and gravity adds no speed before the checks.
 */
#include "battle/units/FightShockWaveListener.h"
#include "physics/dynamics/b2Fixture.h"
#include "tests/battle/units/MeleeFixture.h"

#include <gtest/gtest.h>

namespace {

class ShockWaves : public meleetest::MeleeMatch {
protected:
    static b2Vec2 raw(int32_t x, int32_t y) { return b2Vec2(b2Fixed::fromRaw(x), b2Fixed::fromRaw(y)); }
    // Reports the impulse on the object's fixture at its own centre.
    static void report(kv::FightShockWaveListener& listener, kv::GameObject* o, b2Vec2 impulse)
    {
        // The magnitude keeps its default value: the forces expected below follow from the impulse
        // vector alone.
        b2Fixed magnitude;
        b2Vec2 point = bodyOf(o)->GetWorldCenter();
        listener.ReportImpulse(bodyOf(o)->GetFixtureList(), magnitude, impulse, point);
    }
};

TEST_F(ShockWaves, PushesAlongTheAttackersFacingAtSixtyTimesTheImpulse)
{
    kv::GameObject* attacker = unit(1, 0, 0.0f);
    // Each pass makes new victims, so their forces start from zero. The attacker is kept for both
    // passes and must stay without horizontal force, being the excluded body.
    for (int32_t direction : {0x10000, -0x10000}) {
        kv::GameObject* front = unit(1, 1, 1.0f);
        kv::GameObject* back = unit(1, 1, -1.0f);
        // The last argument, 0, makes a unit that the blast must not push; the 2 in the next test
        // goes with one that it does push.
        kv::GameObject* wall = unit(1, 1, 2.0f, 0.5f, 0);
        kv::FightShockWaveListener listener;
        listener.direction = b2Fixed::fromRaw(direction);
        // A limit this high keeps the cap out of play, so the plain factor of 60 shows.
        listener.impulseLimit = b2Fixed::fromInt(100);
        listener.excludedBody = bodyOf(attacker);
        listener.source = attacker;
        // Equal levels and rarities: factor 1.0, the force is exactly 60 times the impulse.
        report(listener, front, raw(300, 200));
        report(listener, back, raw(-300, -200));
        report(listener, attacker, raw(300, 200));
        report(listener, wall, raw(300, 200));
        // Facing right, front gets 300 * 60 = 18000 raw in x and 12000 in y, while back gets 18000
        // and -12000. Facing left flips only the x values.
        const int32_t x = direction > 0 ? 300 * 60 : -300 * 60;
        EXPECT_EQ(bodyOf(front)->m_force.x.raw(), x);
        EXPECT_EQ(bodyOf(front)->m_force.y.raw(), 200 * 60);
        // From behind: still the facing way horizontally, the blast's way vertically.
        EXPECT_EQ(bodyOf(back)->m_force.x.raw(), x);
        EXPECT_EQ(bodyOf(back)->m_force.y.raw(), -200 * 60);
        EXPECT_EQ(bodyOf(front)->m_torque.raw(), 0);
        EXPECT_EQ(bodyOf(attacker)->m_force.x.raw(), 0);
        EXPECT_EQ(bodyOf(wall)->m_force.x.raw(), 0);
        EXPECT_EQ(bodyOf(wall)->m_force.y.raw(), 0);
    }
}

// The level factor is applied and truncated before the multiplication by 60: (4096 * 91750) >> 16
// is 5734, which gives 344040 raw.
TEST_F(ShockWaves, ImpulseCappedByMassTimesLimitAndScaledByLevel)
{
    kv::GameObject* attacker = unit(1, 0, 0.0f, 0.5f, 2, 6);
    kv::GameObject* victim = unit(1, 1, 1.0f);
    kv::FightShockWaveListener listener;
    listener.impulseLimit = b2Fixed::fromInt(100);
    listener.source = attacker;
    // Six levels ahead: factor 1.4 (91750).
    report(listener, victim, raw(0, 0x1000));
    EXPECT_EQ(bodyOf(victim)->m_force.y.raw(), ((0x1000 * 91750) >> 16) * 60);
    bodyOf(victim)->m_force = b2Vec2();
    // The roles are swapped and the limit is tiny, so an impulse of 1.0 is cut to mass * 1/256.
    // With a mass of 1.0 that would be 256 raw, a force of 15360 raw. No level factor appears in
    // the capped result.
    listener.source = victim;
    listener.impulseLimit = b2Fixed::fromRaw(0x100);
    report(listener, attacker, raw(0, 0x10000));
    const b2Fixed cap = bodyOf(attacker)->GetMass() * b2Fixed::fromRaw(0x100);
    EXPECT_EQ(bodyOf(attacker)->m_force.y.raw(), (cap * b2Fixed::fromInt(60)).raw());
}

TEST_F(ShockWaves, GroundWaveThrowsUpNearbyUnitsOnTheGroundOnly)
{
    kv::GameObject* source = unit(1, 0, 0.0f);
    kv::GameObject* near = unit(1, 1, 2.0f);
    kv::GameObject* further = unit(1, 0, 14.0f);
    kv::GameObject* far = unit(1, 1, 17.0f);
    kv::GameObject* flying = unit(1, 1, 3.0f, 3.0f);
    kv::GameObject* fixedUnit = unit(1, 1, 4.0f, 0.5f, 0);
    match.units->groundShockWave(source, b2Vec2(), 2, 0);
    const int32_t vNear = bodyOf(near)->GetLinearVelocity().y.raw();
    const int32_t vFurther = bodyOf(further)->GetLinearVelocity().y.raw();
    EXPECT_GT(vNear, vFurther);
    EXPECT_GT(vFurther, 0);
    EXPECT_LE(vNear, 0x80000);
    for (kv::GameObject* o : {source, far, flying, fixedUnit}) {
        EXPECT_EQ(bodyOf(o)->GetLinearVelocity().y.raw(), 0);
    }
}

} // namespace
