#include "physics/dynamics/joints/b2MotorJoint.h"

#include "support/Joints2TestUtil.h"

#include <gtest/gtest.h>

using namespace joints2_test;

namespace
{

// Top-down: a box driven toward an offset from the ground body.
struct Drive
{
    Scene scene{V(0, 0)};
    b2Body* box = scene.dynamicBox(V(0, 0), 0.5, 0.25);
    b2MotorJoint* joint = nullptr;

    Drive(const b2Vec2& offset, double angle, double maxForce = 20.0, double maxTorque = 5.0)
    {
        b2MotorJointDef def;
        def.Initialize(scene.ground, box);
        def.linearOffset = offset;
        def.angularOffset = F(angle);
        def.maxForce = F(maxForce);
        def.maxTorque = F(maxTorque);
        def.correctionFactor = F(0.3);
        joint = static_cast<b2MotorJoint*>(scene.world.CreateJoint(&def));
    }
};

}  // namespace

TEST(PhysicsJointMotor, InitializeStartsAtRest)
{
    Scene scene(V(0, 0));
    b2Body* a = scene.body(b2_dynamicBody, V(1, 2), 0.5);
    b2Body* b = scene.body(b2_dynamicBody, V(3, 1), -0.25);
    b2MotorJointDef def;
    def.Initialize(a, b);
    EXPECT_EQ(def.linearOffset, a->GetLocalPoint(V(3, 1)));
    EXPECT_EQ(def.angularOffset, F(-0.75));
    EXPECT_EQ(def.maxForce, b2Fixed());

    def.maxForce = F(10);
    def.maxTorque = F(10);
    def.correctionFactor = F(0.3);
    auto* joint = static_cast<b2MotorJoint*>(scene.world.CreateJoint(&def));
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetType(), e_motorJoint);
    EXPECT_EQ(joint->GetAnchorA(), V(1, 2));
    EXPECT_EQ(joint->GetAnchorB(), V(3, 1));
    scene.run(30);
    EXPECT_LT(dist(b->GetPosition(), V(3, 1)), 0.01);
    EXPECT_LT(dist(a->GetPosition(), V(1, 2)), 0.01);
}

TEST(PhysicsJointMotor, DrivesItsBodyToTheTarget)
{
    Drive d(V(2, 1), 1.0);
    d.scene.run(180);
    EXPECT_LT(dist(d.box->GetPosition(), V(2, 1)), 0.02);
    EXPECT_NEAR(D(d.box->GetAngle()), 1.0, 0.02);
    EXPECT_LT(std::hypot(D(d.box->GetLinearVelocity().x), D(d.box->GetLinearVelocity().y)), 0.05);

    // A new offset wakes the bodies and the box follows.
    d.box->SetAwake(false);
    d.joint->SetLinearOffset(V(-1, 0));
    EXPECT_TRUE(d.box->IsAwake());
    d.joint->SetAngularOffset(F(0));
    d.scene.run(240);
    EXPECT_LT(dist(d.box->GetPosition(), V(-1, 0)), 0.02);
    EXPECT_NEAR(D(d.box->GetAngle()), 0.0, 0.02);
}

TEST(PhysicsJointMotor, ForceAndTorqueAreCapped)
{
    // Far target, weak motor: the force is at the cap and points at it.
    Drive d(V(3, 4), 2.0, 1.0, 0.1);
    d.scene.run(20);
    const b2Vec2 force = d.joint->GetReactionForce(kStep.reciprocal());
    EXPECT_NEAR(std::hypot(D(force.x), D(force.y)), 1.0, 0.03);
    EXPECT_NEAR(D(force.x) / D(force.y), 0.75, 0.02);
    EXPECT_NEAR(D(d.joint->GetReactionTorque(kStep.reciprocal())), 0.1, 0.01);
    // A third of a second at the capped acceleration.
    const double accel = 1.0 / D(d.box->GetMass());
    const b2Vec2 v = d.box->GetLinearVelocity();
    EXPECT_NEAR(std::hypot(D(v.x), D(v.y)), accel * 20.0 / 60.0, 0.05);
}

TEST(PhysicsJointMotor, SolverMembers)
{
    Scene scene(V(0, 0));
    b2Body* a = scene.dynamicBox(V(0, 0), 1.0, 1.0);
    b2Body* b = scene.dynamicBox(V(2, 0), 0.5, 0.5);
    b2MotorJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.linearOffset = V(1, 0.5);
    def.angularOffset = F(0.25);
    def.maxForce = F(10);
    def.maxTorque = F(10);
    def.correctionFactor = F(0.5);
    auto* joint = static_cast<b2MotorJoint*>(scene.world.CreateJoint(&def));

    joint->m_linearImpulse = V(0.5, 0.5);
    joint->m_angularImpulse = F(0.5);
    Island island({a, b}, false);
    joint->InitVelocityConstraints(island.data);
    const b2Rot qA(island.positions[0].a);
    EXPECT_EQ(joint->m_linearError, island.positions[1].c - island.positions[0].c - b2Mul(qA, V(1, 0.5)));
    EXPECT_EQ(joint->m_angularError, F(-0.25));
    EXPECT_EQ(joint->m_linearImpulse, b2Vec2());
    EXPECT_EQ(joint->m_angularImpulse, b2Fixed());
    EXPECT_TRUE(joint->SolvePositionConstraints(island.data));

    // Setting the same offset again does not wake anything.
    a->SetAwake(false);
    b->SetAwake(false);
    joint->SetLinearOffset(V(1, 0.5));
    joint->SetAngularOffset(F(0.25));
    EXPECT_FALSE(a->IsAwake());
    EXPECT_FALSE(b->IsAwake());
}
