/*
 * Checks the weld, distance and prismatic joint components on a static anchor body and a dynamic
 * one. The joint helper puts the component on the anchor object, writes its saved words and links
 * both ends, but the physics joint appears only with createPhysics. After that, a saved word
 * reaches the joint on resetData, and a live value set with setValue or setFlag reaches it through
 * applyValue for that word. The last test steps all three kinds together and pins the motion with
 * a digest.
 */
#include "battle/common/FixedConvert.h"
#include "battle/components/types/CompJointDistance.h"
#include "battle/components/types/CompJointPrismatic.h"
#include "battle/components/types/CompJointWeld.h"
#include "foundation/util/Fnv1a.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/joints/b2DistanceJoint.h"
#include "physics/dynamics/joints/b2PrismaticJoint.h"
#include "physics/dynamics/joints/b2WeldJoint.h"
#include "support/BattleWorldFixture.h"

#include <gtest/gtest.h>

namespace {

class Joints : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Body type 0 is static and 2 is dynamic, so only the second body can move when a joint
        // pulls.
        anchor = scene.addBody(battletest::BattleWorld::BOX, 0.0f, 0.0f, 0);
        mover = scene.addBody(battletest::BattleWorld::BOX, 2.0f, 0.0f, 2);
    }
    // A joint component of that type on the anchor object, linked to both bodies.
    template <class C>
    C* joint(kv::GameObject* second, float frequency, float damping)
    {
        auto* c = static_cast<C*>(kv::createComponent(scene.world.registry(), anchor, C::TYPE, 0, true));
        anchor->addComponent(c);
        // Words 1 and 2 are frequency and damping for weld and distance joints. For a prismatic
        // joint the same two words are the lower and upper translation.
        c->setSavedWord(1, kv::floatBits(frequency));
        c->setSavedWord(2, kv::floatBits(damping));
        c->setLink(&scene.world, 0, anchor->physical, true);
        // An object without a physical component is linked through its visual one, which gives the
        // joint no body to hold.
        c->setLink(&scene.world, 1, second->physical != nullptr ? second->physical : second->visual, true);
        return c;
    }

    battletest::BattleWorld scene;
    kv::GameObject* anchor = nullptr;
    kv::GameObject* mover = nullptr;
};

TEST_F(Joints, WeldAndDistanceTakeTheDampingRatioFromTheFrequencyWord)
{
    auto* weld = joint<kv::CompJointWeld>(mover, 4.0f, 0.5f);
    // Called while joint() is still null, so the reset must cope with having nothing to update.
    weld->resetData(&scene.world);  // no joint yet: nothing applied
    weld->createPhysics(&scene.world);
    auto* w = static_cast<b2WeldJoint*>(weld->joint());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetFrequency(), b2Fixed::fromFloat(4.0f));
    EXPECT_EQ(w->GetDampingRatio(), b2Fixed::fromFloat(0.5f));
    weld->resetData(&scene.world);
    // Creation used each word for its own setting, 4.0 and 0.5. The reset writes the frequency
    // word into the damping ratio, so 0.5 becomes 4.0.
    EXPECT_EQ(w->GetDampingRatio(), b2Fixed::fromFloat(4.0f));

    auto* distance = joint<kv::CompJointDistance>(mover, 3.0f, 0.25f);
    distance->createPhysics(&scene.world);
    auto* d = static_cast<b2DistanceJoint*>(distance->joint());
    ASSERT_NE(d, nullptr);
    distance->setValue(kv::CompJointDistance::SPRING_FREQUENCY, 2.0f);
    distance->setValue(kv::CompJointDistance::SPRING_DAMPING, 0.75f);
    // Applying word 2 sets only the damping ratio, and takes it from the frequency word: 2.0 and
    // not 0.75. The joint's frequency keeps its 3.0 until word 1 is applied.
    distance->applyValue(2, 0);
    EXPECT_EQ(d->GetDampingRatio(), b2Fixed::fromFloat(2.0f));
    EXPECT_EQ(d->GetFrequency(), b2Fixed::fromFloat(3.0f));
    distance->applyValue(1, 0);
    EXPECT_EQ(d->GetFrequency(), b2Fixed::fromFloat(2.0f));
}

