/*
 * Checks how a mouse joint, a soft spring from a world target to a point on a body, pulls, holds,
 * caps its force and keeps its state. The Grab fixture creates the joint under gravity with the
 * target as the grab point; moving the target afterwards is what stretches the spring. Some tests
 * step the world and compare speeds and forces with simple mechanics, while others call
 * InitVelocityConstraints on an island to see exact raw values for damping and warm starting.
 */
#include "physics/dynamics/joints/b2MouseJoint.h"

#include "support/physics/JointTestUtil.h"

#include <gtest/gtest.h>

using namespace physics_test;

namespace
{

struct Grab
{
    Scene scene{vec(0, -10)};
    b2Body* box = scene.dynamicBox(vec(0, 2), 0.5, 0.25);
    b2MouseJoint* joint = nullptr;

    Grab(const b2Vec2& target, double maxForcePerMass, double hz = 5.0, double damping = 0.7)
    {
        b2MouseJointDef def;
        def.bodyA = scene.ground;
        def.bodyB = box;
        def.target = target;
        // The cap is given as an acceleration and scaled by the box's mass, so 200 allows 20 times
        // the pull of the scene's gravity of 10.
        def.maxForce = fx(maxForcePerMass * toDouble(box->GetMass()));
        def.frequencyHz = fx(hz);
        def.dampingRatio = fx(damping);
        joint = static_cast<b2MouseJoint*>(scene.world.CreateJoint(&def));
    }
};

}  // namespace

TEST(PhysicsJointMouse, GrabsAtTheTarget)
{
    Grab g(vec(0.25, 2.1), 200.0);
    ASSERT_NE(g.joint, nullptr);
    EXPECT_EQ(g.joint->GetType(), e_mouseJoint);
    EXPECT_EQ(g.joint->GetAnchorA(), vec(0.25, 2.1));
    EXPECT_EQ(g.joint->m_localAnchorB, g.box->GetLocalPoint(vec(0.25, 2.1)));
    // Converting to local space and back rounds, so anchor B gets a small tolerance while the
    // stored target compares exactly.
    EXPECT_LE(dist(g.joint->GetAnchorB(), vec(0.25, 2.1)), 0.0005);
}

TEST(PhysicsJointMouse, PullsTheBodyToTheTargetAndHoldsItThere)
{
    // Grabbed at the centre of mass so the body does not swing.
    Grab g(vec(0, 2), 200.0);
    g.joint->SetTarget(vec(3, 4));
    // At 5 Hz omega is about 31.4, so the sag is 10 / 987, about 0.01, well inside the 0.05
    // allowed below.
    g.scene.run(120);
    // The spring sags by about g / omega^2 under gravity.
    EXPECT_LT(dist(g.joint->GetAnchorB(), vec(3, 4)), 0.05);
    EXPECT_LT(std::hypot(toDouble(g.box->GetLinearVelocity().x), toDouble(g.box->GetLinearVelocity().y)), 0.1);
    EXPECT_EQ(g.joint->GetReactionTorque(fx(60)), b2Fixed());
    // Holding the body up: the force is about m × g upward.
    const double weight = 10.0 * toDouble(g.box->GetMass());
    const b2Vec2 force = g.joint->GetReactionForce(kDt.reciprocal());
    EXPECT_NEAR(toDouble(force.y), weight, 0.1 * weight);
    EXPECT_NEAR(toDouble(force.x), 0.0, 0.1 * weight);
}

TEST(PhysicsJointMouse, ForceIsCappedByLength)
{
    // No gravity, weak force: the body accelerates at F / m toward the target.
    Scene scene(vec(0, 0));
    b2Body* box = scene.dynamicBox(vec(0, 0), 0.5, 0.5);
    b2MouseJointDef def;
    def.bodyA = scene.ground;
    def.bodyB = box;
    def.target = vec(0, 0);
    def.maxForce = fx(2.0 * toDouble(box->GetMass()));
    def.frequencyHz = fx(5);
    def.dampingRatio = fx(0.7);
    auto* joint = static_cast<b2MouseJoint*>(scene.world.CreateJoint(&def));
    // The joint grabs at the centre first. The box covers only about 0.25 of the 5 units to the
    // new target, so the spring stays at its cap for the whole run.
    joint->SetTarget(vec(3, 4));

    scene.run(30);
    // After 0.5 s at 2 m/s^2 the speed is 1 m/s, pointed at the target.
    const b2Vec2 v = box->GetLinearVelocity();
    const double speed = std::hypot(toDouble(v.x), toDouble(v.y));
    EXPECT_NEAR(speed, 1.0, 0.02);
    // The direction (3, 4) / 5 gives 0.6 and 0.8, which survives only if the impulse is shortened
    // as a vector.
    EXPECT_NEAR(toDouble(v.x) / speed, 0.6, 0.01);
    EXPECT_NEAR(toDouble(v.y) / speed, 0.8, 0.01);
    const b2Vec2 impulse = joint->m_impulse;
    EXPECT_LE(std::hypot(toDouble(impulse.x), toDouble(impulse.y)), toDouble(kDt * def.maxForce) + 0.001);
}

