#include "battle/components/types/BehaviourMatch.h"
#include "battle/components/types/CompBalancer.h"
#include "battle/components/types/CompLaser.h"
#include "battle/components/types/CompSticky.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/joints/b2WeldJoint.h"
#include "support/ComponentRecord.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using behaviourtest::BehaviourMatch;
using behaviourtest::LayeredResources;
using kv::CompLaser;

class Laser : public BehaviourMatch {
protected:
    // A weightless laser of the side at (x, groundY + up), with a balancer
    // (disabled: only its target angle is read) when asked.
    CompLaser* laser(float x, float up, int8_t side = 0, bool balancer = false)
    {
        const float groundY = static_cast<float>(match.groundTop) / 65536.0f;
        laserUnit = addUnit(LayeredResources::CIRCLE, x, groundY + up, side, 36);
        static_cast<kv::CompPhysical*>(laserUnit->physical)->saved().gravityScale = 0.0f;
        auto* c = addBehaviour<CompLaser>(laserUnit, 32, 1);
        if (balancer) {
            addBehaviour<kv::CompBalancer>(laserUnit, kv::CompBalancer::TYPE, 0);
        }
        finish(laserUnit);
        return c;
    }
    enum Load { EMPTY, LATCHED, JOINED };
    // A static carrier of side 0 with a sticky component; LATCHED: its sticky
    // holds a unit; JOINED: a unit welded on by other means.
    kv::GameObject* carrier(float x, float up, Load load)
    {
        const float groundY = static_cast<float>(match.groundTop) / 65536.0f;
        kv::GameObject* o = addUnit(LayeredResources::BOX, x, groundY + up, 0, CompLaser::CARRIER_UNIT, 0);
        // The carrier kit's sticky: armed, units only (never the laser, 36), many latches.
        auto* sticky = static_cast<kv::CompSticky*>(kv::createComponent(match.world->registry(), o, 15, 0, true));
        sticky->setSavedWord(0, 0x13);
        o->addComponent(sticky);
        finish(o);
        if (load != EMPTY) {
            kv::GameObject* stuck = addUnit(LayeredResources::BOX, x, groundY + up + 1.0f, -1, 9, 2);
            finish(stuck);
            if (load == LATCHED) {
                const b2Vec2 point = bodyOf(o)->GetPosition() + b2Vec2(b2Fixed(), b2Fixed::fromRaw(32768));
                EXPECT_TRUE(sticky->attach(&match, stuck, bodyOf(stuck), point, b2Vec2(b2Fixed(), b2Fixed::fromInt(1)), 0));
            } else {
                b2WeldJointDef def;
                def.Initialize(bodyOf(o), bodyOf(stuck), bodyOf(o)->GetPosition());
                match.world->physics().world()->CreateJoint(&def);
            }
        }
        return o;
    }
    kv::GameObject* laserUnit = nullptr;
};

TEST_F(Laser, WithoutACarrierItCruisesToTheEnemyHalfAndTurnsItsBeamSlowly)
{
    startBattle();
    CompLaser* c = laser(-4.0f, 4.0f);
    float lastAngle = c->getAngle();
    float largestTurn = 0.0f;
    for (int i = 0; i < 900; ++i) {
        run(1);
        largestTurn = std::max(largestTurn, std::fabs(c->getAngle() - lastAngle));
        lastAngle = c->getAngle();
    }
    EXPECT_LE(largestTurn, 0.022f + 1e-6f);
    EXPECT_EQ(c->state(), CompLaser::SEEK);
    const b2Vec2 p = bodyOf(laserUnit)->GetPosition();
    EXPECT_GT(p.x.toFloat(), 20.0f - 4.6f);
    EXPECT_LT(std::fabs(p.x.toFloat() - 20.0f), 4.6f);

    kv::GameObject bare;
    CompLaser copy(&bare, false);
    EXPECT_EQ(battletest::roundTripRecord(*c, copy), 77u);
    EXPECT_EQ(copy.state(), c->state());
}

// The balancer points where the laser heads (0 down, pi/2 towards +x), and
// once at its cruise point towards its own side's rest: 0 for side 0, pi for side 1.
TEST_F(Laser, TurnsItsBalancerTowardsWhereItHeads)
{
    for (int8_t side : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(side));
        startBattle();
        const float towards = side == 1 ? -1.0f : 1.0f;
        laser(-4.0f * towards, 4.0f, side, true);
        const auto* balancer = static_cast<const kv::CompBalancer*>(laserUnit->getComponent(kv::CompBalancer::TYPE));
        run(1);
        EXPECT_NEAR(balancer->targetAngle() / 65536.0f, towards * 1.5708f, 0.4f);
        run(900);
        EXPECT_EQ(balancer->targetAngle(), side == 1 ? 205887 : 0);
        match.stop();
    }
}

