#include "physics/dynamics/joints/b2RevoluteJoint.h"

#include "support/physics/JointTestUtil.h"
#include "physics/dynamics/b2TimeStep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace physics_test;

namespace
{

b2RevoluteJoint* hinge(b2World& world, b2Body* a, b2Body* b, const b2Vec2& anchor, b2RevoluteJointDef def = {})
{
    def.Initialize(a, b, anchor);
    return static_cast<b2RevoluteJoint*>(world.CreateJoint(&def));
}

// A bar of half-length 1 hinged at its left end to the ground at the origin.
struct BarScene
{
    b2World world{vec(0, -10)};
    b2Body* ground = makeStatic(world, vec(0, 0));
    b2Body* bar = makeGhostBox(world, vec(1, 0), fx(1), fx(0.1));
    b2RevoluteJoint* joint = nullptr;

    explicit BarScene(b2RevoluteJointDef def = {}) { joint = hinge(world, ground, bar, vec(0, 0), def); }
};

// Two bodies in a world and hand-built solver arrays, so single solver calls
// can be checked.
struct RevoluteRig
{
    b2World world{vec(0, 0)};
    b2Body* ground = makeStatic(world, vec(0, 0));
    b2Body* wheel = makeGhostCircle(world, vec(0, 0), fx(0.5));
    b2RevoluteJoint* joint = nullptr;
    b2Position positions[2];
    b2Velocity velocities[2];
    b2SolverData data;

    explicit RevoluteRig(b2RevoluteJointDef def)
    {
        joint = hinge(world, ground, wheel, vec(0, 0), def);
        ground->m_islandIndex = 0;
        wheel->m_islandIndex = 1;
        positions[0].c = ground->GetWorldCenter();
        positions[1].c = wheel->GetWorldCenter();
        data.step.dt = kDt;
        data.step.inv_dt = kDt.reciprocal();
        data.step.dtRatio = fx(1);
        data.step.warmStarting = true;
        data.positions = positions;
        data.velocities = velocities;
    }
};

b2RevoluteJointDef revoluteLimitDef(double lower, double upper)
{
    b2RevoluteJointDef def;
    def.enableLimit = true;
    def.lowerAngle = fx(lower);
    def.upperAngle = fx(upper);
    return def;
}

}  // namespace

TEST(PhysicsJointRevolute, DefinitionAndConstruction)
{
    b2World world(vec(0, -10));
    b2Body* a = makeGhostBox(world, vec(1, 2), fx(0.5), fx(0.5), fx(1), fx(0.5));
    b2Body* b = makeGhostBox(world, vec(3, 2), fx(0.5), fx(0.5), fx(1), fx(-0.25));

    b2RevoluteJointDef def;
    EXPECT_EQ(def.type, e_revoluteJoint);
    def.enableLimit = true;
    def.lowerAngle = fx(-1);
    def.upperAngle = fx(1);
    def.enableMotor = true;
    def.motorSpeed = fx(2);
    def.maxMotorTorque = fx(10);
    def.collideConnected = true;
    def.Initialize(a, b, vec(2, 2));

    EXPECT_EQ(def.localAnchorA, a->GetLocalPoint(vec(2, 2)));
    EXPECT_EQ(def.localAnchorB, b->GetLocalPoint(vec(2, 2)));
    EXPECT_EQ(def.referenceAngle, fx(-0.25) - fx(0.5));
    // Initialize leaves the caller's settings alone.
    EXPECT_EQ(def.motorSpeed, fx(2));

    auto* joint = static_cast<b2RevoluteJoint*>(world.CreateJoint(&def));
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetType(), e_revoluteJoint);
    EXPECT_EQ(joint->GetLocalAnchorA(), def.localAnchorA);
    EXPECT_EQ(joint->GetLocalAnchorB(), def.localAnchorB);
    EXPECT_EQ(joint->GetReferenceAngle(), def.referenceAngle);
    EXPECT_TRUE(joint->IsLimitEnabled());
    EXPECT_EQ(joint->GetLowerLimit(), fx(-1));
    EXPECT_EQ(joint->GetUpperLimit(), fx(1));
    EXPECT_TRUE(joint->IsMotorEnabled());
    EXPECT_EQ(joint->GetMotorSpeed(), fx(2));
    EXPECT_EQ(joint->GetMaxMotorTorque(), fx(10));
    EXPECT_TRUE(joint->GetCollideConnected());
    EXPECT_EQ(joint->GetLimitState(), e_inactiveLimit);
    EXPECT_EQ(joint->m_impulse, b2Vec3());
    EXPECT_EQ(joint->m_motorImpulse, b2Fixed());
    EXPECT_EQ(joint->GetJointAngle(), b2Fixed());

    // Both anchors sit on the world point, up to the rounding of the frames.
    const b2Vec2 pa = joint->GetAnchorA();
    const b2Vec2 pb = joint->GetAnchorB();
    // (the approximate sine and cosine are not exactly a unit pair).
    EXPECT_NEAR(toDouble(pa.x), 2.0, 0.002);
    EXPECT_NEAR(toDouble(pa.y), 2.0, 0.002);
    EXPECT_NEAR(toDouble(pb.x), 2.0, 0.002);
    EXPECT_NEAR(toDouble(pb.y), 2.0, 0.002);

    const b2Vec2 before = b->GetPosition();
    joint->ShiftOrigin(vec(5, 5));
    joint->Dump();
    EXPECT_EQ(joint->GetLocalAnchorA(), def.localAnchorA);
    EXPECT_EQ(b->GetPosition(), before);
}

