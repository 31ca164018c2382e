/*
 * Checks CompMover and CompAngularVelocity against a real physics world, one tick at a time. Each
 * test adds a body, attaches one component to it, then calls tick and onContact by hand.
 * Parameters go in as saved words, and a reset has to follow before the component works with them.
 * Results are read back from the component's counters and from the body, where motion shows only
 * after a physics step. Expected values are mostly raw 16.16 fixed-point numbers, so 65536 is 1.0.
 */
#include "battle/world/BodyHelpers.h"
#include "battle/common/FixedConvert.h"
#include "battle/components/types/CompAngularVelocity.h"
#include "battle/components/types/CompMover.h"
#include "battle/world/ContactEvent.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2World.h"
#include "support/BattleWorldFixture.h"
#include "support/ComponentRecord.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using battletest::BattleWorld;

template <class T>
T* attach(BattleWorld& scene, kv::GameObject* o, int type, uint32_t flags)
{
    // The flags go into saved word 0 before the reset, so that resetData starts the component with
    // them. A flag written after it would wait for another reset.
    auto* c = static_cast<T*>(kv::createComponent(scene.world.registry(), o, type, 0, true));
    c->setSavedWord(0, flags);
    o->addComponent(c);
    c->resetData(&scene.world);
    return c;
}

void setSavedFloat(kv::Component* c, int word, float v)
{
    // A saved word holds the float's bit pattern, not a fixed-point value. The reset that follows
    // is given no world, unlike the one in attach.
    c->setSavedWord(word, kv::floatBits(v));
    c->resetData(nullptr);
}

kv::ContactEvent contact(float impulse, float nx, float ny)
{
    // Builds a one-point BEGIN contact. Tests choose just the impulse and the normal, the two
    // inputs that the contact rules here depend on.
    kv::ContactEvent e;
    e.kind = kv::ContactEvent::BEGIN;
    e.normalImpulse[0] = b2Fixed::fromFloat(impulse);
    e.pointCount = 1;
    e.setWorldManifold().normal = b2Vec2(b2Fixed::fromFloat(nx), b2Fixed::fromFloat(ny));
    return e;
}

TEST(CompMover, RisesAlongASineOverTheDurationThenStops)
{
    BattleWorld scene;
    kv::GameObject* o = scene.addBody(BattleWorld::BOX, 1.0f, 2.0f, 1);  // kinematic: no gravity
    auto* mover = attach<kv::CompMover>(scene, o, 23, 1);
    std::vector<float> heights;
    for (int tick = 1; tick <= 62; ++tick) {
        // The tick comes before the step because the component sets the body's velocity and the
        // step turns it into movement.
        mover->tick(nullptr);
        scene.world.physics().step();
        heights.push_back(kv::physicalBodyOf(o)->GetPosition().y.toFloat() - 2.0f);
    }
    // Index 29 is tick 30, half of the 60-tick rise. A quarter sine gives 3.0 * sin(pi / 4), about
    // 2.12, where a linear move would give 1.5.
    EXPECT_NEAR(heights[29], 3.0f * std::sin(3.14159265f / 4.0f), 0.01f);
    EXPECT_NEAR(heights[59], 3.0f, 0.01f);
    for (size_t i = 1; i < 60; ++i) {
        EXPECT_GT(heights[i], heights[i - 1]);
    }
    EXPECT_EQ(kv::physicalBodyOf(o)->GetLinearVelocity().y.raw(), 0);
    EXPECT_EQ(heights[61], heights[60]);
    // A reset keeps the elapsed time: the move runs once per object.
    const int32_t elapsed = mover->moveElapsed();
    // Each tick adds 1092, which is 65536 / 60 rounded down. Sixty ticks make 65520, just short of
    // 1.0, so the stop is checked on the ticks after that. The count goes on after the move has
    // ended.
    EXPECT_EQ(elapsed, 62 * 1092);
    mover->resetData(&scene.world);
    EXPECT_EQ(mover->moveElapsed(), elapsed);
    // A slippery owner is left alone.
    o->flags |= kv::GameObject::FLAG_SLIPPERY;
    mover->tick(nullptr);
    EXPECT_EQ(mover->moveElapsed(), elapsed);
}

