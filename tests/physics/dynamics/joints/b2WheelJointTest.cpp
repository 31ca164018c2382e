/*
 * Tests b2WheelJoint, which holds a wheel on a line fixed in the chassis, with a spring along that
 * line and a motor on the wheel's spin. The Car fixture drives a complete vehicle on a floor; the
 * narrower tests build an Island and run InitVelocityConstraints themselves to inspect stored
 * impulses, masses and levers. That call fills the axis and lever fields which the later solver
 * passes read. Several tests plant impulses by hand first, so that a zero or a scaled value can be
 * traced to one rule.
 */
#include "physics/dynamics/joints/b2WheelJoint.h"

#include "support/physics/JointTestUtil.h"

#include <gtest/gtest.h>

using namespace physics_test;

namespace
{

// A chassis on two sprung wheels standing on the floor; the rear wheel has
// the motor.
struct Car
{
    // Has to be declared first, since the bodies below are created through it during member
    // initialisation.
    Scene scene{vec(0, -10), true};
    b2Body* chassis = scene.dynamicBox(vec(0, 1.0), 1.5, 0.25);
    b2Body* rear = scene.dynamicBall(vec(-1, 0.4), 0.4);
    b2Body* front = scene.dynamicBall(vec(1, 0.4), 0.4);
    b2WheelJoint* drive = nullptr;
    b2WheelJoint* idle = nullptr;

    // A negative speed turns the wheel clockwise, which rolls the car towards +x.
    explicit Car(double motorSpeed = -10.0, double hz = 4.0)
    {
        b2WheelJointDef def;
        def.Initialize(chassis, rear, rear->GetPosition(), vec(0, 1));
        def.enableMotor = true;
        def.motorSpeed = fx(motorSpeed);
        def.maxMotorTorque = fx(20);
        def.frequencyHz = fx(hz);
        def.dampingRatio = fx(0.7);
        drive = static_cast<b2WheelJoint*>(scene.world.CreateJoint(&def));

        // The same def is used again: Initialize replaces bodies, anchors and axis, while the
        // spring values set above carry over. Only the motor flag needs changing.
        def.Initialize(chassis, front, front->GetPosition(), vec(0, 1));
        def.enableMotor = false;
        idle = static_cast<b2WheelJoint*>(scene.world.CreateJoint(&def));
    }

    // Offset of a wheel centre across the axis, in the chassis frame.
    double offAxis(const b2WheelJoint* j) const
    {
        // The axis is vertical in the chassis frame, so the x difference there is the distance
        // across it, also when the chassis tilts.
        const b2Vec2 local = chassis->GetLocalPoint(j->GetBodyB()->GetPosition());
        return toDouble(local.x) - toDouble(j->GetLocalAnchorA().x);
    }
};

}  // namespace

TEST(PhysicsJointWheel, Construction)
{
    Car car;
    ASSERT_NE(car.drive, nullptr);
    EXPECT_EQ(car.drive->GetType(), e_wheelJoint);
    const b2Vec2 x = car.drive->GetLocalAxisA();
    // The second axis is the first turned by 90 degrees counter-clockwise: (x, y) becomes (−y, x).
    EXPECT_EQ(car.drive->m_localYAxisA, b2Vec2(-x.y, x.x));
    EXPECT_LE(dist(car.drive->GetAnchorA(), vec(-1, 0.4)), 0.0005);
    EXPECT_LE(dist(car.drive->GetAnchorB(), vec(-1, 0.4)), 0.0005);
    EXPECT_TRUE(car.drive->IsMotorEnabled());
    EXPECT_FALSE(car.idle->IsMotorEnabled());
    EXPECT_EQ(car.drive->m_impulse, b2Fixed());
    // The world-space axis is worked out in InitVelocityConstraints, so it is still zero before
    // the first step.
    EXPECT_EQ(car.drive->m_ax, b2Vec2());
}

