/*
 * Tests the gear joint, which ties the coordinates of two other joints, an angle or a sliding
 * distance each, so that the first plus ratio times the second stays constant. A motor drives the
 * first wheel, and the tests follow what the gear passes on to a second wheel or a rack. The
 * coupled joints must exist before the gear, which takes its bodies, anchors and starting constant
 * from them. Other tests cover refused definitions and a gear rebuilt from its record.
 */
#include "physics/dynamics/joints/b2GearJoint.h"

#include "support/physics/JointTestUtil.h"
#include "physics/dynamics/joints/b2PrismaticJoint.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"
#include "physics/dynamics/joints/b2WeldJoint.h"

#include <gtest/gtest.h>

using namespace physics_test;

namespace
{

// A driven wheel on a revolute joint geared to either a second wheel or a
// rack sliding on a prismatic joint.
struct Gearbox
{
    Scene scene{vec(0, -10)};
    b2Body* wheel = scene.dynamicBall(vec(0, 5), 1.0);
    b2Body* other = nullptr;
    b2RevoluteJoint* axle = nullptr;
    b2Joint* second = nullptr;
    b2GearJoint* gear = nullptr;

    Gearbox(bool rack, double ratio, double motorSpeed = 3.0)
    {
        b2RevoluteJointDef rd;
        // The ground comes first and the moving body second, because the gear couples the second
        // body of each joint.
        rd.Initialize(scene.ground, wheel, vec(0, 5));
        rd.enableMotor = true;
        rd.motorSpeed = fx(motorSpeed);
        rd.maxMotorTorque = fx(200);
        axle = static_cast<b2RevoluteJoint*>(scene.world.CreateJoint(&rd));

        if (rack)
        {
            other = scene.dynamicBox(vec(0, 3.5), 2.0, 0.25);
            b2PrismaticJointDef pd;
            pd.Initialize(scene.ground, other, vec(0, 3.5), vec(1, 0));
            second = scene.world.CreateJoint(&pd);
        }
        else
        {
            other = scene.dynamicBall(vec(3, 5), 0.5);
            b2RevoluteJointDef rd2;
            rd2.Initialize(scene.ground, other, vec(3, 5));
            second = scene.world.CreateJoint(&rd2);
        }

        b2GearJointDef gd;
        gd.bodyA = wheel;
        gd.bodyB = other;
        gd.joint1 = axle;
        gd.joint2 = second;
        gd.ratio = fx(ratio);
        gear = static_cast<b2GearJoint*>(scene.world.CreateJoint(&gd));
    }

    // The second joint's coordinate in the gear equation: an angle in radians for a wheel, a
    // distance along the axis for a rack.
    double coordinate2() const
    {
        if (second->GetType() == e_revoluteJoint)
            return toDouble(static_cast<b2RevoluteJoint*>(second)->GetJointAngle());
        return toDouble(static_cast<b2PrismaticJoint*>(second)->GetJointTranslation());
    }
};

}  // namespace

TEST(PhysicsJointGear, TakesItsBodiesFromTheCoupledJoints)
{
    Gearbox g(false, 2.0);
    ASSERT_NE(g.gear, nullptr);
    EXPECT_EQ(g.gear->GetType(), e_gearJoint);
    EXPECT_EQ(g.gear->GetBodyA(), g.wheel);
    EXPECT_EQ(g.gear->GetBodyB(), g.other);
    EXPECT_EQ(g.gear->m_bodyC, g.scene.ground);
    EXPECT_EQ(g.gear->m_bodyD, g.scene.ground);
    EXPECT_EQ(g.gear->m_typeA, e_revoluteJoint);
    EXPECT_EQ(g.gear->m_typeB, e_revoluteJoint);
    EXPECT_EQ(g.gear->GetJoint1(), g.axle);
    EXPECT_EQ(g.gear->GetJoint2(), g.second);
    // A revolute side has no sliding axis, so the axis stays zero.
    EXPECT_EQ(g.gear->m_localAxisC, b2Vec2());
    // The names cross over: the gear's C side is the axle's body A, and its A side is the axle's
    // body B.
    EXPECT_EQ(g.gear->m_localAnchorC, g.axle->GetLocalAnchorA());
    EXPECT_EQ(g.gear->m_localAnchorA, g.axle->GetLocalAnchorB());

    // Body A is the geared body, whatever the definition's head named.
    b2GearJointDef gd;
    gd.bodyA = g.scene.ground;
    gd.bodyB = g.wheel;
    gd.joint1 = g.second;
    gd.joint2 = g.axle;
    gd.ratio = fx(1);
    auto* swapped = static_cast<b2GearJoint*>(g.scene.world.CreateJoint(&gd));
    ASSERT_NE(swapped, nullptr);
    EXPECT_EQ(swapped->GetBodyA(), g.other);
    EXPECT_EQ(swapped->GetBodyB(), g.wheel);
}

