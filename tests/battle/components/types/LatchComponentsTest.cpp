#include "battle/components/types/CompCriticalDamage.h"
#include "battle/components/types/CompJumper.h"
#include "battle/components/types/CompSnatcher.h"
#include "battle/components/types/CompSticky.h"
#include "physics/dynamics/joints/b2Joint.h"
#include "support/MicroBattle.h"

#include <gtest/gtest.h>

namespace {

using battletest::MicroBattle;
using battletest::MicroObject;
using kv::CompSticky;

b2Vec2 at(float x, float y)
{
    return b2Vec2(b2Fixed::fromFloat(x), b2Fixed::fromFloat(y));
}

// The separation is taken out before the weld: half from each dynamic
// body, all from the owner against a static one.
TEST(StickyLatch, WeldSeparatesBodiesBeforeJoining)
{
    struct Case {
        int targetType;
        int32_t ownerShift;
        int32_t targetShift;
    };
    const int32_t s = -0x2000;
    for (const Case& c : {Case{2, s / 2, -s / 2}, Case{0, s, 0}}) {
        MicroBattle battle;
        auto objects = battle.load({MicroObject("box", 0, 5.0f, 2).with(CompSticky::TYPE, 1),
                                    MicroObject("box", 0, 6.0f, c.targetType)});
        b2Body* a = MicroBattle::bodyOf(objects[0]);
        b2Body* b = MicroBattle::bodyOf(objects[1]);
        const int32_t ay = a->GetPosition().y.raw();
        const int32_t by = b->GetPosition().y.raw();
        auto* sticky = MicroBattle::comp<CompSticky>(objects[0]);
        ASSERT_TRUE(sticky->attach(&battle.match, objects[1], b, at(0, 5.5f), at(0, 1.0f), s));
        EXPECT_EQ(a->GetPosition().y.raw() - ay, c.ownerShift);
        EXPECT_EQ(b->GetPosition().y.raw() - by, c.targetShift);
        ASSERT_EQ(sticky->latches().size(), 1u);
        EXPECT_EQ(sticky->latches()[0].joint->GetType(), e_weldJoint);
        EXPECT_EQ(sticky->latches()[0].joint->GetUserData(), static_cast<kv::Component*>(sticky));
    }
}

// With the list kept, a latch lets go on the tick its count reaches
// HoldTicks, is dropped on the tick the count reaches HoldTicks + 60 and
// only then re-arms; HoldTicks 0 never lets go. The release sets the
// critical-damage latch back and damages the target.
TEST(StickyLatch, HoldReleaseAndRemovalTicks)
{
    for (float hold : {120.0f, 0.0f}) {
        MicroBattle battle;
        auto objects = battle.load(
            {MicroObject("box", 0, 5.0f, 2)
                 .with(CompSticky::TYPE, CompSticky::FLAG_MANY, {{CompSticky::HOLD_TICKS, hold}})
                 .with(kv::CompCriticalDamage::TYPE, 1)
                 .unit(1),
             MicroObject("box", 0, 6.0f, 2).side(1).unit(2)});
        objects[1]->health = 1000000;
        auto* sticky = MicroBattle::comp<CompSticky>(objects[0]);
        ASSERT_TRUE(sticky->attach(&battle.match, objects[1], MicroBattle::bodyOf(objects[1]), at(0, 5.5f),
                                   at(0, 1.0f), 0));
        auto* critical = MicroBattle::comp<kv::CompCriticalDamage>(objects[0]);
        EXPECT_EQ(critical->liveWord(kv::CompCriticalDamage::LATCHED), battletest::floatWord(1.0f));
        int released = -1;
        int removed = -1;
        for (int tick = 1; tick <= 200; ++tick) {
            sticky->tick(&battle.match);
            if (released < 0 && !sticky->latches().empty() && sticky->latches()[0].joint == nullptr) {
                released = tick;
                EXPECT_EQ(sticky->liveWord(0) & CompSticky::FLAG_ARMED, 0u);
            }
            if (removed < 0 && sticky->latches().empty()) {
                removed = tick;
                EXPECT_NE(sticky->liveWord(0) & CompSticky::FLAG_ARMED, 0u);
            }
        }
        if (hold == 0.0f) {
            EXPECT_EQ(released, -1);
            EXPECT_EQ(removed, -1);
            continue;
        }
        EXPECT_EQ(released, 120);
        EXPECT_EQ(removed, 180);
        EXPECT_EQ(critical->liveWord(kv::CompCriticalDamage::LATCHED), battletest::floatWord(0.0f));
        EXPECT_EQ(battle.match.world->physics().world()->GetJointCount(), 0);
    }
}

// The contact path: ended and sensor contacts pass; a second contact with
// a latched target only consumes the contact; a contact without the other
// body consumes it and latches nothing.
TEST(StickyLatch, ContactsConsumeWithoutSecondJoint)
{
    MicroBattle battle;
    auto objects = battle.load(
        {MicroObject("box", 0, 5.0f, 2)
             .with(CompSticky::TYPE, CompSticky::FLAG_ARMED | CompSticky::FLAG_MANY | CompSticky::FLAG_STAY_ARMED),
         MicroObject("box", 0, 6.0f, 2).side(1), MicroObject("none", 3.0f, 6.0f, 2).side(1)});
    auto* sticky = MicroBattle::comp<CompSticky>(objects[0]);
    kv::ContactEvent ended = MicroBattle::contact(kv::ContactEvent::END, objects[0], objects[1], at(0, 5.5f));
    EXPECT_EQ(sticky->onContact(&battle.match, objects[1], ended), 0);
    kv::ContactEvent begin = MicroBattle::contact(kv::ContactEvent::BEGIN, objects[0], objects[1], at(0, 5.5f));
    begin.sensor = 1;
    EXPECT_EQ(sticky->onContact(&battle.match, objects[1], begin), 0);
    begin.sensor = 0;
    EXPECT_EQ(sticky->onContact(&battle.match, objects[1], begin), 1);
    EXPECT_EQ(sticky->onContact(&battle.match, objects[1], begin), 1);
    EXPECT_EQ(sticky->latches().size(), 1u);
    EXPECT_EQ(battle.match.world->physics().world()->GetJointCount(), 1);
    kv::ContactEvent bodiless = MicroBattle::contact(kv::ContactEvent::BEGIN, objects[0], objects[2], at(3.0f, 6.0f));
    bodiless.fixtureB = nullptr;
    EXPECT_EQ(sticky->onContact(&battle.match, objects[2], bodiless), 1);
    EXPECT_EQ(sticky->latches().size(), 1u);
    EXPECT_EQ(CompSticky::firstLatchTarget(objects[0]), objects[1]);
    sticky->releaseAll(battle.match.world);
    EXPECT_TRUE(sticky->latches().empty());
    EXPECT_EQ(battle.match.world->physics().world()->GetJointCount(), 0);
    EXPECT_EQ(CompSticky::firstLatchTarget(objects[0]), nullptr);
}

// A rope latch anchors on the target at the contact point in its frame;
// destroying the joint through the world drops the latch and re-arms.
TEST(StickyLatch, RopeAnchorsAndWorldDestructionDropsLatch)
{
    MicroBattle battle;
    auto objects =
        battle.load({MicroObject("box", 0, 5.0f, 2)
                         .with(CompSticky::TYPE, CompSticky::FLAG_ARMED | CompSticky::FLAG_LONG_ROPE, {},
                               {{CompSticky::JOINT_KIND, CompSticky::JOINT_ROPE}})
                         .unit(7),
                     MicroObject("box", 2.0f, 5.0f, 2).side(1)});
    auto* sticky = MicroBattle::comp<CompSticky>(objects[0]);
    kv::ContactEvent begin = MicroBattle::contact(kv::ContactEvent::BEGIN, objects[0], objects[1], at(1.5f, 5.25f));
    ASSERT_EQ(sticky->onContact(&battle.match, objects[1], begin), 1);
    ASSERT_EQ(sticky->latches().size(), 1u);
    b2Joint* rope = sticky->latches()[0].joint;
    EXPECT_EQ(rope->GetType(), e_ropeJoint);
    EXPECT_NEAR(rope->GetAnchorB().x.toFloat(), 1.5f, 0.001f);
    EXPECT_NEAR(rope->GetAnchorB().y.toFloat(), 5.25f, 0.001f);
    EXPECT_NEAR(rope->GetAnchorA().y.toFloat(), 4.25f, 0.001f);
    EXPECT_EQ(battle.sounds.of(battletest::RecordingBattleSounds::ATTACH), std::vector<int>({7}));
    ASSERT_TRUE(battle.match.units->removeUnit(battle.match.world, objects[1]));
    battle.match.world->flushRemovals();
    EXPECT_TRUE(sticky->latches().empty());
    EXPECT_NE(sticky->liveWord(0) & CompSticky::FLAG_ARMED, 0u);
}

// A sticky that drives a snatcher but has none reports the content error
// and skips the use.
TEST(StickyLatch, MissingSnatcherIsReportedNotUsed)
{
    MicroBattle battle;
    auto objects = battle.load({MicroObject("box", 0, 5.0f, 2).with(CompSticky::TYPE, CompSticky::FLAG_DRIVE_SNATCHER)});
    battle.step();
    ASSERT_FALSE(battle.listener.missing.empty());
    EXPECT_EQ(battle.listener.missing[0].object, objects[0]);
    EXPECT_EQ(battle.listener.missing[0].type, CompSticky::TYPE);
    EXPECT_EQ(battle.listener.missing[0].companion, kv::CompSnatcher::TYPE);
}

// The pull grows by fixed(PullGrowth) a tick while slower than PullSpeed
// and stops at 1.0; the force applied is the pull of before the growth.
TEST(Snatcher, PullGrowsToOneAndPushesWithPreviousPull)
{
    MicroBattle battle;
    auto objects = battle.load(
        {MicroObject("box", 0, 5.0f, 2)
             .with(CompSticky::TYPE, CompSticky::FLAG_DRIVE_SNATCHER)
             .with(kv::CompSnatcher::TYPE, 1,
                   {{kv::CompSnatcher::PULL_GROWTH, 0.1f}, {kv::CompSnatcher::PULL_FORCE, 2.0f},
                    {kv::CompSnatcher::PULL_SPEED, 5.0f}})
             .side(0),
         MicroObject("box", 0, 6.0f, 2).side(1)});
    auto* sticky = MicroBattle::comp<CompSticky>(objects[0]);
    auto* snatcher = MicroBattle::comp<kv::CompSnatcher>(objects[0]);
    b2Body* a = MicroBattle::bodyOf(objects[0]);
    snatcher->tick(&battle.match);
    EXPECT_EQ(snatcher->pull(), 0);  // nothing latched
    ASSERT_TRUE(sticky->attach(&battle.match, objects[1], MicroBattle::bodyOf(objects[1]), at(0, 5.5f), at(0, 1.0f), 0));
    int32_t previous = 0;
    for (int tick = 1; tick <= 12; ++tick) {
        a->m_force = b2Vec2();
        a->SetLinearVelocity(b2Vec2(b2Fixed::fromRaw(0x8000), b2Fixed()));
        snatcher->tick(&battle.match);
        EXPECT_EQ(snatcher->pull(), tick <= 10 ? 6553 * tick : 65536) << tick;
        EXPECT_EQ(a->m_force.x.raw(), static_cast<int32_t>((static_cast<int64_t>(previous) * 0x20000) >> 16));
        previous = snatcher->pull();
    }
    // Moving back: the pull decays to the floor.
    snatcher->setLiveWord(kv::CompSnatcher::PULL_DECAY, battletest::floatWord(0.5f));
    a->SetLinearVelocity(b2Vec2(b2Fixed::fromRaw(-0x10000), b2Fixed()));
    snatcher->tick(&battle.match);
    EXPECT_EQ(snatcher->pull(), 65536 - 32768);
}

// The jumper waits out its cooldown, then leaps at an enemy in range while
// touching; latched onto a team's unit it leaps back at a quarter speed and
// lets go.
TEST(Jumper, CooldownThenLeapAndLatchedLeapBack)
{
    for (bool latched : {false, true}) {
        MicroBattle battle;
        auto objects = battle.load(
            {MicroObject("box", 0, 5.0f, 2).with(kv::CompJumper::TYPE, 1).with(CompSticky::TYPE, 0).side(0),
             MicroObject("box", 4.0f, 4.5f, 0).side(1).unit(2)});
        auto* jumper = MicroBattle::comp<kv::CompJumper>(objects[0]);
        auto* sticky = MicroBattle::comp<CompSticky>(objects[0]);
        b2Body* body = MicroBattle::bodyOf(objects[0]);
        if (latched) {
            ASSERT_TRUE(sticky->attach(&battle.match, objects[1], MicroBattle::bodyOf(objects[1]), at(1.0f, 5.0f),
                                       at(1.0f, 0), 0));
        }
        for (int i = 0; i < 60; ++i) {
            jumper->tick(&battle.match);
        }
        EXPECT_EQ(jumper->cooldown(), 0);
        jumper->tick(&battle.match);  // not touching: nothing
        EXPECT_EQ(body->GetLinearVelocity().x.raw(), 0);
        jumper->onContact(&battle.match, objects[1],
                          MicroBattle::contact(kv::ContactEvent::BEGIN, objects[0], objects[1]));
        ASSERT_TRUE(jumper->touching());
        jumper->tick(&battle.match);
        EXPECT_EQ(jumper->cooldown(), 20);
        const b2Vec2 v = body->GetLinearVelocity();
        // Speed 3.0 (or 0.75) over the mass, towards the target (or away).
        const float speed = (latched ? 0.75f : 3.0f) * body->GetInvMass().toFloat();
        EXPECT_NEAR(v.Length().toFloat(), speed, 0.01f);
        EXPECT_EQ(v.x.raw() > 0, !latched);
        EXPECT_TRUE(sticky->latches().empty());
        // Carrying a sticky, a leap always leaves the ground.
        EXPECT_FALSE(jumper->touching());
    }
}

} // namespace
