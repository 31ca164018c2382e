/*
 * Checks how CompJointRevolute builds, updates and breaks its joint. Each test loads a short list
 * of objects into a fresh MicroBattle, where the link numbers are positions in that list and -1 is
 * an empty link. The joint exists as soon as the load returns, and hingeOf reaches it through the
 * component. Later changes go through setValue or setFlag and then applyValue, while a contact is
 * handed straight to the owner.
 */
#include "battle/components/types/CompJointRevolute.h"
#include "battle/common/FixedConvert.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"
#include "support/MicroBattle.h"

#include <gtest/gtest.h>

namespace {

using battletest::MicroBattle;
using battletest::MicroObject;
using kv::CompJointRevolute;

b2RevoluteJoint* hingeOf(const kv::GameObject* o)
{
    // A component without a joint gives null here, which the tests use to tell that none was made
    // or that it broke.
    return static_cast<b2RevoluteJoint*>(MicroBattle::comp<CompJointRevolute>(o)->joint());
}

// Both links empty: no joint; only link 1: body B pinned to the ground
// body; both: the two bodies at the owner's position plus the offset.
TEST(RevoluteJoint, LinksChooseTheBodies)
{
    MicroBattle battle;
    auto objects = battle.load(
        {MicroObject("box", 0, 5.0f, 2), MicroObject("box", 1.0f, 5.0f, 2),
         MicroObject("none", 0, 5.0f, 0).with(CompJointRevolute::TYPE, 0).link({-1, -1}),
         MicroObject("none", 1.0f, 5.0f, 0).with(CompJointRevolute::TYPE, 0).link({-1, 1}),
         MicroObject("none", 0.5f, 5.0f, 0)
             .with(CompJointRevolute::TYPE, 0, {{CompJointRevolute::ANCHOR_OFFSET_Y, 0.25f}})
             .link({0, 1})});
    // The tests below use the last three entries of the list; objects 0 and 1 are the boxes that
    // they link to.
    EXPECT_EQ(hingeOf(objects[2]), nullptr);
    ASSERT_NE(hingeOf(objects[3]), nullptr);
    EXPECT_EQ(hingeOf(objects[3])->GetBodyA(), battle.match.world->physics().groundBody());
    EXPECT_EQ(hingeOf(objects[3])->GetBodyB(), MicroBattle::bodyOf(objects[1]));
    b2RevoluteJoint* both = hingeOf(objects[4]);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->GetBodyA(), MicroBattle::bodyOf(objects[0]));
    EXPECT_NEAR(both->GetAnchorA().x.toFloat(), 0.5f, 0.001f);
    // The owner stands at (0.5, 5.0) and the y offset is 0.25, so the anchor is at 5.25.
    EXPECT_NEAR(both->GetAnchorA().y.toFloat(), 5.25f, 0.001f);
    // Cast to the base type first, because a derived pointer and its base pointer need not have
    // the same address.
    EXPECT_EQ(both->GetUserData(), static_cast<kv::Component*>(MicroBattle::comp<CompJointRevolute>(objects[4])));
}

// InitialAngle turns body B about the anchor after the reference angle is
// taken, so the joint starts at that angle; live changes reach the joint.
TEST(RevoluteJoint, InitialAngleAndLiveValues)
{
    MicroBattle battle;
    auto objects = battle.load(
        {MicroObject("box", 0, 5.0f, 0), MicroObject("box", 1.0f, 5.0f, 2),
         MicroObject("none", 0, 5.0f, 0)
             .with(CompJointRevolute::TYPE, CompJointRevolute::FLAG_LIMIT,
                   {{CompJointRevolute::LOWER_ANGLE, -1.0f}, {CompJointRevolute::UPPER_ANGLE, 1.0f},
                    {CompJointRevolute::INITIAL_ANGLE, 0.5f}})
             .link({0, 1})});
    b2RevoluteJoint* joint = hingeOf(objects[2]);
    ASSERT_NE(joint, nullptr);
    EXPECT_NEAR(joint->GetJointAngle().toFloat(), 0.5f, 0.002f);
    const b2Vec2 p = MicroBattle::bodyOf(objects[1])->GetPosition();
    // The box starts 1.0 to the right of the anchor at (0, 5). Turned by 0.5 radians it lands at
    // (cos 0.5, 5 + sin 0.5), which is (0.8776, 5.4794).
    EXPECT_NEAR(p.x.toFloat(), 0.8776f, 0.002f);
    EXPECT_NEAR(p.y.toFloat(), 5.4794f, 0.002f);
    auto* hinge = MicroBattle::comp<CompJointRevolute>(objects[2]);
    hinge->setValue(CompJointRevolute::LOWER_ANGLE, -0.25f);
    // The first argument is the number of the changed word. The new lower limit must reach the
    // joint and leave the upper one at 1.0.
    hinge->applyValue(CompJointRevolute::LOWER_ANGLE, 0);
    EXPECT_EQ(joint->GetLowerLimit().raw(), kv::fixed(-0.25f));
    EXPECT_EQ(joint->GetUpperLimit().raw(), kv::fixed(1.0f));
    hinge->setFlag(1, true);
    // For word 0, the flag word, the second argument tells which bit changed; bit 1 is the motor.
    hinge->applyValue(0, 1);
    EXPECT_TRUE(joint->IsMotorEnabled());
}

// With flag 0x8 an object of another side (units and the neutral -1)
// breaks the joint; its own side and scenery keep it.
TEST(RevoluteJoint, EnemyContactBreaksJoint)
{
    struct Case {
        int8_t otherSide;
        bool breaks;
    };
    for (const Case& c : {Case{1, true}, Case{-1, true}, Case{0, false}, Case{-2, false}}) {
        // A new battle for each case, because a broken joint would leave nothing for the next one
        // to test.
        MicroBattle battle;
        auto objects = battle.load({MicroObject("box", 0, 5.0f, 2)
                                        .with(CompJointRevolute::TYPE, CompJointRevolute::FLAG_BREAK_ON_ENEMY_TOUCH)
                                        .link({-1, 0})
                                        .side(0),
                                    MicroObject("box", 3.0f, 5.0f, 2).side(c.otherSide)});
        ASSERT_NE(hingeOf(objects[0]), nullptr);
        // The boxes are 3.0 apart and no step is run, so this hand-made contact is the only thing
        // that can break the joint.
        objects[0]->handleContact(&battle.match, objects[1],
                                  MicroBattle::contact(kv::ContactEvent::BEGIN, objects[0], objects[1]));
        EXPECT_EQ(hingeOf(objects[0]) == nullptr, c.breaks) << int(c.otherSide);
        // The world's count shows that the joint was really destroyed and not just forgotten by
        // the component.
        EXPECT_EQ(battle.match.world->physics().world()->GetJointCount(), c.breaks ? 0 : 1);
    }
}

} // namespace