TEST(PhysicsJointGear, ConstantComesFromTheCurrentCoordinates)
{
    Scene scene(vec(0, 0));
    b2Body* a = scene.dynamicBall(vec(0, 0), 0.5);
    b2Body* b = scene.dynamicBall(vec(3, 0), 0.5);
    b2RevoluteJointDef r1;
    r1.Initialize(scene.ground, a, vec(0, 0));
    b2RevoluteJointDef r2;
    r2.Initialize(scene.ground, b, vec(3, 0));
    auto* j1 = static_cast<b2RevoluteJoint*>(scene.world.CreateJoint(&r1));
    auto* j2 = static_cast<b2RevoluteJoint*>(scene.world.CreateJoint(&r2));
    // Turned after the joints are made but before the gear, so the gear must read the angles as
    // they stand: 0.5 + 3 * -0.25 = -0.25.
    a->SetTransform(a->GetPosition(), fx(0.5));
    b->SetTransform(b->GetPosition(), fx(-0.25));

    b2GearJointDef gd;
    gd.bodyA = a;
    gd.bodyB = b;
    gd.joint1 = j1;
    gd.joint2 = j2;
    gd.ratio = fx(3);
    auto* gear = static_cast<b2GearJoint*>(scene.world.CreateJoint(&gd));
    EXPECT_EQ(gear->m_constant, j1->GetJointAngle() + fx(3) * j2->GetJointAngle());
    EXPECT_EQ(gear->m_impulse, b2Fixed());
}

TEST(PhysicsJointGear, CouplesTwoWheelsByTheRatio)
{
    Gearbox g(false, 2.0);
    const double start1 = toDouble(g.axle->GetJointAngle());
    const double start2 = g.coordinate2();
    for (int i = 0; i < 60; ++i)
    {
        g.scene.run(1);
        const double turned1 = toDouble(g.axle->GetJointAngle()) - start1;
        const double turned2 = g.coordinate2() - start2;
        // With ratio 2, a turn of 1 rad on the first wheel goes with -0.5 rad on the second.
        // Checking each step also catches drift that later evens out.
        ASSERT_NEAR(turned1 + 2.0 * turned2, 0.0, 0.01) << "step " << i;
    }
    // The motor really turned the first wheel, the second at half its rate.
    EXPECT_GT(toDouble(g.axle->GetJointAngle()) - start1, 2.0);
    EXPECT_NEAR(toDouble(g.other->GetAngularVelocity()), -0.5 * toDouble(g.wheel->GetAngularVelocity()), 0.02);
    // The reaction torque on A is the gear impulse over the step.
    EXPECT_EQ(g.gear->GetReactionTorque(fx(60)), fx(60) * (g.gear->m_impulse * g.gear->m_JwA));
    // Both sides are revolute, so the gear acts by torque alone.
    EXPECT_EQ(g.gear->GetReactionForce(fx(60)), b2Vec2());
}

TEST(PhysicsJointGear, DrivesARackByTheRatio)
{
    Gearbox g(true, 1.5);
    const double start1 = toDouble(g.axle->GetJointAngle());
    const double start2 = g.coordinate2();
    for (int i = 0; i < 60; ++i)
    {
        g.scene.run(1);
        const double turned = toDouble(g.axle->GetJointAngle()) - start1;
        const double moved = g.coordinate2() - start2;
        ASSERT_NEAR(turned + 1.5 * moved, 0.0, 0.01) << "step " << i;
    }
    // The motor aims at 3 rad/s, so one second would move the rack by about -3 / 1.5 = -2; the
    // bound leaves room for the start.
    EXPECT_LT(g.coordinate2() - start2, -1.0);
    EXPECT_EQ(g.gear->m_typeB, e_prismaticJoint);
    EXPECT_NE(g.gear->m_localAxisD, b2Vec2());
}

