/*
 * Checks how a motor joint captures the current relative pose, drives a body to an offset, caps
 * its force and torque, and sets up its solver fields. The Drive fixture ties a box to the ground
 * with a chosen target and caps; tests then step the scene and compare within tolerances that
 * absorb solver and fixed-point error. The last test bypasses the world step and calls the solver
 * methods on a hand-made island, which lets it compare fixed-point values exactly.
 */
#include "physics/dynamics/joints/b2MotorJoint.h"

#include "support/physics/JointTestUtil.h"

#include <gtest/gtest.h>

using namespace physics_test;

namespace
{

// Top-down: a box driven toward an offset from the ground body.
struct Drive
{
    Scene scene{vec(0, 0)};
    b2Body* box = scene.dynamicBox(vec(0, 0), 0.5, 0.25);
    b2MotorJoint* joint = nullptr;

    Drive(const b2Vec2& offset, double angle, double maxForce = 20.0, double maxTorque = 5.0)
    {
        b2MotorJointDef def;
        // Initialize fills both offsets from the current pose, so the requested target has to be
        // assigned after it.
        def.Initialize(scene.ground, box);
        def.linearOffset = offset;
        def.angularOffset = fx(angle);
        def.maxForce = fx(maxForce);
        def.maxTorque = fx(maxTorque);
        def.correctionFactor = fx(0.3);
        joint = static_cast<b2MotorJoint*>(scene.world.CreateJoint(&def));
    }
};

}  // namespace

TEST(PhysicsJointMotor, InitializeStartsAtRest)
{
    Scene scene(vec(0, 0));
    b2Body* a = scene.body(b2_dynamicBody, vec(1, 2), 0.5);
    b2Body* b = scene.body(b2_dynamicBody, vec(3, 1), -0.25);
    b2MotorJointDef def;
    def.Initialize(a, b);
    EXPECT_EQ(def.linearOffset, a->GetLocalPoint(vec(3, 1)));
    // The relative angle is B minus A: -0.25 − 0.5 = -0.75.
    EXPECT_EQ(def.angularOffset, fx(-0.75));
    EXPECT_EQ(def.maxForce, b2Fixed());

    def.maxForce = fx(10);
    def.maxTorque = fx(10);
    def.correctionFactor = fx(0.3);
    auto* joint = static_cast<b2MotorJoint*>(scene.world.CreateJoint(&def));
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetType(), e_motorJoint);
    EXPECT_EQ(joint->GetAnchorA(), vec(1, 2));
    EXPECT_EQ(joint->GetAnchorB(), vec(3, 1));
    // The captured offsets equal the current pose, so the motor has nothing to correct and both
    // bodies must stay put.
    scene.run(30);
    EXPECT_LT(dist(b->GetPosition(), vec(3, 1)), 0.01);
    EXPECT_LT(dist(a->GetPosition(), vec(1, 2)), 0.01);
}

TEST(PhysicsJointMotor, DrivesItsBodyToTheTarget)
{
    Drive d(vec(2, 1), 1.0);
    d.scene.run(180);
    EXPECT_LT(dist(d.box->GetPosition(), vec(2, 1)), 0.02);
    EXPECT_NEAR(toDouble(d.box->GetAngle()), 1.0, 0.02);
    EXPECT_LT(std::hypot(toDouble(d.box->GetLinearVelocity().x), toDouble(d.box->GetLinearVelocity().y)), 0.05);

    // A new offset wakes the bodies and the box follows.
    d.box->SetAwake(false);
    d.joint->SetLinearOffset(vec(-1, 0));
    EXPECT_TRUE(d.box->IsAwake());
    d.joint->SetAngularOffset(fx(0));
    d.scene.run(240);
    EXPECT_LT(dist(d.box->GetPosition(), vec(-1, 0)), 0.02);
    EXPECT_NEAR(toDouble(d.box->GetAngle()), 0.0, 0.02);
}

TEST(PhysicsJointMotor, ForceAndTorqueAreCapped)
{
    // Far target, weak motor: the force is at the cap and points at it.
    Drive d(vec(3, 4), 2.0, 1.0, 0.1);
    d.scene.run(20);
    const b2Vec2 force = d.joint->GetReactionForce(kDt.reciprocal());
    EXPECT_NEAR(std::hypot(toDouble(force.x), toDouble(force.y)), 1.0, 0.03);
    // The target lies along (3, 4), so the force keeps the ratio 3 / 4 = 0.75; capping x and y
    // separately would break it.
    EXPECT_NEAR(toDouble(force.x) / toDouble(force.y), 0.75, 0.02);
    EXPECT_NEAR(toDouble(d.joint->GetReactionTorque(kDt.reciprocal())), 0.1, 0.01);
    // A third of a second at the capped acceleration.
    const double accel = 1.0 / toDouble(d.box->GetMass());
    const b2Vec2 v = d.box->GetLinearVelocity();
    EXPECT_NEAR(std::hypot(toDouble(v.x), toDouble(v.y)), accel * 20.0 / 60.0, 0.05);
}

TEST(PhysicsJointMotor, SolverMembers)
{
    Scene scene(vec(0, 0));
    b2Body* a = scene.dynamicBox(vec(0, 0), 1.0, 1.0);
    b2Body* b = scene.dynamicBox(vec(2, 0), 0.5, 0.5);
    b2MotorJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.linearOffset = vec(1, 0.5);
    def.angularOffset = fx(0.25);
    def.maxForce = fx(10);
    def.maxTorque = fx(10);
    def.correctionFactor = fx(0.5);
    auto* joint = static_cast<b2MotorJoint*>(scene.world.CreateJoint(&def));

    // Nonzero impulses are planted so that the zero checks below prove the cold start clears them.
    joint->m_linearImpulse = vec(0.5, 0.5);
    joint->m_angularImpulse = fx(0.5);
    Island island({a, b}, false);
    joint->InitVelocityConstraints(island.data);
    const b2Rot qA(island.positions[0].a);
    // B minus A is (2, 0) and the wanted offset is (1, 0.5), so the error is about (1, -0.5). The
    // offset goes through b2Mul because an exact comparison has to include the rotation's
    // rounding.
    EXPECT_EQ(joint->m_linearError, island.positions[1].c - island.positions[0].c - b2Mul(qA, vec(1, 0.5)));
    EXPECT_EQ(joint->m_angularError, fx(-0.25));
    EXPECT_EQ(joint->m_linearImpulse, b2Vec2());
    EXPECT_EQ(joint->m_angularImpulse, b2Fixed());
    // The motor corrects its error through the velocity constraint, so the position pass reports
    // success even though the error is still there.
    EXPECT_TRUE(joint->SolvePositionConstraints(island.data));

    // Setting the same offset again does not wake anything.
    a->SetAwake(false);
    b->SetAwake(false);
    joint->SetLinearOffset(vec(1, 0.5));
    joint->SetAngularOffset(fx(0.25));
    EXPECT_FALSE(a->IsAwake());
    EXPECT_FALSE(b->IsAwake());
}