TEST_F(Joints, RigidDistanceRestsAtTheAnchorsDistanceAndSavedChangesWaitForAReset)
{
    auto* distance = joint<kv::CompJointDistance>(mover, 0.0f, 0.0f);
    distance->setAnchorOffset(3.0f, 4.0f, 0.0f);  // 5.0 from the anchor object's base
    distance->createPhysics(&scene.world);
    auto* d = static_cast<b2DistanceJoint*>(distance->joint());
    ASSERT_NE(d, nullptr);
    // The rest length follows the anchor offset, sqrt(3 * 3 + 4 * 4) = 5.0, and not the 2.0
    // between the two bodies.
    EXPECT_NEAR(d->GetLength().toFloat(), 5.0f, 0.001f);
    distance->setSavedWord(kv::CompJointDistance::SPRING_FREQUENCY, kv::floatBits(9.0f));
    // Still 0, since writing a saved word does not touch the existing joint.
    EXPECT_EQ(d->GetFrequency().raw(), 0);
    distance->resetData(&scene.world);
    EXPECT_EQ(d->GetFrequency(), b2Fixed::fromFloat(9.0f));
}

TEST_F(Joints, DefaultPrismaticSlidesVerticallyWithoutLimitOrMotorUntilApplied)
{
    // Here the two float arguments are the limits, -1.0 and 1.0.
    auto* prismatic = joint<kv::CompJointPrismatic>(mover, -1.0f, 1.0f);
    prismatic->createPhysics(&scene.world);
    auto* p = static_cast<b2PrismaticJoint*>(prismatic->joint());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetLocalAxisA().x.raw(), 0);
    // The axis is normalised in fixed point, so its length may miss 65536 by a unit or two.
    EXPECT_NEAR(p->GetLocalAxisA().y.raw(), 65536, 2);
    EXPECT_EQ(p->GetLowerLimit(), b2Fixed::fromFloat(-1.0f));
    EXPECT_EQ(p->GetUpperLimit(), b2Fixed::fromFloat(1.0f));
    // Both limits are already stored in the joint, but they stay inactive until the flag bit is
    // set and applied.
    EXPECT_FALSE(p->IsLimitEnabled());
    EXPECT_FALSE(p->IsMotorEnabled());
    prismatic->setFlag(1, true);
    // Only the bit named by the second argument is passed on: bit 1 turns on the motor and leaves
    // the limit off, bit 2 does the limit.
    prismatic->applyValue(0, 1);
    EXPECT_TRUE(p->IsMotorEnabled());
    EXPECT_FALSE(p->IsLimitEnabled());
    prismatic->setFlag(2, true);
    prismatic->applyValue(0, 2);
    EXPECT_TRUE(p->IsLimitEnabled());
    prismatic->setValue(kv::CompJointPrismatic::MOTOR_SPEED, 1.5f);
    prismatic->setValue(kv::CompJointPrismatic::UPPER_TRANSLATION, 2.0f);
    // Word 4 is the motor speed and word 2 the upper translation. Each needs its own call.
    prismatic->applyValue(4, 0);
    prismatic->applyValue(2, 0);
    EXPECT_EQ(p->GetMotorSpeed(), b2Fixed::fromFloat(1.5f));
    EXPECT_EQ(p->GetUpperLimit(), b2Fixed::fromFloat(2.0f));
    // The anchor on the base point: the axis falls back to straight down.
    prismatic->setAnchorOffset(0.0f, 0.0f, 0.0f);
    prismatic->createPhysics(&scene.world);
    // Fetched again after the second createPhysics, because the earlier pointer belongs to the
    // joint made before.
    p = static_cast<b2PrismaticJoint*>(prismatic->joint());
    EXPECT_NEAR(p->GetLocalAxisA().y.raw(), -65536, 2);
}

