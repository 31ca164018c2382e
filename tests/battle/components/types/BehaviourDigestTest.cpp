/*
 * Plays short battles built in code and hashes their state tick by tick, so that a change in how
 * the behaviour components act shows as a changed number. Four functions each load a list of
 * objects, adjust match or body state, step 300 ticks, check a few end results and return the hash
 * to a test that compares it with a pinned value. The loaded objects are addressed by their place
 * in the list, so one added in the middle shifts the indices after it. The last two tests pin
 * nothing: they run a scene twice with different use of the visual random table and compare the
 * runs.
 */
#include "battle/components/types/CompAnimSimple.h"
#include "battle/components/types/CompBalancer.h"
#include "battle/components/types/CompChest.h"
#include "battle/components/types/CompHomingLinear.h"
#include "battle/components/types/CompJointRevolute.h"
#include "battle/components/types/CompJumper.h"
#include "battle/components/types/CompLeader.h"
#include "battle/components/types/CompMagnet.h"
#include "battle/components/types/CompMinion.h"
#include "battle/components/types/CompScaler.h"
#include "battle/components/types/CompSnatcher.h"
#include "battle/components/types/CompSticky.h"
#include "battle/components/types/CompTrail.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/components/types/CompUnitEmitter.h"
#include "battle/components/types/CompVisual.h"
#include "foundation/util/VisualRandom.h"
#include "support/MicroBattle.h"

#include <gtest/gtest.h>

#include <vector>

// Scripted micro-battles on a ground slab: each pins a digest of every
// body and component record at every tick. The same digests come from
// gcc and clang at every optimisation level; a change is deliberate.