TEST(CompAngularVelocity, SpeedFactorRampsPerUnitTypeAndHeadOnHitsDropIt)
{
    struct Case {
        int8_t unitType;
        int32_t step;
    };
    // Unit type 38 regains speed at half the step of type 5: 655 a tick against 1310.
    for (const Case& c : {Case{38, 655}, Case{5, 1310}}) {
        BattleWorld scene;
        kv::GameObject* o = scene.addBody(BattleWorld::BOX, 0, 5.0f, 2, 0);
        o->unitType = c.unitType;
        auto* drive = attach<kv::CompAngularVelocity>(scene, o, 13, 0x201);
        setSavedFloat(drive, kv::CompAngularVelocity::DRIVE_FORCE, 1.0f);
        // Travel is along +x, so the contact normal's x component alone decides whether a hit is
        // head-on. The impulse is 0 in both contacts and plays no part.
        kv::physicalBodyOf(o)->SetLinearVelocity(b2Vec2(b2Fixed::fromInt(2), b2Fixed()));
        kv::GameObject other;
        // Straight ahead (o = 1.0): the factor drops to 0.
        drive->onContact(nullptr, &other, contact(0, 1.0f, 0));
        EXPECT_EQ(drive->speedFactor(), 0);
        drive->tick(nullptr);
        drive->tick(nullptr);
        EXPECT_EQ(drive->speedFactor(), 2 * c.step);
        // Against the direction of travel: unchanged.
        drive->onContact(nullptr, &other, contact(0, -1.0f, 0));
        EXPECT_EQ(drive->speedFactor(), 2 * c.step);
        // More ticks than either step needs, so that both unit types end on the same cap and the
        // ramp is shown to be clamped.
        for (int i = 0; i < 300; ++i) {
            drive->tick(nullptr);
        }
        EXPECT_EQ(drive->speedFactor(), kv::CompAngularVelocity::MAX_SPEED_FACTOR);
    }
}

TEST(CompAngularVelocity, InTheAirItLosesSpeedAndDoesNotDrive)
{
    BattleWorld scene;
    kv::GameObject* o = scene.addBody(BattleWorld::BOX, 0, 5.0f, 2, 0);
    auto* drive = attach<kv::CompAngularVelocity>(scene, o, 13, 0x203);
    setSavedFloat(drive, kv::CompAngularVelocity::DRIVE_FORCE, 3.0f);
    drive->tick(nullptr);
    drive->tick(nullptr);
    // With no contact the factor starts at its maximum and loses 1310 a tick, 2620 after two.
    EXPECT_EQ(drive->speedFactor(), kv::CompAngularVelocity::MAX_SPEED_FACTOR - 2 * 1310);
    scene.world.physics().step();
    // A drive force of 3.0 is set, yet the x velocity stays exactly 0 after the step.
    EXPECT_EQ(kv::physicalBodyOf(o)->GetLinearVelocity().x.raw(), 0);
}

TEST(CompAngularVelocity, HardLandingRecoversOver90Ticks)
{
    BattleWorld scene;
    kv::GameObject* o = scene.addBody(BattleWorld::BOX, 0, 5.0f, 2, 0);
    auto* drive = attach<kv::CompAngularVelocity>(scene, o, 13, 0x81);
    setSavedFloat(drive, kv::CompAngularVelocity::TARGET_SPIN, 5.0f);
    setSavedFloat(drive, kv::CompAngularVelocity::SPIN_STEP, 5.0f);
    // Three landings test one condition each: 31.0 is too weak even straight on, 40.0 on a slanted
    // normal does not count, and 40.0 straight on starts the recovery.
    drive->onContact(nullptr, nullptr, contact(31.0f, 0, -1.0f));
    EXPECT_EQ(drive->recoveryTicks(), 0);
    drive->onContact(nullptr, nullptr, contact(40.0f, 0, -0.5f));
    EXPECT_EQ(drive->recoveryTicks(), 0);
    drive->onContact(nullptr, nullptr, contact(40.0f, 0, -1.0f));
    EXPECT_EQ(drive->recoveryTicks(), 90);
    // 262144 is 4.0 in 16.16, the damping at the start of the recovery.
    EXPECT_EQ(kv::physicalBodyOf(o)->GetLinearDamping().raw(), 262144);
    for (int i = 0; i < 45; ++i) {
        drive->tick(nullptr);
    }
    const int32_t base = kv::fixed(0.1f);
    // Damping blends from 4.0 back to the base of 0.1 as the ticks run out. After 45 of 90 each
    // end weighs half: 0.05 + 2.0 = 2.05, and 131072 is the 2.0.
    EXPECT_EQ(kv::physicalBodyOf(o)->GetLinearDamping().raw(), (65536 - 32768) * base / 65536 + 131072);
    // No spin correction while recovering.
    scene.world.physics().step();
    EXPECT_EQ(kv::physicalBodyOf(o)->GetAngularVelocity().raw(), 0);

    kv::GameObject bare;
    kv::CompAngularVelocity copy(&bare, false);
    // The record is taken halfway through the recovery, so the copy has to restore a running
    // counter and not a zero.
    EXPECT_EQ(battletest::roundTripRecord(*drive, copy), 40u);
    EXPECT_EQ(copy.recoveryTicks(), 45);
    EXPECT_EQ(copy.speedFactor(), drive->speedFactor());
}

} // namespace