TEST_F(Joints, LinksToAnObjectWithoutABodyMakeNoJointAndRecordsKeepTheFlagWord)
{
    // Created without a body, so its physical pointer is null and the joint helper takes the other
    // branch for the link.
    kv::GameObject* bodiless = scene.world.createObject(scene.world.objects(), 0, kv::ObjectTransform(), true, 0);
    auto* weld = joint<kv::CompJointWeld>(bodiless, 1.0f, 1.0f);
    weld->createPhysics(&scene.world);
    EXPECT_EQ(weld->joint(), nullptr);
    weld->resetData(&scene.world);

    auto* prismatic = joint<kv::CompJointPrismatic>(mover, 0.0f, 0.0f);
    prismatic->setFlag(0, true);
    // Bits 0 and 2 make the flag word non-zero, so the round trip below has something to restore.
    prismatic->setFlag(2, true);
    uint8_t bytes[8];
    for (kv::Component* c : {static_cast<kv::Component*>(weld), static_cast<kv::Component*>(prismatic)}) {
        b2StateStream out(bytes, sizeof(bytes));
        c->writeState(out);
        // The record is the flag word alone, 4 bytes. The buffer has room for 8, so a longer
        // record would show in the position.
        ASSERT_EQ(out.GetPosition(), 4);
        const uint32_t flags = c->liveWord(0);
        // Cleared first, so that a readState that did nothing would not pass for the prismatic
        // joint.
        c->setLiveWord(0, 0);
        b2StateStream in(static_cast<const uint8_t*>(bytes), 4);
        c->readState(in);
        EXPECT_EQ(c->liveWord(0), flags);
    }
}

TEST_F(Joints, JointedBodiesDigest)
{
    // A welded pair, a spring and a motor slide, stepped for two seconds.
    kv::GameObject* third = scene.addBody(battletest::BattleWorld::BOX, -2.0f, 1.0f, 2);
    // With the mover and the third body this gives each joint a dynamic body of its own, all held
    // by the same static anchor.
    kv::GameObject* fourth = scene.addBody(battletest::BattleWorld::CIRCLE, 0.0f, 3.0f, 2);
    joint<kv::CompJointWeld>(mover, 2.0f, 0.3f)->createPhysics(&scene.world);
    auto* spring = joint<kv::CompJointDistance>(third, 1.5f, 0.1f);
    spring->createPhysics(&scene.world);
    auto* slide = joint<kv::CompJointPrismatic>(fourth, -1.0f, 1.0f);
    // Saved words written after the links but before createPhysics still count for the new joint,
    // so no reset is needed here.
    slide->setSavedWord(0, kv::CompJointPrismatic::FLAG_MOTOR | kv::CompJointPrismatic::FLAG_LIMIT);
    slide->setSavedWord(kv::CompJointPrismatic::MAX_MOTOR_FORCE, kv::floatBits(50.0f));
    slide->setSavedWord(kv::CompJointPrismatic::MOTOR_SPEED, kv::floatBits(2.0f));
    slide->createPhysics(&scene.world);
    Fnv1a64 h;
    for (int t = 0; t < 120; ++t) {
        scene.world.physics().step();
        for (kv::GameObject* o : {mover, third, fourth}) {
            const b2Body* b = static_cast<kv::CompPhysical*>(o->physical)->getBody();
            // Raw fixed-point values go in, 9 per step and 1080 in all. A difference of one unit
            // in any of them, or another order of bodies, changes the digest.
            h.addInt32(b->GetPosition().x.raw());
            h.addInt32(b->GetPosition().y.raw());
            h.addInt32(b->GetAngle().raw());
        }
    }
    EXPECT_EQ(h.value(), 17508320849065667461u);
}

} // namespace