TEST(PhysicsJointWheel, MotorDrivesTheCarAndTheSpringHoldsItUp)
{
    Car car;
    car.scene.run(120);
    // Rolls forward (clockwise wheels), at most at the wheel's surface speed.
    const double x = toDouble(car.chassis->GetPosition().x);
    EXPECT_GT(x, 2.0);
    // 10 rad/s on a radius of 0.4 gives 4 units/s, so two seconds cannot take the car past 8.
    EXPECT_LT(x, 8.0);
    EXPECT_NEAR(toDouble(car.rear->GetAngularVelocity()), -10.0, 0.2);
    // The front wheel has no motor; it reaches the same spin only by rolling on the floor.
    EXPECT_NEAR(toDouble(car.front->GetAngularVelocity()), -10.0, 0.2);
    // Rolling without slip: speed = omega × r.
    EXPECT_NEAR(toDouble(car.chassis->GetLinearVelocity().x), 4.0, 0.1);
    EXPECT_NEAR(toDouble(car.drive->GetMotorSpeed()), -10.0, 1e-9);
    // The suspension carries the chassis: compressed somewhat, not bottomed.
    const double y = toDouble(car.chassis->GetPosition().y);
    EXPECT_GT(y, 0.7);
    EXPECT_LT(y, 1.05);
    // Wheels stay on their lines.
    EXPECT_LT(std::fabs(car.offAxis(car.drive)), 0.02);
    EXPECT_LT(std::fabs(car.offAxis(car.idle)), 0.02);
    // The motor works against the ground; the torque is capped.
    const b2Fixed torque = car.drive->GetReactionTorque(kDt.reciprocal());
    EXPECT_EQ(torque, kDt.reciprocal() * car.drive->m_motorImpulse);
    // The small allowance covers rounding when the capped impulse is multiplied back into a
    // torque.
    EXPECT_LE(std::fabs(toDouble(torque)), 20.0 + 0.05);
    const b2Vec2 force = car.drive->GetReactionForce(kDt.reciprocal());
    // Two parts: the impulse that keeps the wheel on its line acts across it, the spring impulse
    // along it.
    EXPECT_EQ(force, kDt.reciprocal() * (car.drive->m_impulse * car.drive->m_ay +
                                           car.drive->m_springImpulse * car.drive->m_ax));
}

TEST(PhysicsJointWheel, WithoutASpringTheChassisSinksAlongTheAxis)
{
    // Frequency 0: the line is free and the chassis drops onto the wheels.
    Car car(0.0, 0.0);
    car.scene.run(60);
    EXPECT_LT(toDouble(car.chassis->GetPosition().y), 0.7);
    EXPECT_EQ(car.drive->m_springImpulse, b2Fixed());
}

TEST(PhysicsJointWheel, SpringImpulseRules)
{
    // Frequency 0 drops the stored spring impulse every step.
    {
        Car car(-10.0, 0.0);
        car.drive->m_springImpulse = fx(0.5);
        // Warm starting is on, so the zero below comes from the frequency rule and not from a cold
        // start.
        Island island({car.chassis, car.rear}, true);
        car.drive->InitVelocityConstraints(island.data);
        EXPECT_EQ(car.drive->m_springImpulse, b2Fixed());
        EXPECT_EQ(car.drive->m_springMass, b2Fixed());
        EXPECT_EQ(car.drive->m_gamma, b2Fixed());
        EXPECT_EQ(car.drive->m_bias, b2Fixed());
    }
    // A positive frequency without mass along the axis keeps it (scaled).
    {
        Scene scene(vec(0, 0));
        // Two kinematic bodies have no inverse mass, so the mass along the axis is zero whatever
        // the frequency.
        b2Body* a = scene.body(b2_kinematicBody, vec(0, 0));
        b2Body* b = scene.body(b2_kinematicBody, vec(0, -1));
        b2WheelJointDef def;
        def.Initialize(a, b, vec(0, -1), vec(0, 1));
        def.frequencyHz = fx(4);
        def.dampingRatio = fx(0.7);
        auto* joint = static_cast<b2WheelJoint*>(scene.world.CreateJoint(&def));
        joint->m_springImpulse = fx(0.5);
        Island island({a, b}, true);
        island.data.step.dtRatio = fx(0.5);
        joint->InitVelocityConstraints(island.data);
        // 0.5 times the step ratio of 0.5. The impulse is kept although no spring can be computed.
        EXPECT_EQ(joint->m_springImpulse, fx(0.25));
        EXPECT_EQ(joint->m_springMass, b2Fixed());
        EXPECT_EQ(joint->m_gamma, b2Fixed());
        EXPECT_EQ(joint->m_bias, b2Fixed());
        // The axis is set, so the spring branch was entered and stopped only for lack of mass.
        EXPECT_NE(joint->m_ax, b2Vec2());
    }
}

TEST(PhysicsJointWheel, DisabledMotorDropsItsImpulse)
{
    Car car;
    // Both joints get the same impulse, so the different outcomes below follow from the motor flag
    // alone.
    car.idle->m_motorImpulse = fx(0.3);
    car.idle->m_motorMass = fx(2);
    car.drive->m_motorImpulse = fx(0.3);
    Island island({car.chassis, car.rear, car.front}, true);
    car.idle->InitVelocityConstraints(island.data);
    car.drive->InitVelocityConstraints(island.data);
    EXPECT_EQ(car.idle->m_motorImpulse, b2Fixed());
    EXPECT_EQ(car.idle->m_motorMass, b2Fixed());
    EXPECT_EQ(car.drive->m_motorImpulse, fx(0.3));
    EXPECT_GT(car.drive->m_motorMass, b2Fixed());

    // Motor setters wake both bodies.
    car.chassis->SetAwake(false);
    car.rear->SetAwake(false);
    car.drive->SetMotorSpeed(fx(2));
    EXPECT_TRUE(car.chassis->IsAwake());
    EXPECT_TRUE(car.rear->IsAwake());
    // Put back to sleep before each setter, because the one before has just woken the body.
    car.chassis->SetAwake(false);
    car.drive->EnableMotor(false);
    EXPECT_TRUE(car.chassis->IsAwake());
    EXPECT_FALSE(car.drive->IsMotorEnabled());
    car.chassis->SetAwake(false);
    car.drive->SetMaxMotorTorque(fx(5));
    EXPECT_TRUE(car.chassis->IsAwake());
    EXPECT_EQ(car.drive->GetMaxMotorTorque(), fx(5));
}