TEST(PhysicsJointGear, OtherJointTypesAreSolvedAsPrismatic)
{
    // Same rack twice; in the second the gear's side B type is changed. Any
    // type but revolute must give the same run bit for bit.
    for (b2JointType type : {e_weldJoint, e_unknownJoint, e_gearJoint, e_revoluteJoint})
    {
        Gearbox plain(true, 1.5);
        Gearbox patched(true, 1.5);
        // Changed on the finished gear, since the factory turns down a weld or a gear as a coupled
        // joint.
        patched.gear->m_typeB = type;
        Digest h1(Digest::HighByteFirst), h2(Digest::HighByteFirst);
        for (int i = 0; i < 40; ++i)
        {
            plain.scene.run(1);
            patched.scene.run(1);
            h1.addBody(plain.wheel);
            h1.addBody(plain.other);
            h2.addBody(patched.wheel);
            h2.addBody(patched.other);
        }
        // The revolute case must differ, which shows that the patched field steers the solver and
        // that the digest notices.
        if (type == e_revoluteJoint)
            EXPECT_NE(h1.value(), h2.value());
        else
            EXPECT_EQ(h1.value(), h2.value()) << type;
    }
}

TEST(PhysicsJointGear, FactoryRefusesWhatItCannotCouple)
{
    Gearbox g(false, 1.0);
    b2WeldJointDef wd;
    wd.Initialize(g.scene.ground, g.other, vec(3, 5));
    b2Joint* weld = g.scene.world.CreateJoint(&wd);
    ASSERT_NE(weld, nullptr);
    // Counted after the weld is in, so that only an unwanted gear could change it.
    const int32_t joints = g.scene.world.GetJointCount();

    b2GearJointDef gd;
    // Bodies and ratio are valid, so each refusal below comes from the joints.
    gd.bodyA = g.wheel;
    gd.bodyB = g.other;
    gd.ratio = fx(1);
    struct Case
    {
        b2Joint* joint1;
        b2Joint* joint2;
    };
    // A missing joint on either side, a weld on either side, one joint used twice, and a gear
    // driven by a gear.
    const Case cases[] = {
        {g.axle, nullptr}, {nullptr, g.second}, {g.axle, weld}, {weld, g.second}, {g.axle, g.axle}, {g.gear, g.axle},
    };
    for (const Case& c : cases)
    {
        gd.joint1 = c.joint1;
        gd.joint2 = c.joint2;
        EXPECT_EQ(g.scene.world.CreateJoint(&gd), nullptr);
        // The factory is asked directly too, so the refusal does not hang on the world alone.
        EXPECT_EQ(b2Joint::Create(&gd, &g.scene.world.m_blockAllocator), nullptr);
    }
    EXPECT_EQ(g.scene.world.GetJointCount(), joints);
}

TEST(PhysicsJointGear, RestoredGearCouplesNothing)
{
    Gearbox g(false, 2.0);
    g.scene.run(10);
    const std::vector<uint8_t> bytes = jointRecord(g.gear);
    // Just the base record: the coupled joints, the ratio and the constant are not stored.
    ASSERT_EQ(bytes.size(), 6u);

    auto* restored = static_cast<b2GearJoint*>(b2Joint::CreateEmpty(e_gearJoint, &g.scene.world.m_blockAllocator));
    ASSERT_NE(restored, nullptr);
    // The record names no bodies, so they are set by hand.
    restored->m_bodyA = g.wheel;
    restored->m_bodyB = g.other;
    b2StateStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
    restored->Read(&in);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(restored->GetJoint1(), nullptr);
    EXPECT_EQ(restored->m_bodyC, nullptr);

    // A spinning wheel would drag the other one along if any coupling were left.
    g.wheel->SetAngularVelocity(fx(1));
    Island island({g.scene.ground, g.wheel, g.other}, true);
    // Copied before the solver calls; only the velocities and positions of the copy are compared.
    const Island before = island;
    restored->InitVelocityConstraints(island.data);
    restored->SolveVelocityConstraints(island.data);
    EXPECT_TRUE(restored->SolvePositionConstraints(island.data));
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(island.velocities[i].v, before.velocities[i].v);
        EXPECT_EQ(island.velocities[i].w, before.velocities[i].w);
        EXPECT_EQ(island.positions[i].c, before.positions[i].c);
        EXPECT_EQ(island.positions[i].a, before.positions[i].a);
    }
    EXPECT_EQ(restored->GetReactionTorque(fx(60)), b2Fixed());
    // Not linked into the world, so it goes back to the allocator directly.
    b2Joint::Destroy(restored, &g.scene.world.m_blockAllocator);
}
