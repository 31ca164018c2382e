#include "physics/dynamics/joints/b2PulleyJoint.h"

#include "support/physics/JointTestUtil.h"

#include <gtest/gtest.h>

using namespace physics_test;

namespace
{

// Two equal boxes hung from ground points 4 m apart; B's side is geared by
// the ratio, so A is the heavier side.
struct Hoist
{
    Scene scene{vec(0, -10)};
    b2Body* a = scene.dynamicBox(vec(-2, 5), 0.5, 0.5);
    b2Body* b = scene.dynamicBox(vec(2, 5), 0.5, 0.5);
    b2PulleyJoint* joint = nullptr;

    explicit Hoist(double ratio = 1.5, double slackA = 0.0)
    {
        b2PulleyJointDef def;
        def.Initialize(a, b, vec(-2, 10), vec(2, 10), vec(-2, 5.5), vec(2, 5.5), fx(ratio));
        def.lengthA += fx(slackA);
        joint = static_cast<b2PulleyJoint*>(scene.world.CreateJoint(&def));
    }

    double total() const
    {
        return toDouble(joint->GetCurrentLengthA()) + toDouble(joint->GetRatio()) * toDouble(joint->GetCurrentLengthB());
    }
};

}  // namespace

TEST(PhysicsJointPulley, DefinitionAndConstant)
{
    Hoist h;
    ASSERT_NE(h.joint, nullptr);
    EXPECT_EQ(h.joint->GetType(), e_pulleyJoint);
    EXPECT_EQ(h.joint->GetGroundAnchorA(), vec(-2, 10));
    EXPECT_EQ(h.joint->GetGroundAnchorB(), vec(2, 10));
    EXPECT_EQ(h.joint->GetLengthA(), fx(4.5));
    EXPECT_EQ(h.joint->GetLengthB(), fx(4.5));
    EXPECT_EQ(h.joint->m_constant, fx(4.5) + fx(1.5) * fx(4.5));
    EXPECT_LE(dist(h.joint->GetAnchorA(), vec(-2, 5.5)), 0.0005);
    EXPECT_LE(dist(h.joint->GetAnchorB(), vec(2, 5.5)), 0.0005);
}

TEST(PhysicsJointPulley, KeepsItsTotalLengthWhileTheHeavierSideFalls)
{
    Hoist h;
    const double constant = toDouble(h.joint->m_constant);
    const double startA = toDouble(h.a->GetPosition().y);
    const double startB = toDouble(h.b->GetPosition().y);
    for (int i = 0; i < 60; ++i)
    {
        h.scene.run(1);
        ASSERT_NEAR(h.total(), constant, 0.02) << "step " << i;
    }
    // A drops with g (mA − mB / r) / (mA + mB / r²) for equal masses.
    const double r = 1.5;
    const double accel = 10.0 * (1.0 - 1.0 / r) / (1.0 + 1.0 / (r * r));
    const double dropA = startA - toDouble(h.a->GetPosition().y);
    EXPECT_NEAR(dropA, 0.5 * accel, 0.1 * 0.5 * accel);
    // B rises by the drop over the ratio.
    EXPECT_NEAR(toDouble(h.b->GetPosition().y) - startB, dropA / r, 0.03);
    // Impulse times uB, which points from the ground point down to B: the
    // tension of A's rope, mA (g − a), downward.
    const b2Vec2 force = h.joint->GetReactionForce(kDt.reciprocal());
    EXPECT_NEAR(toDouble(force.y), -(10.0 - accel), 0.1);
    EXPECT_NEAR(toDouble(force.x), 0.0, 0.01);
    EXPECT_EQ(h.joint->GetReactionTorque(fx(60)), b2Fixed());
}

TEST(PhysicsJointPulley, ShortSegmentsHaveNoDirection)
{
    // Anchor A sits `gap` raw below its ground point; the direction exists
    // only when the computed length passes 3270 raw.
    int withDirection = 0;
    for (int32_t gap : {0, 3000, 3270, 3271, 3274, 3290, 3300, 65536})
    {
        const bool hasDirection = b2Vec2(b2Fixed(), b2Fixed::fromRaw(gap)).Length().raw() > 3270;
        withDirection += hasDirection ? 1 : 0;
        Scene scene(vec(0, 0));
        b2Body* a = scene.dynamicBox(vec(0, 0), 0.5, 0.5);
        b2Body* b = scene.dynamicBox(vec(3, 0), 0.5, 0.5);
        b2PulleyJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.groundAnchorA = b2Vec2(b2Fixed(), b2Fixed::fromRaw(gap));
        def.groundAnchorB = vec(3, 2);
        def.lengthA = b2Fixed::fromRaw(gap);
        def.lengthB = fx(2);
        def.ratio = fx(1);
        auto* joint = static_cast<b2PulleyJoint*>(scene.world.CreateJoint(&def));
        Island island({a, b}, true);
        joint->InitVelocityConstraints(island.data);
        if (hasDirection)
            EXPECT_NEAR(toDouble(joint->m_uA.y), -1.0, 0.01) << gap;
        else
            EXPECT_EQ(joint->m_uA, b2Vec2()) << gap;
        EXPECT_NEAR(toDouble(joint->m_uB.y), -1.0, 0.001);
    }
    EXPECT_GE(withDirection, 2);
    EXPECT_LE(withDirection, 5);
}

TEST(PhysicsJointPulley, WarmStartAndColdStart)
{
    Hoist h;
    h.joint->m_impulse = fx(0.5);
    Island warm({h.a, h.b}, true);
    warm.data.step.dtRatio = fx(0.5);
    h.joint->InitVelocityConstraints(warm.data);
    EXPECT_EQ(h.joint->m_impulse, fx(0.25));
    // A is pulled up along −uA by the impulse, B by ratio × impulse.
    EXPECT_GT(toDouble(warm.velocities[0].v.y), 0.0);
    EXPECT_GT(toDouble(warm.velocities[1].v.y), toDouble(warm.velocities[0].v.y));

    Island cold({h.a, h.b}, false);
    h.joint->InitVelocityConstraints(cold.data);
    EXPECT_EQ(h.joint->m_impulse, b2Fixed());
}

TEST(PhysicsJointPulley, PositionPassTakesUpSlack)
{
    // A's rope is 0.1 m longer than its segment: the position pass lowers
    // both sides until the total matches.
    Hoist h(1.0, 0.1);
    Island island({h.a, h.b}, true);
    h.joint->InitVelocityConstraints(island.data);
    EXPECT_FALSE(h.joint->SolvePositionConstraints(island.data));
    for (int i = 0; i < 5; ++i)
        h.joint->SolvePositionConstraints(island.data);
    EXPECT_TRUE(h.joint->SolvePositionConstraints(island.data));
    EXPECT_LT(toDouble(island.positions[0].c.y), 4.96);
    EXPECT_LT(toDouble(island.positions[1].c.y), 4.96);
}

TEST(PhysicsJointPulley, ShiftOriginMovesTheGroundAnchors)
{
    Hoist h;
    h.joint->ShiftOrigin(vec(1, 2));
    EXPECT_EQ(h.joint->GetGroundAnchorA(), vec(-3, 8));
    EXPECT_EQ(h.joint->GetGroundAnchorB(), vec(1, 8));
    const std::vector<uint8_t> before = jointRecord(h.joint);
    h.joint->Dump();
    EXPECT_EQ(jointRecord(h.joint), before);
}