TEST(PhysicsJointWheel, AxisIsNotNormalised)
{
    // An axis of length 2 doubles every lever term.
    Scene scene(vec(0, 0));
    b2Body* a = scene.dynamicBox(vec(0, 0), 1.0, 0.25);
    b2Body* b = scene.dynamicBall(vec(0.75, -0.5), 0.25);
    b2WheelJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA = vec(0.75, -0.5);
    def.localAnchorB = vec(0.125, 0.25);
    def.frequencyHz = fx(4);
    def.dampingRatio = fx(0.5);
    def.localAxisA = vec(0.6, 0.8);
    auto* unit = static_cast<b2WheelJoint*>(scene.world.CreateJoint(&def));
    def.localAxisA = vec(1.2, 1.6);
    auto* twice = static_cast<b2WheelJoint*>(scene.world.CreateJoint(&def));

    Island island({a, b}, false);
    unit->InitVelocityConstraints(island.data);
    twice->InitVelocityConstraints(island.data);
    // Doubling a rounded value also doubles its rounding error, so two raw units of difference are
    // allowed.
    auto near2x = [](b2Fixed one, b2Fixed two) { return std::abs(two.raw() - 2 * one.raw()) <= 2; };
    // Zero is twice zero, so these levers must be nonzero for the comparison to mean anything.
    EXPECT_NE(unit->m_sAy, b2Fixed());
    EXPECT_NE(unit->m_sBx, b2Fixed());
    EXPECT_TRUE(near2x(unit->m_sAy, twice->m_sAy));
    EXPECT_TRUE(near2x(unit->m_sBy, twice->m_sBy));
    EXPECT_TRUE(near2x(unit->m_sAx, twice->m_sAx));
    EXPECT_TRUE(near2x(unit->m_sBx, twice->m_sBx));
    EXPECT_TRUE(near2x(unit->m_ay.x, twice->m_ay.x));
}

TEST(PhysicsJointWheel, PositionPassUsesTheVelocityPassLevers)
{
    Scene scene(vec(0, 0));
    b2Body* a = scene.dynamicBox(vec(0, 0), 1.0, 0.25);
    b2Body* b = scene.dynamicBall(vec(0.8, -0.5), 0.25);
    b2WheelJointDef def;
    def.Initialize(a, b, vec(0.75, -0.5), vec(0, 1));
    // Body B's centre is 0.05 off the line.
    def.localAnchorB = b2Vec2();
    auto* joint = static_cast<b2WheelJoint*>(scene.world.CreateJoint(&def));

    Island island({a, b}, true);
    joint->InitVelocityConstraints(island.data);
    // With the stored levers zeroed the effective mass is mA + mB alone,
    // while the angular corrections still use the fresh levers.
    joint->m_sAy = b2Fixed();
    joint->m_sBy = b2Fixed();
    // The position solver writes into these arrays, so everything expected is worked out before
    // the call.
    const b2Vec2 cB = island.positions[1].c;
    const b2Rot qA(island.positions[0].a);
    const b2Vec2 ay = b2Mul(qA, joint->m_localYAxisA);
    const b2Vec2 rA = b2Mul(qA, joint->GetLocalAnchorA() - a->GetLocalCenter());
    const b2Vec2 rB = b2Mul(b2Rot(island.positions[1].a), joint->GetLocalAnchorB() - b->GetLocalCenter());
    // The axis points up, so ay is (−1, 0) and an offset of +0.05 in x gives C = −0.05. The
    // impulse is then positive and moves B back along −x.
    const b2Fixed C = b2Dot(cB + rB - island.positions[0].c - rA, ay);
    const b2Fixed impulse = (-C) / (a->m_invMass + b->m_invMass);

    EXPECT_FALSE(joint->SolvePositionConstraints(island.data));
    EXPECT_EQ(island.positions[1].c, cB + b->m_invMass * (impulse * ay));
    // A turns only if the angular part uses a lever computed in this pass, as the stored ones are
    // zero.
    EXPECT_NE(island.positions[0].a, b2Fixed());
}