namespace {

using battletest::MicroBattle;
using battletest::MicroObject;

// Bit 15 of the physics flags word: the mask bits start at bit 12, so mask bit 3 is 12 + 3 = 15,
// and 1 << 15 is 0x8000.
constexpr uint32_t kUnitMask = 0x8000;

// Units carry collision mask bit 3 (what the leader reacts to).
void markUnits(const std::vector<kv::GameObject*>& objects)
{
    for (kv::GameObject* o : objects) {
        // A negative side or a missing physical component leaves an object unmarked; the null test
        // also has to come before the unchecked cast below.
        if (o->side >= 0 && o->physical != nullptr) {
            // Or-ing keeps the other flags. The bit goes into the live record, so this can run
            // only after load has made the components.
            static_cast<kv::CompPhysical*>(o->physical)->live().flags |= kUnitMask;
        }
    }
}

// List positions: 1 is the snatcher circle, 2 units straight above the side 1 box at 2; 3 is the
// rope sticky with a jumper, 2 units left of the side 1 box at 4. The battles use EXPECT because
// ASSERT needs a function that returns void, so a failed check still lets the digest be compared.
uint64_t latchBattle()
{
    MicroBattle battle;
    auto objects = battle.load(
        {MicroObject("slab", 0, 0, 0),
         MicroObject("circle", -1.0f, 3.0f, 2)
             .with(kv::CompSticky::TYPE, kv::CompSticky::FLAG_ARMED | kv::CompSticky::FLAG_DRIVE_SNATCHER |
                                             kv::CompSticky::FLAG_NOT_OWN_SIDE)
             .with(kv::CompSnatcher::TYPE, kv::CompSnatcher::FLAG_SPEED_LIMIT,
                   {{kv::CompSnatcher::HOVER_DAMPING, 0.3f}, {kv::CompSnatcher::HOVER_MAX_FORCE, 30.0f},
                    {kv::CompSnatcher::HOVER_GAIN, 20.0f}, {kv::CompSnatcher::PULL_GROWTH, 0.05f},
                    {kv::CompSnatcher::PULL_DECAY, 0.02f}, {kv::CompSnatcher::PULL_FORCE, 6.0f},
                    {kv::CompSnatcher::PULL_SPEED, 2.0f}})
             .side(0)
             .unit(36),
         MicroObject("box", -1.0f, 1.0f, 2).side(1).unit(2),
         MicroObject("box", 3.0f, 1.0f, 2)
             .with(kv::CompSticky::TYPE, kv::CompSticky::FLAG_ARMED | kv::CompSticky::FLAG_MANY |
                                             kv::CompSticky::FLAG_STAY_ARMED,
                   {{kv::CompSticky::HOLD_TICKS, 40.0f}, {kv::CompSticky::RELEASE_IMPULSE, 3.0f}},
                   {{kv::CompSticky::JOINT_KIND, 1}})
             .with(kv::CompJumper::TYPE, 1, {{kv::CompJumper::JUMP_RANGE, 6.0f}})
             .side(0)
             .unit(5),
         MicroObject("box", 5.0f, 1.0f, 2).side(1).unit(2)});
    // Lane values are raw 16.16 fixed point: 2 * 65536 stands for 2.0.
    battle.match.lanes[1].aboveGround = 2 * 65536;
    battle.match.lanes[3].aboveGround = 3 * 65536;
    objects[2]->health = objects[4]->health = 500000;
    // The digest is complete here; the checks below read only the state left after the last tick.
    const uint64_t digest = battle.run(300);
    // The snatcher latched on; the rope sticky latched and let go again.
    EXPECT_EQ(MicroBattle::comp<kv::CompSticky>(objects[1])->latches().size(), 1u);
    EXPECT_FALSE(MicroBattle::comp<kv::CompSticky>(objects[3])->latches().empty());
    return digest;
}

// List positions: 1 is the magnet that switches on and off, 4 a second magnet on side 1, 5 the
// balancer circle, 6 the chest and 7 a jumper. They share one scene, so a change in one component
// can move the other bodies too, and the digest alone does not tell which component changed.
uint64_t forceBattle()
{
    MicroBattle battle;
    auto objects = battle.load(
        {MicroObject("slab", 0, 0, 0),
         MicroObject("box", 0, 1.0f, 0)
             .with(kv::CompVisual::TYPE, 1)
             .with(kv::CompMagnet::TYPE, kv::CompMagnet::FLAG_ENABLED | kv::CompMagnet::FLAG_ATTRACT,
                   {{kv::CompMagnet::ON_SECONDS, 1.0f}, {kv::CompMagnet::OFF_SECONDS, 0.5f}})
             .side(0),
         MicroObject("box", 4.0f, 1.0f, 2).side(1).unit(2), MicroObject("box", -4.0f, 3.0f, 2).side(1).unit(3),
         MicroObject("box", 6.0f, 1.0f, 0).with(kv::CompMagnet::TYPE, 1, {{kv::CompMagnet::MAGNET_STRENGTH, 30.0f}}).side(1),
         MicroObject("circle", 2.0f, 4.0f, 2)
             .with(kv::CompBalancer::TYPE, kv::CompBalancer::FLAG_ENABLED | kv::CompBalancer::FLAG_BALANCE |
                                               kv::CompBalancer::FLAG_GRAVITY)
             .side(0)
             .unit(1),
         MicroObject("box", 9.0f, 2.0f, 2).with(kv::CompChest::TYPE, 1),
         MicroObject("box", -6.0f, 1.0f, 2).with(kv::CompJumper::TYPE, 1).side(0).unit(4)});
    // The balancer starts 0.7 radians off upright with its position kept; without the tilt, the
    // angle check below could pass with no balancing at all.
    MicroBattle::bodyOf(objects[5])->SetTransform(MicroBattle::bodyOf(objects[5])->GetPosition(), b2Fixed::fromFloat(0.7f));
    const uint64_t digest = battle.run(300);
    EXPECT_LT(MicroBattle::bodyOf(objects[6])->GetPosition().x.toFloat(), 9.0f);  // the chest came back in
    EXPECT_NEAR(MicroBattle::bodyOf(objects[5])->GetAngle().toFloat(), 0.0f, 0.05f);  // balanced upright
    return digest;
}

// Steps the match by hand instead of calling run(300), because the scaler's state has to be
// sampled after each tick. List positions: 1 is the scaler between the boxes 2 and 3, 4 and 5 are
// the boosting and wandering homers, 6 and 7 the minions and 8 the tracking homer.
uint64_t growBattle()
{
    MicroBattle battle;
    // The lane heights of 1, 3 and 5 and the tower extent of 8 are in place, in raw fixed point,
    // before load builds the components.
    battle.match.lanes[0].height = b2Fixed::fromInt(1).raw();
    battle.match.lanes[1].height = b2Fixed::fromInt(3).raw();
    battle.match.lanes[2].height = b2Fixed::fromInt(5).raw();
    battle.match.towerExtentX = b2Fixed::fromInt(8).raw();
    auto objects = battle.load(
        {MicroObject("slab", 0, 0, 0),
         MicroObject("circle", 0, 1.0f, 2)
             .with(kv::CompUnitAnimation::TYPE, 1)
             .with(kv::CompScaler::TYPE, kv::CompScaler::FLAG_ENABLED | kv::CompScaler::FLAG_ANY_TOUCH)
             .side(0)
             .unit(3),
         MicroObject("box", 1.6f, 1.0f, 2).side(1).unit(2), MicroObject("box", -1.6f, 1.0f, 2).side(1).unit(2),
         MicroObject("box", -5.0f, 4.0f, 2)
             .with(kv::CompHomingLinear::TYPE, kv::CompHomingLinear::FLAG_ENABLED | kv::CompHomingLinear::FLAG_BOOST)
             .side(0)
             .unit(1),
         MicroObject("box", 5.0f, 6.0f, 2)
             .with(kv::CompHomingLinear::TYPE, kv::CompHomingLinear::FLAG_ENABLED | kv::CompHomingLinear::FLAG_WANDER)
             .side(1)
             .unit(1),
         MicroObject("box", -7.0f, 1.0f, 2).with(kv::CompMinion::TYPE, 1).side(0).unit(6),
         MicroObject("box", 7.0f, 1.0f, 2).with(kv::CompMinion::TYPE, 1).side(1).unit(6),
         MicroObject("circle", 0, 8.0f, 2)
             .with(kv::CompHomingLinear::TYPE, kv::CompHomingLinear::FLAG_ENABLED | kv::CompHomingLinear::FLAG_TRACKING)
             .side(1)
             .unit(1)});
    // A target is a pointer to a loaded object, so it can be set only after load. Object 4 is
    // itself a homing box of the other side, so the tracker can have a moving target.
    MicroBattle::comp<kv::CompHomingLinear>(objects[8])->setTarget(objects[4]);
    MicroBattle::bodyOf(objects[8])->SetLinearVelocity(b2Vec2(b2Fixed::fromInt(3), b2Fixed()));
    // Counts the ticks on which the scaler is in any state but idle; more than 100 of the 300 have
    // to count.
    int grew = 0;
    Fnv1a<uint64_t> h;
    for (int t = 0; t < 300; ++t) {
        battle.step();
        // Folding the state in after each step, not once at the end, makes a difference on any
        // tick count even if the bodies later come to rest in the same places.
        battle.addState(h);
        grew += MicroBattle::comp<kv::CompScaler>(objects[1])->state().state != kv::CompScaler::IDLE ? 1 : 0;
    }
    EXPECT_GT(grew, 100);
    // From its start at -7, object 6 has to cover more than 1 unit to the right; object 7 mirrors
    // this from 7 to below 6.
    EXPECT_GT(MicroBattle::bodyOf(objects[6])->GetPosition().x.toFloat(), -6.0f);  // the minions walked
    EXPECT_LT(MicroBattle::bodyOf(objects[7])->GetPosition().x.toFloat(), 6.0f);
    return h.value();
}

// The link numbers are positions in this same list. {5, 6} joins the boxes at x = -3 and x = -2
// through object 7 halfway between them; in {-1, 8} the first number names no list entry and the
// second is object 8 itself. Object 9, on side 0, starts 3 units straight above object 8, on side
// 1, so that it can drop onto it and give the enemy touch that breaks that hinge.
uint64_t leaderBattle()
{
    MicroBattle battle;
    auto objects = battle.load(
        {MicroObject("slab", 0, 0, 0),
         MicroObject("box", 6.0f, 1.0f, 2, "LEADER1").with(kv::CompLeader::TYPE, 1),
         MicroObject("box", 7.0f, 5.0f, 0, "BOW1").with(kv::CompUnitEmitter::TYPE, 0),
         MicroObject("box", 1.0f, 1.0f, 2).side(0).unit(1), MicroObject("box", 9.0f, 3.0f, 2).side(0).unit(1),
         MicroObject("box", -3.0f, 3.0f, 2), MicroObject("box", -2.0f, 3.0f, 2),
         MicroObject("none", -2.5f, 3.0f, 0)
             .with(kv::CompJointRevolute::TYPE,
                   kv::CompJointRevolute::FLAG_MOTOR | kv::CompJointRevolute::FLAG_BREAK_ON_ENEMY_TOUCH,
                   {{kv::CompJointRevolute::MOTOR_SPEED, 2.0f}, {kv::CompJointRevolute::MAX_MOTOR_TORQUE, 50.0f},
                    {kv::CompJointRevolute::INITIAL_ANGLE, 0.3f}})
             .link({5, 6})
             .side(1),
         MicroObject("box", -1.0f, 3.0f, 2)
             .with(kv::CompJointRevolute::TYPE, kv::CompJointRevolute::FLAG_BREAK_ON_ENEMY_TOUCH)
             .link({-1, 8})
             .side(1)
             .flags(0x4),
         MicroObject("box", -1.0f, 6.0f, 2).side(0).unit(2)});
    // The team binding lifts the leader and bow to drop in: put them back.
    for (int i : {1, 2}) {
        // The body keeps its x and angle; only y returns to the height given in the list, 1 for
        // the leader and 5 for the bow.
        b2Body* b = MicroBattle::bodyOf(objects[static_cast<size_t>(i)]);
        b->SetTransform(b2Vec2(b->GetPosition().x, b2Fixed::fromFloat(i == 1 ? 1.0f : 5.0f)), b->GetAngle());
    }
    // Has to come before the run: without the mask bit the leader would have nothing to react to,
    // and the HIT check would fail.
    markUnits(objects);
    // Object 3 starts at x = 1 and is thrown at speed 6 towards the leader at x = 6.
    MicroBattle::bodyOf(objects[3])->SetLinearVelocity(b2Vec2(b2Fixed::fromInt(6), b2Fixed()));
    battle.match.tick = 200;
    const uint64_t digest = battle.run(300);
    // Hit once (bow sound), the hinge without enemy contact kept, the other broken.
    EXPECT_EQ(MicroBattle::comp<kv::CompLeader>(objects[1])->state(), kv::CompLeader::HIT);
    // Exactly one: a second effect sound during the run fails this just as a missing one does.
    EXPECT_EQ(battle.sounds.of(battletest::RecordingBattleSounds::SFX).size(), 1u);
    EXPECT_NE(MicroBattle::comp<kv::CompJointRevolute>(objects[7])->joint(), nullptr);
    // A broken hinge shows as a null joint, so code that reads joint() has to allow for null.
    EXPECT_EQ(MicroBattle::comp<kv::CompJointRevolute>(objects[8])->joint(), nullptr);
    return digest;
}

TEST(BehaviourDigest, LatchAndSnatch)
{
    // The whole run feeds this number, so after a wanted change in behaviour it has to be replaced
    // by the newly printed value. The checks inside the battle still tell whether the scene plays
    // out as described.
    EXPECT_EQ(latchBattle(), 15290230685713651118ull);
}

TEST(BehaviourDigest, ForcesAndBalance)
{
    EXPECT_EQ(forceBattle(), 16354061273852700720ull);
}

TEST(BehaviourDigest, GrowSteerAndWalk)
{
    EXPECT_EQ(growBattle(), 16428479341851722225ull);
}

TEST(BehaviourDigest, LeaderAndHinges)
{
    EXPECT_EQ(leaderBattle(), 941254987260862353ull);
}

// Animation, simple animation and trail only draw: two runs with different
// visual random tables give the same simulation at every tick.
TEST(BehaviourDigest, VisualSeedsLeaveTheSimulationAlone)
{
    // Fills the table before anything is loaded, so draws made while the scene is built already
    // come from the given seed. The table is shared state: each run refills it and so does not
    // depend on what an earlier test left there.
    auto runWith = [](uint32_t seed) {
        kv::VisualRandom::fill(seed);
        MicroBattle battle;
        battle.load({MicroObject("slab", 0, 0, 0),
                     MicroObject("box", 0, 2.0f, 2)
                         .with(kv::CompUnitAnimation::TYPE, 1)
                         .with(kv::CompTrail::TYPE, 1)
                         .with(kv::CompAnimSimple::TYPE, kv::CompAnimSimple::FLAG_PULSE,
                               {{kv::CompAnimSimple::ANIM_SPEED, 30.0f}})
                         .side(0)
                         .unit(1),
                     MicroObject("box", 3.0f, 2.0f, 0)
                         .with(kv::CompAnimSimple::TYPE, kv::CompAnimSimple::FLAG_HOP | kv::CompAnimSimple::FLAG_SWING_Z,
                               {{kv::CompAnimSimple::ANIM_AMOUNT, 1.5f}, {kv::CompAnimSimple::RATE_A, 9.0f}})});
        std::vector<uint64_t> ticks;
        for (int t = 0; t < 240; ++t) {
            battle.step();
            // A new hash for each tick keeps the entries independent, so a mismatch appears on the
            // ticks where the runs really differ and is not carried into later ones.
            Fnv1a<uint64_t> h;
            battle.addState(h, false);
            h.addInt32(static_cast<int32_t>(battle.match.getChecksum()));
            ticks.push_back(h.value());
        }
        return ticks;
    };
    const std::vector<uint64_t> first = runWith(1);
    EXPECT_EQ(first, runWith(0xDEADBEEF));
}

// The simple animation's pause and hop are snapshot values: what a drawn
// client's frames take from its visual table (particles, shakes, poses)
// between the ticks changes none of them, nor any other record.
TEST(BehaviourDigest, FramesDrawingFromTheTableChangeNoStoredValue)
{
    // Both runs fill the table with seed 5, so the number of extra draws is the only difference
    // between them.
    auto runWith = [](int drawsPerFrame) {
        kv::VisualRandom::fill(5);
        MicroBattle battle;
        const auto objects = battle.load(
            {MicroObject("slab", 0, 0, 0),
             MicroObject("box", 0, 2.0f, 0)
                 .with(kv::CompAnimSimple::TYPE, kv::CompAnimSimple::FLAG_PULSE,
                       {{kv::CompAnimSimple::ANIM_SPEED, 30.0f}}),
             MicroObject("box", 3.0f, 2.0f, 0)
                 .with(kv::CompAnimSimple::TYPE, kv::CompAnimSimple::FLAG_HOP | kv::CompAnimSimple::FLAG_SWING_Z,
                       {{kv::CompAnimSimple::ANIM_AMOUNT, 1.5f}, {kv::CompAnimSimple::RATE_A, 9.0f}})});
        std::vector<uint64_t> ticks;
        std::vector<float> pauses;
        for (int t = 0; t < 240; ++t) {
            battle.step();
            // The count varies with the tick: with 7 per frame it goes 0, 7, 14 and round again,
            // 1680 draws over the 240 ticks, while with 0 the loop body never runs. A stored value
            // taken from this table during a step would therefore differ between the runs.
            for (int k = 0; k < drawsPerFrame * (t % 3); ++k) {
                kv::nextVisualRandom();
            }
            Fnv1a<uint64_t> h;
            battle.addState(h);
            for (const kv::GameObject* o : battle.match.world->objects()) {
                // Transforms go in as raw bytes, so they have to agree bit for bit between the
                // runs.
                h.addBytes(&o->transform, sizeof(o->transform));
            }
            ticks.push_back(h.value());
            const float pause =
                MicroBattle::comp<kv::CompAnimSimple>(objects[1])->liveFloat(kv::CompAnimSimple::ANIM_AMOUNT);
            // Keeps a pause only when it differs from the last one kept; exact comparison works
            // because an unchanged field gives back the same float.
            if (pauses.empty() || pauses.back() != pause) {
                pauses.push_back(pause);
            }
        }
        // More than five entries show that the pause really changes during the run; with a
        // constant pause, equal runs would prove little.
        EXPECT_GT(pauses.size(), 5u);
        return ticks;
    };
    const std::vector<uint64_t> still = runWith(0);
    const std::vector<uint64_t> drawn = runWith(7);
    for (size_t t = 0; t < still.size(); ++t) {
        // ASSERT ends the test at the first tick that differs and names it, which is where to
        // start looking.
        ASSERT_EQ(drawn[t], still[t]) << "tick " << t;
    }
}

} // namespace