TEST(PhysicsJointMouse, SetTargetWakesTheBody)
{
    Grab g(vec(0, 2), 100.0);
    g.box->SetAwake(false);
    g.joint->SetTarget(vec(1, 2));
    EXPECT_TRUE(g.box->IsAwake());
    EXPECT_EQ(g.joint->GetTarget(), vec(1, 2));
}

TEST(PhysicsJointMouse, ZeroFrequencyHoldsOnlyVelocityAndStillDampsSpin)
{
    Grab g(vec(0.5, 2), 100.0, 0.0, 0.0);
    struct Case
    {
        // Raw units, 65536 being 1. The shift right by 8 rounds down, so -257 becomes -2 and then
        // -500, while 255 becomes 0; the factor is 250 / 256, about 0.977.
        int32_t w, expected;
    };
    // Shift first, then × 250: -1 stays -1 before the product.
    const Case cases[] = {{65536, 64000}, {-1, -250}, {255, 0}, {256, 250}, {-65536, -64000}, {-257, -500}};
    for (const Case& c : cases)
    {
        g.box->m_angularVelocity = b2Fixed::fromRaw(c.w);
        // The island starts cold, so no stored impulse reaches the velocities and the change in w
        // comes from the damping alone.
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
    g.scene.world.SetGravity(vec(0, 0));
    g.joint->SetTarget(vec(5, 5));
    g.box->SetAngularVelocity(b2Fixed());
    // The cap allows a speed change of 100 / 60, about 1.67, per step, which is enough to stop
    // this speed of 1 at once.
    g.box->SetLinearVelocity(vec(1, 0));
    const b2Vec2 start = g.box->GetPosition();
    g.scene.run(30);
    EXPECT_LT(std::fabs(toDouble(g.box->GetLinearVelocity().x)), 0.01);
    EXPECT_LT(dist(g.box->GetPosition(), start), 0.05);
}

TEST(PhysicsJointMouse, WarmStartScalesTheImpulse)
{
    Grab g(vec(0.5, 2), 100.0);
    g.joint->m_impulse = vec(0.5, -0.25);
    Island island({g.scene.ground, g.box}, true);
    // A ratio of 0.5 halves the stored impulse to (0.25, -0.125) before it is applied to the
    // velocity.
    island.data.step.dtRatio = fx(0.5);
    const b2Vec2 v0 = island.velocities[1].v;
    g.joint->InitVelocityConstraints(island.data);
    EXPECT_EQ(g.joint->m_impulse, vec(0.25, -0.125));
    EXPECT_EQ(island.velocities[1].v, v0 + g.box->m_invMass * vec(0.25, -0.125));

    Island cold({g.scene.ground, g.box}, false);
    g.joint->InitVelocityConstraints(cold.data);
    EXPECT_EQ(g.joint->m_impulse, b2Vec2());
    EXPECT_TRUE(g.joint->SolvePositionConstraints(cold.data));
}

TEST(PhysicsJointMouse, ShiftOriginMovesTheTargetAndDumpDoesNothing)
{
    Grab g(vec(1, 2), 100.0);
    const b2Vec2 anchorB = g.joint->GetAnchorB();
    // The target is a world point, so the shift is subtracted: (1, 2) − (0.5, -1) = (0.5, 3).
    // Anchor B is stored in the body's frame and does not move.
    g.joint->ShiftOrigin(vec(0.5, -1));
    EXPECT_EQ(g.joint->GetTarget(), vec(0.5, 3));
    EXPECT_EQ(g.joint->GetAnchorB(), anchorB);
    const std::vector<uint8_t> before = jointRecord(g.joint);
    g.joint->Dump();
    EXPECT_EQ(jointRecord(g.joint), before);
    EXPECT_EQ(g.joint->GetTarget(), vec(0.5, 3));
}