TEST(PhysicsJointRevolute, RecordLayout)
{
    BarScene scene;
    b2RevoluteJoint& j = *scene.joint;
    j.m_index = 258;
    j.m_collideConnected = true;
    j.m_islandFlag = false;
    j.m_localAnchorA = b2Vec2(raw(0x01020304), raw(-2));
    j.m_localAnchorB = b2Vec2(raw(5), raw(6));
    j.m_impulse = b2Vec3(raw(7), raw(8), raw(9));
    j.m_motorImpulse = raw(10);
    j.m_enableMotor = true;
    j.m_maxMotorTorque = raw(11);
    j.m_motorSpeed = raw(12);
    j.m_enableLimit = false;
    j.m_referenceAngle = raw(13);
    j.m_lowerAngle = raw(14);
    j.m_upperAngle = raw(0x7F000015);

    const std::vector<uint8_t> rec = jointRecord(&j);
    ASSERT_EQ(rec.size(), 60u);
    ASSERT_EQ(static_cast<int32_t>(rec.size()), b2RevoluteJoint::e_recordSize);
    const std::vector<uint8_t> head(rec.begin(), rec.begin() + 14);
    EXPECT_EQ(head, (std::vector<uint8_t>{0, 0, 1, 2, 1, 0, 1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ(rec[21], 6);   // localAnchorB.y low byte
    EXPECT_EQ(rec[33], 9);   // impulse.z
    EXPECT_EQ(rec[37], 10);  // motorImpulse
    EXPECT_EQ(rec[38], 1);   // enableMotor
    EXPECT_EQ(rec[42], 11);  // maxMotorTorque
    EXPECT_EQ(rec[46], 12);  // motorSpeed
    EXPECT_EQ(rec[47], 0);   // enableLimit
    EXPECT_EQ(rec[51], 13);  // referenceAngle
    EXPECT_EQ(rec[55], 14);  // lowerAngle
    EXPECT_EQ(rec[56], 0x7F);
    EXPECT_EQ(rec[59], 0x15);

    // A stream one byte short of the record refuses the write.
    EXPECT_TRUE(jointRecord(&j, 59).empty());
}

TEST(PhysicsJointRevolute, ReadRestoresRecordAndStartsInactive)
{
    b2RevoluteJointDef def = revoluteLimitDef(-0.5, 0.5);
    def.enableMotor = true;
    def.motorSpeed = fx(1.5);
    def.maxMotorTorque = fx(3);
    BarScene scene(def);
    step(scene.world, 60);  // falls onto its lower limit
    b2RevoluteJoint& src = *scene.joint;
    ASSERT_EQ(src.GetLimitState(), e_atLowerLimit);
    src.m_index = 7;

    std::vector<uint8_t> rec = jointRecord(&src);
    ASSERT_EQ(rec.size(), 60u);
    rec[38] = 2;  // any non-zero flag byte reads as true
    rec[4] = 0x80;

    b2Joint* empty = b2Joint::CreateEmpty(e_revoluteJoint, &scene.world.m_blockAllocator);
    ASSERT_NE(empty, nullptr);
    auto* dst = static_cast<b2RevoluteJoint*>(empty);
    EXPECT_EQ(dst->m_impulse, b2Vec3());
    EXPECT_EQ(dst->GetLimitState(), e_inactiveLimit);
    EXPECT_FALSE(dst->IsMotorEnabled());

    dst->m_userData = &scene;
    b2StateStream in(rec.data(), static_cast<int64_t>(rec.size()));
    dst->Read(&in);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(in.GetPosition(), 60);
    EXPECT_EQ(dst->m_userData, nullptr);
    EXPECT_EQ(dst->m_index, 7);
    EXPECT_TRUE(dst->m_collideConnected);
    EXPECT_EQ(dst->m_localAnchorA, src.m_localAnchorA);
    EXPECT_EQ(dst->m_localAnchorB, src.m_localAnchorB);
    EXPECT_EQ(dst->m_impulse, src.m_impulse);
    EXPECT_EQ(dst->m_motorImpulse, src.m_motorImpulse);
    EXPECT_TRUE(dst->IsMotorEnabled());
    EXPECT_EQ(dst->GetMaxMotorTorque(), src.GetMaxMotorTorque());
    EXPECT_EQ(dst->GetMotorSpeed(), src.GetMotorSpeed());
    EXPECT_TRUE(dst->IsLimitEnabled());
    EXPECT_EQ(dst->GetReferenceAngle(), src.GetReferenceAngle());
    EXPECT_EQ(dst->GetLowerLimit(), src.GetLowerLimit());
    EXPECT_EQ(dst->GetUpperLimit(), src.GetUpperLimit());
    // The limit state is not in the record.
    EXPECT_EQ(dst->GetLimitState(), e_inactiveLimit);

    rec[4] = 1;
    rec[38] = 1;
    EXPECT_EQ(jointRecord(dst), rec);

    b2Joint::Destroy(empty, &scene.world.m_blockAllocator);
}

TEST(PhysicsJointRevolute, TruncatedRecordIsRefusedAndChangesNothing)
{
    BarScene scene(revoluteLimitDef(-0.5, 0.5));
    step(scene.world, 30);
    const std::vector<uint8_t> rec = jointRecord(scene.joint);
    ASSERT_EQ(rec.size(), 60u);

    b2Joint* empty = b2Joint::CreateEmpty(e_revoluteJoint, &scene.world.m_blockAllocator);
    auto* dst = static_cast<b2RevoluteJoint*>(empty);
    dst->m_index = 99;
    dst->m_motorSpeed = raw(1234);
    const std::vector<uint8_t> untouched = jointRecord(dst);

    for (size_t len = 0; len < rec.size(); ++len)
    {
        b2StateStream in(rec.data(), static_cast<int64_t>(len));
        dst->Read(&in);
        EXPECT_TRUE(in.HasFailed()) << len;
        EXPECT_EQ(jointRecord(dst), untouched) << len;
    }
    b2Joint::Destroy(empty, &scene.world.m_blockAllocator);
}

TEST(PhysicsJointRevolute, LimitHoldsUnderLoad)
{
    // Gravity lays the bar on one limit, then a heavy push at the tip (20
    // times the bar's weight) presses it further.
    for (const double sign : {-1.0, 1.0})
    {
        BarScene scene(revoluteLimitDef(-0.25, 0.3));
        scene.world.SetGravity(vec(0, 10 * sign));
        const double limit = sign < 0 ? -0.25 : 0.3;
        b2RevoluteJoint& j = *scene.joint;
        double extreme = 0;
        for (int i = 0; i < 150; ++i)
        {
            if (i >= 60)
                scene.bar->ApplyForce(vec(0, 40 * sign), scene.bar->GetWorldPoint(vec(1, 0)), true);
            step(scene.world);
            extreme = std::max(extreme, sign * (toDouble(j.GetJointAngle()) - limit));
        }
        // Past the limit by no more than a couple of angular slops (2 degrees).
        EXPECT_LT(extreme, 0.05) << sign;
        EXPECT_NEAR(toDouble(j.GetJointAngle()), limit, 0.04) << sign;
        EXPECT_EQ(j.GetLimitState(), sign < 0 ? e_atLowerLimit : e_atUpperLimit);
        // At rest the limit's couple balances the load about the hinge: the
        // push at the tip (lever 2 cos) and the bar's weight 0.4 × 10 (lever cos).
        const double cosAngle = std::cos(toDouble(j.GetJointAngle()));
        const double load = sign * (40.0 * 2.0 + 0.4 * 10.0) * cosAngle;
        const double torque = toDouble(j.GetReactionTorque(kDt.reciprocal()));
        EXPECT_NEAR(torque, -load, 0.05 * std::abs(load)) << sign;
        // The pin holds as well.
        EXPECT_LT(toDouble(b2Distance(j.GetAnchorA(), j.GetAnchorB())), 0.02);
    }
}

TEST(PhysicsJointRevolute, EqualLimitsFixTheAngleAndStopTheMotor)
{
    b2RevoluteJointDef def = revoluteLimitDef(0.5, 0.5 + 4573.0 / 65536);
    def.enableMotor = true;
    def.motorSpeed = fx(5);
    def.maxMotorTorque = fx(1000);
    BarScene scene(def);
    step(scene.world, 120);
    EXPECT_EQ(scene.joint->GetLimitState(), e_equalLimits);
    EXPECT_EQ(scene.joint->m_motorImpulse, b2Fixed());
    EXPECT_NEAR(toDouble(scene.joint->GetJointAngle()), 0.5, 0.02);
    EXPECT_NEAR(toDouble(scene.joint->GetJointSpeed()), 0.0, 0.05);

    // One raw unit wider and the range is a real range.
    scene.joint->SetLimits(fx(0.5), fx(0.5) + raw(4574));
    step(scene.world);
    EXPECT_NE(scene.joint->GetLimitState(), e_equalLimits);
}

TEST(PhysicsJointRevolute, MotorReachesSpeedWithinTorque)
{
    // A wheel pinned at its centre: gravity adds no torque.
    struct Case
    {
        double speed;
        double maxTorque;
        double loadTorque;
        bool saturated;  // the motor's torque is not enough within the time
    };
    const Case cases[] = {
        {3.0, 100.0, 0.0, false}, {-2.0, 100.0, 0.0, false}, {10.0, 0.5, 0.0, true}, {2.0, 0.5, -1.0, true}};
    for (const Case& c : cases)
    {
        b2World world(vec(0, -10));
        b2Body* ground = makeStatic(world, vec(0, 0));
        b2Body* wheel = makeGhostCircle(world, vec(0, 0), fx(0.5));
        b2RevoluteJointDef def;
        def.enableMotor = true;
        def.motorSpeed = fx(c.speed);
        def.maxMotorTorque = fx(c.maxTorque);
        b2RevoluteJoint* j = hinge(world, ground, wheel, vec(0, 0), def);

        const double inertia = toDouble(wheel->GetInertia());
        const int steps = 60;
        for (int i = 0; i < steps; ++i)
        {
            wheel->ApplyTorque(fx(c.loadTorque), true);
            step(world);
            // The motor never exceeds its torque.
            EXPECT_LE(std::abs(toDouble(j->GetMotorTorque(kDt.reciprocal()))), c.maxTorque * 1.01);
        }
        const double t = steps * toDouble(kDt);
        const double expected =
            c.saturated ? (c.maxTorque * (c.speed > 0 ? 1 : -1) + c.loadTorque) * t / inertia : c.speed;
        EXPECT_NEAR(toDouble(j->GetJointSpeed()), expected, 0.03 * std::abs(expected))
            << c.speed << " " << c.maxTorque << " " << c.loadTorque;
        EXPECT_LT(toDouble(wheel->GetPosition().Length()), 0.01);
    }
}

TEST(PhysicsJointRevolute, FixedRotationOnBothSidesLeavesOnlyThePoint)
{
    b2World world(vec(0, -10));
    b2Body* ground = makeStatic(world, vec(0, 0));
    b2Body* box = makeGhostBox(world, vec(1, 0), fx(0.5), fx(0.5));
    box->SetFixedRotation(true);
    b2RevoluteJointDef def = revoluteLimitDef(-0.1, 0.1);
    def.enableMotor = true;
    def.motorSpeed = fx(3);
    def.maxMotorTorque = fx(100);
    b2RevoluteJoint* j = hinge(world, ground, box, vec(0, 0), def);

    step(world, 30);
    EXPECT_EQ(j->m_motorImpulse, b2Fixed());
    EXPECT_EQ(j->GetLimitState(), e_inactiveLimit);
    // The limit impulse is neither used nor cleared: only warm starting
    // scales it by the step ratio.
    j->m_impulse.z = raw(777);
    const b2Fixed dtRatio = kDt * world.m_inv_dt0;
    step(world);
    EXPECT_EQ(j->m_impulse.z, raw(777) * dtRatio);
    EXPECT_NE(j->m_impulse.z, b2Fixed());
    // Neither turning nor falling is possible for the box.
    EXPECT_EQ(box->GetAngle(), b2Fixed());
    EXPECT_NEAR(toDouble(box->GetPosition().x), 1.0, 0.01);
    EXPECT_NEAR(toDouble(box->GetPosition().y), 0.0, 0.01);
}

TEST(PhysicsJointRevolute, SettersWakeOnlyWhenTheyMust)
{
    BarScene scene(revoluteLimitDef(-0.5, 0.5));
    b2RevoluteJoint* j = scene.joint;
    auto sleep = [&] {
        scene.bar->SetAwake(false);
        ASSERT_FALSE(scene.bar->IsAwake());
    };

    j->m_impulse.z = raw(55);
    sleep();
    j->SetLimits(fx(-0.5), fx(0.5));
    j->EnableLimit(true);
    EXPECT_FALSE(scene.bar->IsAwake());
    EXPECT_EQ(j->m_impulse.z, raw(55));

    j->SetLimits(fx(-0.5), fx(0.25));
    EXPECT_TRUE(scene.bar->IsAwake());
    EXPECT_EQ(j->m_impulse.z, b2Fixed());
    EXPECT_EQ(j->GetUpperLimit(), fx(0.25));

    // No order check on the bounds.
    j->SetLimits(fx(1), fx(-1));
    EXPECT_EQ(j->GetLowerLimit(), fx(1));

    j->m_impulse.z = raw(55);
    sleep();
    j->EnableLimit(false);
    EXPECT_TRUE(scene.bar->IsAwake());
    EXPECT_FALSE(j->IsLimitEnabled());
    EXPECT_EQ(j->m_impulse.z, b2Fixed());

    // Motor setters wake even without a change.
    sleep();
    j->EnableMotor(false);
    EXPECT_TRUE(scene.bar->IsAwake());
    sleep();
    j->SetMotorSpeed(j->GetMotorSpeed());
    EXPECT_TRUE(scene.bar->IsAwake());
    sleep();
    j->SetMaxMotorTorque(j->GetMaxMotorTorque());
    EXPECT_TRUE(scene.bar->IsAwake());
}

TEST(PhysicsJointRevolute, LimitStateTransitionsKeepOrDropTheImpulse)
{
    RevoluteRig rig(revoluteLimitDef(0, 1));
    b2RevoluteJoint* j = rig.joint;
    j->m_impulse.z = raw(500);

    struct Step
    {
        int32_t angle;
        b2LimitState state;
        int32_t impulseZ;
    };
    // Entering a limit drops the impulse, staying keeps it, leaving drops it.
    const Step steps[] = {
        {-10, e_atLowerLimit, 0},   {-10, e_atLowerLimit, 500},  {0, e_atLowerLimit, 500},
        {65536, e_atUpperLimit, 0}, {70000, e_atUpperLimit, 500}, {100, e_inactiveLimit, 0},
    };
    for (const Step& s : steps)
    {
        j->m_impulse.z = raw(500);
        rig.positions[1].a = raw(s.angle);
        j->InitVelocityConstraints(rig.data);
        EXPECT_EQ(j->GetLimitState(), s.state) << s.angle;
        EXPECT_EQ(j->m_impulse.z, raw(s.impulseZ)) << s.angle;
    }

    // Equal limits keep the impulse whatever the state was.
    j->m_upperAngle = raw(4573);
    j->m_impulse.z = raw(500);
    j->InitVelocityConstraints(rig.data);
    EXPECT_EQ(j->GetLimitState(), e_equalLimits);
    EXPECT_EQ(j->m_impulse.z, raw(500));
    j->m_upperAngle = fx(1);

    // A disabled limit drops the state but keeps the impulse.
    j->m_enableLimit = false;
    j->m_limitState = e_atLowerLimit;
    j->m_impulse.z = raw(500);
    j->InitVelocityConstraints(rig.data);
    EXPECT_EQ(j->GetLimitState(), e_inactiveLimit);
    EXPECT_EQ(j->m_impulse.z, raw(500));

    // Without warm starting every accumulated impulse starts from zero.
    rig.data.step.warmStarting = false;
    j->m_impulse = b2Vec3(raw(1), raw(2), raw(3));
    j->m_motorImpulse = raw(4);
    j->InitVelocityConstraints(rig.data);
    EXPECT_EQ(j->m_impulse, b2Vec3());
    EXPECT_EQ(j->m_motorImpulse, b2Fixed());
}

TEST(PhysicsJointRevolute, PositionCorrectionAtTheLowerLimit)
{
    struct Case
    {
        int32_t below;  // raw units below the lower limit
        bool okay;
        bool corrected;
    };
    const Case cases[] = {{2287, true, false}, {2288, false, true}, {20000, false, true}};
    for (const Case& c : cases)
    {
        RevoluteRig rig(revoluteLimitDef(0, 1));
        rig.positions[1].a = raw(-c.below);
        rig.joint->InitVelocityConstraints(rig.data);
        ASSERT_EQ(rig.joint->GetLimitState(), e_atLowerLimit);
        EXPECT_EQ(rig.joint->SolvePositionConstraints(rig.data), c.okay) << c.below;
        const int32_t moved = rig.positions[1].a.raw() + c.below;
        if (!c.corrected)
            EXPECT_EQ(moved, 0);
        else if (c.below == 20000)
            EXPECT_NEAR(moved, 9150, 16);  // one step corrects at most 8 degrees
        else
            EXPECT_TRUE(moved == 0 || moved == 1) << moved;  // a one-unit correction
        // The pin is at the wheel's centre and the ground does not move.
        EXPECT_EQ(rig.positions[0].a, b2Fixed());
        EXPECT_EQ(rig.positions[0].c, b2Vec2());
    }

    // At the upper limit the tolerance is symmetric.
    for (const int32_t above : {2287, 2288})
    {
        RevoluteRig rig(revoluteLimitDef(0, 1));
        rig.positions[1].a = fx(1) + raw(above);
        rig.joint->InitVelocityConstraints(rig.data);
        ASSERT_EQ(rig.joint->GetLimitState(), e_atUpperLimit);
        EXPECT_EQ(rig.joint->SolvePositionConstraints(rig.data), above == 2287);
    }
}

TEST(PhysicsJointRevolute, HangingBobReactionIsItsWeight)
{
    b2World world(vec(0, -10));
    b2Body* ground = makeStatic(world, vec(0, 0));
    b2Body* bob = makeGhostCircle(world, vec(0, -1), fx(0.25));
    b2RevoluteJoint* j = hinge(world, ground, bob, vec(0, 0));
    step(world, 60);
    const double weight = toDouble(bob->GetMass()) * 10.0;
    const b2Vec2 force = j->GetReactionForce(kDt.reciprocal());
    EXPECT_NEAR(toDouble(force.x), 0.0, 0.01 * weight);
    EXPECT_NEAR(toDouble(force.y), weight, 0.01 * weight);
    EXPECT_EQ(j->GetReactionTorque(kDt.reciprocal()), b2Fixed());
}

TEST(PhysicsJointRevolute, PendulumPeriod)
{
    // Small bob on a rod of length L: T = 2 pi sqrt(L / g), corrected for the
    // amplitude and the bob's own inertia, both well under 1%.
    const double L = 2.0;
    const double g = 10.0;
    const double r = 0.1;
    const double amplitude = 0.15;
    b2World world(vec(0, -g));
    b2Body* ground = makeStatic(world, vec(0, 5));
    b2Body* bob = makeGhostCircle(world, vec(L * std::sin(amplitude), 5 - L * std::cos(amplitude)), fx(r), fx(32));
    bob->SetSleepingAllowed(false);
    hinge(world, ground, bob, vec(0, 5));

    const double ideal = 2 * std::numbers::pi * std::sqrt(L / g);
    const double expected =
        ideal * std::sqrt((L * L + r * r / 2) / (L * L)) * (1 + amplitude * amplitude / 16);

    std::vector<double> crossings;
    double previous = amplitude;
    double lastSwing = 0;
    const double dt = toDouble(kDt);
    for (int i = 1; i <= 700; ++i)
    {
        step(world);
        const b2Vec2 p = bob->GetPosition();
        const double angle = std::atan2(toDouble(p.x), 5 - toDouble(p.y));
        if (previous > 0 && angle <= 0)
            crossings.push_back((i - 1 + previous / (previous - angle)) * dt);
        previous = angle;
        if (i > 500)
            lastSwing = std::max(lastSwing, std::abs(angle));
        // The rod keeps its length.
        ASSERT_NEAR(std::hypot(toDouble(p.x), 5 - toDouble(p.y)), L, 0.01) << i;
    }
    ASSERT_GE(crossings.size(), 4u);
    const double period = (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
    EXPECT_NEAR(period, expected, 0.01 * expected);
    // The swing keeps most of its amplitude over four periods.
    EXPECT_GT(lastSwing, 0.8 * amplitude);
    EXPECT_LT(lastSwing, 1.05 * amplitude);
}

namespace
{

// A motorised, limited chain under gravity, built the same way in any world.
struct ChainScene
{
    b2World world{vec(0, -10)};
    std::vector<b2Body*> links;
    std::vector<b2RevoluteJoint*> joints;

    explicit ChainScene(bool withJoints)
    {
        b2Body* ground = makeStatic(world, vec(0, 10));
        b2Body* prev = ground;
        for (int i = 0; i < 6; ++i)
        {
            b2Body* link = makeGhostBox(world, vec(0.5 + i, 10), fx(0.5), fx(0.125));
            links.push_back(link);
            if (withJoints)
            {
                b2RevoluteJointDef def;
                if (i == 0)
                {
                    def.enableMotor = true;
                    def.motorSpeed = fx(1);
                    def.maxMotorTorque = fx(20);
                }
                if (i == 3)
                {
                    def = revoluteLimitDef(-0.5, 0.5);
                }
                joints.push_back(hinge(world, prev, link, vec(i, 10), def));
            }
            prev = link;
        }
    }
};

}  // namespace

TEST(PhysicsJointRevolute, WriteReadContinuesBitForBit)
{
    ChainScene original(true);
    step(original.world, 45);
    // The limited joint is off its limits here; a state at a limit is not
    // stored (see the next test).
    ASSERT_TRUE(original.joints[3]->IsLimitEnabled());
    for (const b2RevoluteJoint* j : original.joints)
        ASSERT_EQ(j->GetLimitState(), e_inactiveLimit);

    // The copy has the same bodies but no joints; it takes the body records
    // and rebuilds every joint from its record, as a snapshot reader does.
    ChainScene copy(false);
    step(copy.world, 3);
    ASSERT_TRUE(restoreJoints(original.world, copy.world));
    ASSERT_EQ(copy.world.GetJointCount(), 6);

    for (int i = 0; i < 120; ++i)
    {
        step(original.world);
        step(copy.world);
        ASSERT_EQ(bodyState(copy.world), bodyState(original.world)) << i;
    }
    const b2Joint* jo = original.world.GetJointList();
    for (const b2Joint* jc = copy.world.GetJointList(); jc != nullptr; jc = jc->GetNext(), jo = jo->GetNext())
        EXPECT_EQ(jointRecord(jc), jointRecord(jo));
}

TEST(PhysicsJointRevolute, RestoredJointAtItsLimitStartsItsLimitImpulseAgain)
{
    BarScene original(revoluteLimitDef(-0.25, 0.25));
    original.bar->SetSleepingAllowed(false);
    step(original.world, 90);
    ASSERT_EQ(original.joint->GetLimitState(), e_atLowerLimit);
    ASSERT_NE(original.joint->m_impulse.z, b2Fixed());

    BarScene copy;
    copy.world.DestroyJoint(copy.joint);
    ASSERT_TRUE(restoreJoints(original.world, copy.world));
    auto* restored = static_cast<b2RevoluteJoint*>(copy.world.GetJointList());
    EXPECT_EQ(restored->GetLimitState(), e_inactiveLimit);
    EXPECT_EQ(restored->m_impulse, original.joint->m_impulse);
    EXPECT_EQ(bodyState(copy.world), bodyState(original.world));

    // The original warm-starts with its limit impulse; the restored joint
    // enters the limit anew and starts from zero, so the two runs part.
    step(original.world);
    step(copy.world);
    EXPECT_EQ(restored->GetLimitState(), e_atLowerLimit);
    EXPECT_NE(bodyState(copy.world), bodyState(original.world));
    // Both still rest on the limit.
    EXPECT_NEAR(toDouble(restored->GetJointAngle()), toDouble(original.joint->GetJointAngle()), 0.01);
}