TEST_F(Laser, DocksOnlyWithALoadedCarrierFiresAfter80TicksAndCoolsFor20)
{
    // Nothing held, or a unit joined but not by the carrier's sticky: no dock.
    for (Load load : {EMPTY, JOINED}) {
        startBattle();
        carrier(-6.0f, 3.0f, load);
        CompLaser* c = laser(-3.0f, 3.5f);
        run(300);
        EXPECT_EQ(c->state(), CompLaser::SEEK);
        EXPECT_EQ(c->target(), nullptr);
        match.stop();
    }

    startBattle();
    kv::GameObject* loaded = carrier(-6.0f, 3.0f, LATCHED);
    CompLaser* c = laser(-3.0f, 3.5f);
    int dockedAt = -1;
    int firedAt = -1;
    int seekAgainAt = -1;
    for (int i = 1; i <= 600 && seekAgainAt < 0; ++i) {
        run(1);
        if (dockedAt < 0 && c->state() == CompLaser::DOCK) {
            dockedAt = i;
            EXPECT_EQ(c->target(), loaded);
            ASSERT_EQ(match.world->objectLinks().size(), 1u);
        }
        if (firedAt < 0 && !unitSystem.spawns.empty()) {
            firedAt = i;
            EXPECT_EQ(unitSystem.spawns[0].unitType, CompLaser::BOLT_UNIT);
            EXPECT_NEAR(std::hypot(unitSystem.spawns[0].vx, unitSystem.spawns[0].vy) / 65536.0, 20.0, 0.01);
            EXPECT_EQ(c->state(), CompLaser::COOL);
        }
        if (firedAt > 0 && seekAgainAt < 0 && c->state() == CompLaser::SEEK) {
            seekAgainAt = i;
        }
    }
    ASSERT_GT(dockedAt, 0);
    EXPECT_EQ(firedAt - dockedAt, 80);
    EXPECT_EQ(seekAgainAt - firedAt, 20);
}

TEST_F(Laser, RemovingTheDockedCarrierCoolsAtOnceAndLowLasersAreLifted)
{
    startBattle();
    kv::GameObject* loaded = carrier(-6.0f, 3.0f, LATCHED);
    CompLaser* c = laser(-3.0f, 3.5f);
    for (int i = 0; i < 300 && c->state() != CompLaser::DOCK; ++i) {
        run(1);
    }
    ASSERT_EQ(c->state(), CompLaser::DOCK);
    match.world->removeObject(match.units->units(), loaded);
    EXPECT_EQ(c->state(), CompLaser::COOL);
    EXPECT_EQ(c->target(), nullptr);
    EXPECT_TRUE(match.world->objectLinks().empty());

    // Below y = -6.0 the lift adds at most 2.0 m/s a tick.
    bodyOf(laserUnit)->SetTransform(b2Vec2(b2Fixed(), b2Fixed::fromInt(-9)), b2Fixed());
    bodyOf(laserUnit)->SetLinearVelocity(b2Vec2());
    c->tick(&match);
    EXPECT_EQ(bodyOf(laserUnit)->GetLinearVelocity().y.raw(), 2 * 65536);
}

// Two lasers, one carrier whose sticky holds a unit and one empty, the
// second laser upright on its balancer: docking, charging, bolts and
// cooling over 400 ticks, every unit body at every tick.
TEST_F(Laser, MicroBattleDigest)
{
    auto play = [this]() {
        startBattle(13);
        unitSystem.spawns.clear();
        carrier(-6.0f, 3.0f, LATCHED);
        carrier(4.0f, 2.0f, EMPTY);
        laser(-3.0f, 3.5f);
        laser(0.0f, 6.0f, 0, true);
        // Its balancer keeps it upright towards where it heads.
        laserUnit->getComponent(kv::CompBalancer::TYPE)->setLiveWord(0, 0x3);
        Fnv1a<uint64_t> h;
        for (int tick = 0; tick < 400; ++tick) {
            run(1);
            foldUnits(h);
        }
        EXPECT_GE(unitSystem.spawns.size(), 2u);
        const uint64_t digest = h.value();
        match.stop();
        return digest;
    };
    const uint64_t first = play();
    EXPECT_EQ(play(), first);
    EXPECT_EQ(first, 291949902582517258ull);
}

} // namespace
