/*
 * Tests the friction joint, which resists relative motion up to a maximum force and torque. A box
 * slides in a world without gravity, and full steps check how the joint slows it over time. Direct
 * calls on Island arrays check the impulse cap, warm starting and the idle position pass, with the
 * ground at index 0 and the box at index 1.
 */
#include "physics/dynamics/joints/b2FrictionJoint.h"

#include "support/physics/JointTestUtil.h"

#include <gtest/gtest.h>

using namespace physics_test;

namespace
{

// Top-down: a 1 kg box sliding and spinning over the ground, held back by a
// friction joint at its centre.
struct Slide
{
    Scene scene{vec(0, 0)};
    b2Body* box = scene.dynamicBox(vec(0, 0), 0.5, 0.5);
    b2FrictionJoint* joint = nullptr;

    Slide(double maxForce, double maxTorque, const b2Vec2& v, double w)
    {
        b2FrictionJointDef def;
        // Anchored at the centre of mass, so the linear friction does not turn the box.
        def.Initialize(scene.ground, box, box->GetWorldCenter());
        def.maxForce = fx(maxForce);
        def.maxTorque = fx(maxTorque);
        joint = static_cast<b2FrictionJoint*>(scene.world.CreateJoint(&def));
        box->SetLinearVelocity(v);
        box->SetAngularVelocity(fx(w));
    }
};

double speed(const b2Body* b)
{
    return std::hypot(toDouble(b->GetLinearVelocity().x), toDouble(b->GetLinearVelocity().y));
}

}  // namespace

TEST(PhysicsJointFriction, Construction)
{
    Slide s(2, 0.5, vec(0, 0), 0);
    ASSERT_NE(s.joint, nullptr);
    EXPECT_EQ(s.joint->GetType(), e_frictionJoint);
    EXPECT_EQ(s.joint->GetMaxForce(), fx(2));
    EXPECT_EQ(s.joint->GetMaxTorque(), fx(0.5));
    EXPECT_EQ(s.joint->GetAnchorA(), vec(0, 0));
    EXPECT_LE(dist(s.joint->GetAnchorB(), vec(0, 0)), 0.0005);
    EXPECT_EQ(s.joint->m_linearImpulse, b2Vec2());
    EXPECT_EQ(s.joint->m_angularImpulse, b2Fixed());
}

TEST(PhysicsJointFriction, SlowsItsBodyAtTheCappedRateThenStopsIt)
{
    // The speed is the length of (2.4, 1.8), which is 3, and its x share is 0.8.
    Slide s(2.0, 0.5, vec(2.4, 1.8), 2.0);
    ASSERT_NEAR(toDouble(s.box->GetMass()), 1.0, 1e-3);
    const double inertia = toDouble(s.box->m_I);

    // A free twin keeps going.
    b2Body* free = s.scene.dynamicBox(vec(0, 5), 0.5, 0.5);
    free->SetLinearVelocity(vec(2.4, 1.8));

    s.scene.run(30);
    // 0.5 s at F / m = 2 m/s^2 and at T / I.
    EXPECT_NEAR(speed(s.box), 3.0 - 1.0, 0.03);
    // A unit square of 1 kg has an inertia near 1/6, so the spin drops by about 0.25 * 6 = 1.5,
    // from 2 to 0.5.
    EXPECT_NEAR(toDouble(s.box->GetAngularVelocity()), 2.0 - 0.5 * 0.5 / inertia, 0.05);
    EXPECT_NEAR(toDouble(s.box->GetLinearVelocity().x) / speed(s.box), 0.8, 0.01);
    EXPECT_NEAR(speed(free), 3.0, 0.001);
    // The joint reports the force it applied: the cap.
    const b2Vec2 force = s.joint->GetReactionForce(kDt.reciprocal());
    EXPECT_NEAR(std::hypot(toDouble(force.x), toDouble(force.y)), 2.0, 0.05);
    // Both oppose the motion.
    EXPECT_LT(toDouble(force.x), 0.0);
    EXPECT_NEAR(toDouble(s.joint->GetReactionTorque(kDt.reciprocal())), -0.5, 0.02);

    // The 2 m/s left need one more second at 2 m/s²; 90 steps give 1.5 s.
    s.scene.run(90);
    EXPECT_LT(speed(s.box), 0.01);
    EXPECT_LT(std::fabs(toDouble(s.box->GetAngularVelocity())), 0.01);
}

TEST(PhysicsJointFriction, LinearImpulseIsCappedByLengthNotPerComponent)
{
    Slide s(1.0, 0.0, vec(30, 40), 0);
    Island island({s.scene.ground, s.box}, false);
    s.joint->InitVelocityConstraints(island.data);
    s.joint->SolveVelocityConstraints(island.data);
    const b2Vec2 p = s.joint->m_linearImpulse;
    const double length = std::hypot(toDouble(p.x), toDouble(p.y));
    // Stopping the box would take an impulse of about 50, far over the cap of one time step times
    // a force of 1.
    EXPECT_NEAR(length, toDouble(kDt * fx(1)), 0.0005);
    // (30, 40) has the ratio 0.75. Clamping x and y apart would cut both to the same size and give
    // 1.
    EXPECT_NEAR(toDouble(p.x) / toDouble(p.y), 0.75, 0.01);
    EXPECT_LT(toDouble(p.x), 0.0);
    // No torque allowed: the spin is untouched.
    EXPECT_EQ(s.joint->m_angularImpulse, b2Fixed());
}

TEST(PhysicsJointFriction, WarmStartAndPositionPass)
{
    Slide s(1.0, 1.0, vec(0, 0), 0);
    s.joint->m_linearImpulse = vec(0.5, -0.25);
    s.joint->m_angularImpulse = fx(0.125);
    Island warm({s.scene.ground, s.box}, true);
    warm.data.step.dtRatio = fx(0.5);
    s.joint->InitVelocityConstraints(warm.data);
    EXPECT_EQ(s.joint->m_linearImpulse, vec(0.25, -0.125));
    EXPECT_EQ(s.joint->m_angularImpulse, fx(0.0625));
    // The velocity gains inverse mass times the halved impulse; the spin also takes in the moment
    // of that impulse about the arm m_rB.
    EXPECT_EQ(warm.velocities[1].v, s.box->m_invMass * vec(0.25, -0.125));
    EXPECT_EQ(warm.velocities[1].w, s.box->m_invI * (b2Cross(s.joint->m_rB, vec(0.25, -0.125)) + fx(0.0625)));

    const std::vector<b2Position> before = warm.positions;
    // Friction has no position to restore, so this stage reports success and moves nothing.
    EXPECT_TRUE(s.joint->SolvePositionConstraints(warm.data));
    EXPECT_EQ(warm.positions[1].c, before[1].c);
    EXPECT_EQ(warm.positions[1].a, before[1].a);

    Island cold({s.scene.ground, s.box}, false);
    s.joint->InitVelocityConstraints(cold.data);
    EXPECT_EQ(s.joint->m_linearImpulse, b2Vec2());
    EXPECT_EQ(s.joint->m_angularImpulse, b2Fixed());
}
