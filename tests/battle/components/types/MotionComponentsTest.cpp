#include "battle/components/types/CompBalancer.h"
#include "battle/components/types/CompChest.h"
#include "battle/components/types/CompJointRevolute.h"
#include "battle/components/types/CompMagnet.h"
#include "battle/components/types/CompVisual.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"
#include "support/MicroBattle.h"

#include <gtest/gtest.h>

namespace {

using battletest::MicroBattle;
using battletest::MicroObject;
using kv::CompMagnet;

// On 1 s, off 2 s: off (drawing mode 6) on ticks 1..119 of each 180-tick
// cycle, on (8) on ticks 120..180, the count back to 0 on the 180th.
TEST(Magnet, OnOffCycle)
{
    MicroBattle battle;
    auto objects = battle.load({MicroObject("box", 0, 5.0f, 0)
                                    .with(kv::CompVisual::TYPE, 1)
                                    .with(CompMagnet::TYPE, 1, {{CompMagnet::ON_SECONDS, 1.0f}, {CompMagnet::OFF_SECONDS, 2.0f}})});
    auto* magnet = MicroBattle::comp<CompMagnet>(objects[0]);
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (int tick = 1; tick <= 180; ++tick) {
            magnet->tick(&battle.match);
            ASSERT_EQ(objects[0]->visual->savedWord(2), tick < 120 ? CompMagnet::VISUAL_OFF : CompMagnet::VISUAL_ON)
                << tick;
            ASSERT_EQ(magnet->cycleCount(), tick == 180 ? 0 : tick);
        }
    }
    EXPECT_TRUE(battle.listener.missing.empty());
}

TEST(Magnet, CycleWithoutVisualIsReported)
{
    MicroBattle battle;
    auto objects = battle.load({MicroObject("box", 0, 5.0f, 0).with(CompMagnet::TYPE, 1, {{CompMagnet::ON_SECONDS, 1.0f}})});
    battle.step();
    ASSERT_EQ(battle.listener.missing.size(), 1u);
    EXPECT_EQ(battle.listener.missing[0].companion, kv::CompVisual::TYPE);
}

// A repelling magnet treats units nearer than 2.0 as at 2.0; an attracting
// one leaves units nearer than 2.5 alone and pulls farther ones in; units
// outside the radius, of a side below -1 or marked 0x8000 feel nothing.
TEST(Magnet, RepelFloorAttractDeadZoneAndFilters)
{
    struct Case {
        uint32_t flags;
        float x;
        int8_t side;
        uint16_t levelFlags;
        int32_t expectX;  // 0: none; 1: positive; -1: negative
    };
    const Case cases[] = {
        {1, 1.0f, 1, 0, 1}, {1, 2.0f, 1, 0, 1},   {3, 2.4f, 1, 0, 0},      {3, 3.0f, 1, 0, -1},
        {1, 7.0f, 1, 0, 0}, {1, 1.0f, -2, 0, 0}, {1, 1.0f, 1, 0x8000, 0}, {5, 1.0f, 0, 0, 0},
    };
    int32_t repelAtOne = 0;
    int32_t repelAtTwo = 0;
    for (const Case& c : cases) {
        MicroBattle battle;
        auto objects = battle.load({MicroObject("box", 0, 5.0f, 0).with(CompMagnet::TYPE, c.flags).side(0),
                                    MicroObject("box", c.x, 5.0f, 2).side(c.side).flags(c.levelFlags)});
        b2Body* unit = MicroBattle::bodyOf(objects[1]);
        if (c.side < -1) {
            battle.match.units->units().push_back(objects[1]);
        }
        unit->m_force = b2Vec2();
        MicroBattle::comp<CompMagnet>(objects[0])->tick(&battle.match);
        const int32_t fx = unit->m_force.x.raw();
        EXPECT_EQ(fx == 0 ? 0 : (fx > 0 ? 1 : -1), c.expectX) << c.flags << " " << c.x;
        if (c.flags == 1 && c.side == 1 && c.levelFlags == 0 && c.x <= 2.0f) {
            (c.x == 1.0f ? repelAtOne : repelAtTwo) = fx;
        }
    }
    EXPECT_EQ(repelAtOne, repelAtTwo);
    EXPECT_NE(repelAtOne, 0);
    if (::testing::Test::HasFailure()) {
        return;
    }
    // The repel force at 2.0: -10 × 2^32 / 2.0 >> 16 = -5.0 per unit of
    // direction, times the unit's mass capped at 1.0 (away: +x here).
    EXPECT_EQ(repelAtTwo, 5 * 65536);
}

