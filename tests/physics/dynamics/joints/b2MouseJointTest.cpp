#include "physics/dynamics/joints/b2MouseJoint.h"

#include "support/Joints2TestUtil.h"

#include <gtest/gtest.h>

using namespace joints2_test;

namespace
{

struct Grab
{
    Scene scene{V(0, -10)};
    b2Body* box = scene.dynamicBox(V(0, 2), 0.5, 0.25);
    b2MouseJoint* joint = nullptr;

    Grab(const b2Vec2& target, double maxForcePerMass, double hz = 5.0, double damping = 0.7)
    {
        b2MouseJointDef def;
        def.bodyA = scene.ground;
        def.bodyB = box;
        def.target = target;
        def.maxForce = F(maxForcePerMass * D(box->GetMass()));
        def.frequencyHz = F(hz);
        def.dampingRatio = F(damping);
        joint = static_cast<b2MouseJoint*>(scene.world.CreateJoint(&def));
    }
};

}  // namespace

TEST(PhysicsJointMouse, GrabsAtTheTarget)
{
    Grab g(V(0.25, 2.1), 200.0);
    ASSERT_NE(g.joint, nullptr);
    EXPECT_EQ(g.joint->GetType(), e_mouseJoint);
    EXPECT_EQ(g.joint->GetAnchorA(), V(0.25, 2.1));
    EXPECT_EQ(g.joint->m_localAnchorB, g.box->GetLocalPoint(V(0.25, 2.1)));
    EXPECT_LE(dist(g.joint->GetAnchorB(), V(0.25, 2.1)), 0.0005);
}

TEST(PhysicsJointMouse, PullsTheBodyToTheTargetAndHoldsItThere)
{
    // Grabbed at the centre of mass so the body does not swing.
    Grab g(V(0, 2), 200.0);
    g.joint->SetTarget(V(3, 4));
    g.scene.run(120);
    // The spring sags by about g / omega^2 under gravity.
    EXPECT_LT(dist(g.joint->GetAnchorB(), V(3, 4)), 0.05);
    EXPECT_LT(std::hypot(D(g.box->GetLinearVelocity().x), D(g.box->GetLinearVelocity().y)), 0.1);
    EXPECT_EQ(g.joint->GetReactionTorque(F(60)), b2Fixed());
    // Holding the body up: the force is about m × g upward.
    const double weight = 10.0 * D(g.box->GetMass());
    const b2Vec2 force = g.joint->GetReactionForce(kStep.reciprocal());
    EXPECT_NEAR(D(force.y), weight, 0.1 * weight);
    EXPECT_NEAR(D(force.x), 0.0, 0.1 * weight);
}

TEST(PhysicsJointMouse, ForceIsCappedByLength)
{
    // No gravity, weak force: the body accelerates at F / m toward the target.
    Scene scene(V(0, 0));
    b2Body* box = scene.dynamicBox(V(0, 0), 0.5, 0.5);
    b2MouseJointDef def;
    def.bodyA = scene.ground;
    def.bodyB = box;
    def.target = V(0, 0);
    def.maxForce = F(2.0 * D(box->GetMass()));
    def.frequencyHz = F(5);
    def.dampingRatio = F(0.7);
    auto* joint = static_cast<b2MouseJoint*>(scene.world.CreateJoint(&def));
    joint->SetTarget(V(3, 4));

    scene.run(30);
    // After 0.5 s at 2 m/s^2 the speed is 1 m/s, pointed at the target.
    const b2Vec2 v = box->GetLinearVelocity();
    const double speed = std::hypot(D(v.x), D(v.y));
    EXPECT_NEAR(speed, 1.0, 0.02);
    EXPECT_NEAR(D(v.x) / speed, 0.6, 0.01);
    EXPECT_NEAR(D(v.y) / speed, 0.8, 0.01);
    const b2Vec2 impulse = joint->m_impulse;
    EXPECT_LE(std::hypot(D(impulse.x), D(impulse.y)), D(kStep * def.maxForce) + 0.001);
}

TEST(PhysicsJointMouse, SetTargetWakesTheBody)
{
    Grab g(V(0, 2), 100.0);
    g.box->SetAwake(false);
    g.joint->SetTarget(V(1, 2));
    EXPECT_TRUE(g.box->IsAwake());
    EXPECT_EQ(g.joint->GetTarget(), V(1, 2));
}

TEST(PhysicsJointMouse, ZeroFrequencyHoldsOnlyVelocityAndStillDampsSpin)
{
    Grab g(V(0.5, 2), 100.0, 0.0, 0.0);
    struct Case
    {
        int32_t w, expected;
    };
    // Shift first, then × 250: -1 stays -1 before the product.
    const Case cases[] = {{65536, 64000}, {-1, -250}, {255, 0}, {256, 250}, {-65536, -64000}, {-257, -500}};
    for (const Case& c : cases)
    {
        g.box->m_angularVelocity = b2Fixed::fromRaw(c.w);
        Island island({g.scene.ground, g.box}, false);
        g.joint->InitVelocityConstraints(island.data);
        EXPECT_EQ(island.velocities[1].w.raw(), c.expected) << c.w;
        EXPECT_EQ(g.joint->m_gamma, b2Fixed());
        EXPECT_EQ(g.joint->m_beta, b2Fixed());
        EXPECT_EQ(g.joint->m_C, b2Vec2());
        // Body A is never written.
        EXPECT_EQ(island.velocities[0].w, b2Fixed());
    }

    // Without position feedback the joint ignores a far target and only
    // stops the anchor.
    g.scene.world.SetGravity(V(0, 0));
    g.joint->SetTarget(V(5, 5));
    g.box->SetAngularVelocity(b2Fixed());
    g.box->SetLinearVelocity(V(1, 0));
    const b2Vec2 start = g.box->GetPosition();
    g.scene.run(30);
    EXPECT_LT(std::fabs(D(g.box->GetLinearVelocity().x)), 0.01);
    EXPECT_LT(dist(g.box->GetPosition(), start), 0.05);
}

TEST(PhysicsJointMouse, WarmStartScalesTheImpulse)
{
    Grab g(V(0.5, 2), 100.0);
    g.joint->m_impulse = V(0.5, -0.25);
    Island island({g.scene.ground, g.box}, true);
    island.data.step.dtRatio = F(0.5);
    const b2Vec2 v0 = island.velocities[1].v;
    g.joint->InitVelocityConstraints(island.data);
    EXPECT_EQ(g.joint->m_impulse, V(0.25, -0.125));
    EXPECT_EQ(island.velocities[1].v, v0 + g.box->m_invMass * V(0.25, -0.125));

    Island cold({g.scene.ground, g.box}, false);
    g.joint->InitVelocityConstraints(cold.data);
    EXPECT_EQ(g.joint->m_impulse, b2Vec2());
    EXPECT_TRUE(g.joint->SolvePositionConstraints(cold.data));
}

TEST(PhysicsJointMouse, ShiftOriginMovesTheTargetAndDumpDoesNothing)
{
    Grab g(V(1, 2), 100.0);
    const b2Vec2 anchorB = g.joint->GetAnchorB();
    g.joint->ShiftOrigin(V(0.5, -1));
    EXPECT_EQ(g.joint->GetTarget(), V(0.5, 3));
    EXPECT_EQ(g.joint->GetAnchorB(), anchorB);
    const std::vector<uint8_t> before = stateRecord(g.joint);
    g.joint->Dump();
    EXPECT_EQ(stateRecord(g.joint), before);
    EXPECT_EQ(g.joint->GetTarget(), V(0.5, 3));
}