// Zero error and no spin: no torque. A body tilted one way gets torque the
// other way; the error is wrapped into about [-pi, pi).
TEST(Balancer, AngleErrorWrapsAndZeroGivesNoTorque)
{
    EXPECT_EQ(kv::CompBalancer::angleError(0, 0, 0, 60 * 65536), 0);
    EXPECT_EQ(kv::CompBalancer::angleError(0x8000, 0, 0, 60 * 65536), -0x8000);
    EXPECT_EQ(kv::CompBalancer::angleError(-0x8000, 0, 0, 60 * 65536), 0x8000);
    // Two turns away is no error at all; a half turn plus a bit wraps round.
    EXPECT_EQ(kv::CompBalancer::angleError(2 * 411774, 0, 0, 60 * 65536), 0);
    EXPECT_GT(kv::CompBalancer::angleError(205887 + 0x8000, 0, 0, 60 * 65536), 0);

    for (float angle : {0.0f, 0.5f}) {
        MicroBattle battle;
        MicroObject o("box", 0, 5.0f, 2);
        o.source.rotation = {0.0f, 0.0f, -angle, 1.0f};
        o.with(kv::CompBalancer::TYPE, kv::CompBalancer::FLAG_ENABLED | kv::CompBalancer::FLAG_BALANCE);
        auto objects = battle.load({o});
        b2Body* body = MicroBattle::bodyOf(objects[0]);
        body->SetTransform(body->GetPosition(), b2Fixed::fromFloat(angle));
        body->m_torque = b2Fixed();
        MicroBattle::comp<kv::CompBalancer>(objects[0])->tick(&battle.match);
        if (angle == 0.0f) {
            EXPECT_EQ(body->m_torque.raw(), 0);
        } else {
            EXPECT_LT(body->m_torque.raw(), 0);
        }
    }
}

// In motor mode the balancer drives its hinge's motor towards body B
// (clamped to BalanceMax); without a hinge component it reports it.
TEST(Balancer, MotorModeDrivesHingeOrReportsIt)
{
    MicroBattle battle;
    auto objects = battle.load(
        {MicroObject("box", 0, 5.0f, 2)
             .with(kv::CompBalancer::TYPE, kv::CompBalancer::FLAG_ENABLED, {{kv::CompBalancer::BALANCE_MAX, 3.0f}})
             .with(kv::CompJointRevolute::TYPE, kv::CompJointRevolute::FLAG_MOTOR)
             .link({0, 1}),
         MicroObject("box", 0.1f, 6.0f, 2), MicroObject("box", 5.0f, 5.0f, 2).with(kv::CompBalancer::TYPE, 1)});
    auto* hinge = MicroBattle::comp<kv::CompJointRevolute>(objects[0]);
    ASSERT_NE(hinge->joint(), nullptr);
    MicroBattle::comp<kv::CompBalancer>(objects[0])->tick(&battle.match);
    // dx 0.1 at gain 10: 1.0 (within the maximum).
    EXPECT_NEAR(static_cast<b2RevoluteJoint*>(hinge->joint())->GetMotorSpeed().toFloat(), 1.0f, 0.001f);
    MicroBattle::comp<kv::CompBalancer>(objects[2])->tick(&battle.match);
    ASSERT_EQ(battle.listener.missing.size(), 1u);
    EXPECT_EQ(battle.listener.missing[0].companion, kv::CompJointRevolute::TYPE);
}

// The chest is pushed back inside ±8.0 with five times the overshoot, not
// at the bound itself; a bounce adds BounceImpulse / mass upwards once.
TEST(Chest, KeptInsideAndBounced)
{
    struct Case {
        float x;
        float force;
    };
    for (const Case& c : {Case{8.0f, 0.0f}, Case{9.0f, -5.0f}, Case{-8.5f, 2.5f}, Case{0.0f, 0.0f}}) {
        MicroBattle battle;
        auto objects = battle.load({MicroObject("box", c.x, 5.0f, 2).with(kv::CompChest::TYPE, 1)});
        b2Body* body = MicroBattle::bodyOf(objects[0]);
        body->m_force = b2Vec2();
        MicroBattle::comp<kv::CompChest>(objects[0])->tick(&battle.match);
        EXPECT_EQ(body->m_force.x.raw(), b2Fixed::fromFloat(c.force).raw()) << c.x;
    }
    MicroBattle battle;
    auto objects = battle.load({MicroObject("box", 0, 5.0f, 2).with(kv::CompChest::TYPE, 1)});
    auto* chest = MicroBattle::comp<kv::CompChest>(objects[0]);
    b2Body* body = MicroBattle::bodyOf(objects[0]);
    chest->requestBounce();
    chest->tick(&battle.match);
    EXPECT_EQ(body->GetLinearVelocity().y.raw(),
              static_cast<int32_t>((static_cast<int64_t>(body->GetInvMass().raw()) * 10 * 65536) >> 16));
    EXPECT_EQ(chest->bounceCountdown(), 9);
    chest->tick(&battle.match);
    EXPECT_EQ(chest->bounceCountdown(), 8);
}

} // namespace
