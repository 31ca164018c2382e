/*
 * Checks a prismatic joint, which lets one body slide along an axis of another without turning,
 * with optional limits and a motor. RailScene steps a real world for load, motor and limit
 * behaviour, while PrismaticRig supplies the solver arrays directly so that raw positions and
 * impulses can be set to the exact unit. Further tests fix the byte layout of the saved record,
 * require damaged records to leave the joint untouched, and require a restored world to continue
 * identically to its source. Joint fields are often written directly, because the setters wake
 * bodies and may clear impulses.
 */
#include "physics/dynamics/joints/b2PrismaticJoint.h"

#include "support/physics/JointTestUtil.h"
#include "physics/dynamics/b2TimeStep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace physics_test;

namespace
{

b2PrismaticJoint* slider(b2World& world, b2Body* a, b2Body* b, const b2Vec2& anchor, const b2Vec2& axis,
                         b2PrismaticJointDef def = {})
{
    // The definition is taken by value, and Initialize overwrites only the bodies, anchors, axis
    // and reference angle, so limits and motor settings made by the caller survive.
    def.Initialize(a, b, anchor, axis);
    return static_cast<b2PrismaticJoint*>(world.CreateJoint(&def));
}

b2PrismaticJointDef limitDef(double lower, double upper)
{
    b2PrismaticJointDef def;
    def.enableLimit = true;
    def.lowerTranslation = fx(lower);
    def.upperTranslation = fx(upper);
    return def;
}

// A box sliding on a vertical rail through the ground's origin.
struct RailScene
{
    b2World world{vec(0, -10)};
    b2Body* ground = makeStatic(world, vec(0, 0));
    b2Body* box = makeGhostBox(world, vec(0, 0), fx(0.5), fx(0.5));
    b2PrismaticJoint* joint = nullptr;

    // The anchor is the common origin of both bodies, so the translation starts at 0 and later
    // equals the box's displacement along the rail.
    explicit RailScene(b2PrismaticJointDef def = {}, const b2Vec2& axis = vec(0, 1))
    {
        joint = slider(world, ground, box, vec(0, 0), axis, def);
    }
};

// Hand-built solver arrays around a ground and a box on a horizontal axis.
struct PrismaticRig
{
    b2World world{vec(0, 0)};
    b2Body* ground = makeStatic(world, vec(0, 0));
    b2Body* box = makeGhostBox(world, vec(0, 0), fx(0.5), fx(0.5));
    b2PrismaticJoint* joint = nullptr;
    b2Position positions[2];
    b2Velocity velocities[2];
    b2SolverData data;

    explicit PrismaticRig(b2PrismaticJointDef def)
    {
        joint = slider(world, ground, box, vec(0, 0), vec(1, 0), def);
        // The solver finds a body's entry through its island index, so ground must match slot 0
        // and the box slot 1 of the arrays below.
        ground->m_islandIndex = 0;
        box->m_islandIndex = 1;
        data.step.dt = kDt;
        data.step.inv_dt = kDt.reciprocal();
        // With a ratio of 1, warm starting leaves stored impulses unscaled, which lets tests
        // compare raw impulse values exactly.
        data.step.dtRatio = fx(1);
        data.step.warmStarting = true;
        // These pointers refer to the rig's own arrays, so a rig has to stay where it was built.
        data.positions = positions;
        data.velocities = velocities;
    }
};

}  // namespace

TEST(PhysicsJointPrismatic, DefinitionNormalisesOnlyInTheJoint)
{
    b2World world(vec(0, -10));
    b2Body* a = makeGhostBox(world, vec(1, 1), fx(0.5), fx(0.5), fx(1), fx(0.5));
    b2Body* b = makeGhostBox(world, vec(2, 3), fx(0.5), fx(0.5), fx(1), fx(0.75));

    b2PrismaticJointDef def;
    EXPECT_EQ(def.type, e_prismaticJoint);
    def.maxMotorForce = fx(7);
    def.Initialize(a, b, vec(1.5, 2), vec(3, 4));
    EXPECT_EQ(def.localAnchorA, a->GetLocalPoint(vec(1.5, 2)));
    EXPECT_EQ(def.localAnchorB, b->GetLocalPoint(vec(1.5, 2)));
    // Initialize keeps the axis' length of 5.
    EXPECT_EQ(def.localAxisA, a->GetLocalVector(vec(3, 4)));
    EXPECT_NEAR(toDouble(def.localAxisA.Length()), 5.0, 0.01);
    // B's angle minus A's: 0.75 − 0.5 = 0.25.
    EXPECT_EQ(def.referenceAngle, fx(0.25));
    EXPECT_EQ(def.maxMotorForce, fx(7));

    auto* j = static_cast<b2PrismaticJoint*>(world.CreateJoint(&def));
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->GetType(), e_prismaticJoint);
    // The expected axis is normalised with the same fixed-point routine, so it can be compared
    // exactly with the joint's copy.
    b2Vec2 unit = def.localAxisA;
    unit.Normalize();
    EXPECT_EQ(j->GetLocalAxisA(), unit);
    EXPECT_EQ(j->m_localYAxisA, b2Vec2(-unit.y, unit.x));
    EXPECT_EQ(j->GetReferenceAngle(), fx(0.25));
    EXPECT_EQ(j->GetMaxMotorForce(), fx(7));
    EXPECT_EQ(j->GetLimitState(), e_inactiveLimit);
    EXPECT_EQ(j->m_impulse, b2Vec3());
    EXPECT_EQ(j->m_motorImpulse, b2Fixed());
    // The world-space axis is filled in by InitVelocityConstraints, so it is still zero before the
    // first step.
    EXPECT_EQ(j->m_axis, b2Vec2());
    EXPECT_NEAR(toDouble(j->GetJointTranslation()), 0.0, 0.005);

    // Both anchors are stored relative to their bodies, so a shift of the origin leaves the joint
    // nothing to change.
    const b2Vec2 anchor = j->GetAnchorA();
    j->ShiftOrigin(vec(9, 9));
    j->Dump();
    EXPECT_EQ(j->GetAnchorA(), anchor);
}

TEST(PhysicsJointPrismatic, RecordLayout)
{
    RailScene scene;
    b2PrismaticJoint& j = *scene.joint;
    j.m_index = -1;
    j.m_collideConnected = false;
    j.m_islandFlag = true;
    // The first value has four different bytes to expose a wrong byte order, the distinct others
    // expose swapped fields, and the negative one checks the sign. The list follows the order of
    // the words in the record.
    const int32_t values[] = {0x01020304, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, -17};
    j.m_localAnchorA = b2Vec2(raw(values[0]), raw(values[1]));
    j.m_localAnchorB = b2Vec2(raw(values[2]), raw(values[3]));
    j.m_localXAxisA = b2Vec2(raw(values[4]), raw(values[5]));
    j.m_localYAxisA = b2Vec2(raw(values[6]), raw(values[7]));
    j.m_referenceAngle = raw(values[8]);
    j.m_impulse = b2Vec3(raw(values[9]), raw(values[10]), raw(values[11]));
    j.m_motorImpulse = raw(values[12]);
    j.m_lowerTranslation = raw(values[13]);
    j.m_upperTranslation = raw(values[14]);
    j.m_maxMotorForce = raw(values[15]);
    j.m_motorSpeed = raw(values[16]);
    j.m_enableLimit = true;
    j.m_enableMotor = false;
    j.m_limitState = e_atUpperLimit;

    const std::vector<uint8_t> rec = jointRecord(&j);
    // Six header bytes, 17 words of four bytes and three trailing bytes: 6 + 68 + 3 = 77.
    ASSERT_EQ(rec.size(), 77u);
    ASSERT_EQ(static_cast<int32_t>(rec.size()), b2PrismaticJoint::e_recordSize);
    // The header is the index as a four-byte word, where -1 gives four 0xFF bytes, then the
    // collide flag and the island flag.
    EXPECT_EQ(std::vector<uint8_t>(rec.begin(), rec.begin() + 6), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 1}));
    for (int i = 0; i < 17; ++i)
    {
        const size_t at = 6 + 4 * static_cast<size_t>(i);
        // Words are stored with the highest byte first, so 0x01020304 appears as 1, 2, 3, 4.
        const uint32_t word = (uint32_t{rec[at]} << 24) | (uint32_t{rec[at + 1]} << 16) | (uint32_t{rec[at + 2]} << 8) |
                              uint32_t{rec[at + 3]};
        EXPECT_EQ(static_cast<int32_t>(word), values[i]) << "field " << i;
    }
    // The words end at 6 + 4 × 17 = 74, where the limit flag, the motor flag and the limit state
    // follow.
    EXPECT_EQ(rec[74], 1);
    EXPECT_EQ(rec[75], 0);
    EXPECT_EQ(rec[76], 2);
    // A buffer one byte too small must give no record at all rather than a truncated one.
    EXPECT_TRUE(jointRecord(&j, 76).empty());
}

TEST(PhysicsJointPrismatic, ReadRestoresEverythingIncludingTheLimitState)
{
    // Gravity and the motor both push towards the lower end, so the saved joint has a limit state
    // and impulses worth restoring.
    b2PrismaticJointDef def = limitDef(-0.5, 0.5);
    def.enableMotor = true;
    def.motorSpeed = fx(-1);
    def.maxMotorForce = fx(2);
    RailScene scene(def);
    step(scene.world, 60);
    const b2PrismaticJoint& src = *scene.joint;
    ASSERT_EQ(src.GetLimitState(), e_atLowerLimit);

    std::vector<uint8_t> rec = jointRecord(&src);
    ASSERT_EQ(rec.size(), 77u);
    rec[75] = 9;  // a non-zero flag byte reads as true

    // The test owns this joint and has to return it to the same block allocator at the end.
    b2Joint* empty = b2Joint::CreateEmpty(e_prismaticJoint, &scene.world.m_blockAllocator);
    ASSERT_NE(empty, nullptr);
    auto* dst = static_cast<b2PrismaticJoint*>(empty);
    EXPECT_EQ(dst->GetLimitState(), e_inactiveLimit);
    EXPECT_EQ(dst->m_localXAxisA, b2Vec2());
    // A non-null pointer is planted to show that Read clears it; user data is not carried by the
    // record.
    dst->m_userData = &scene;

    b2StateStream in(rec.data(), static_cast<int64_t>(rec.size()));
    dst->Read(&in);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(in.GetPosition(), 77);
    EXPECT_EQ(dst->m_userData, nullptr);
    EXPECT_EQ(dst->GetLimitState(), e_atLowerLimit);
    EXPECT_EQ(dst->m_localAnchorA, src.m_localAnchorA);
    EXPECT_EQ(dst->m_localAnchorB, src.m_localAnchorB);
    EXPECT_EQ(dst->m_localXAxisA, src.m_localXAxisA);
    EXPECT_EQ(dst->m_localYAxisA, src.m_localYAxisA);
    EXPECT_EQ(dst->m_referenceAngle, src.m_referenceAngle);
    EXPECT_EQ(dst->m_impulse, src.m_impulse);
    EXPECT_EQ(dst->m_motorImpulse, src.m_motorImpulse);
    EXPECT_EQ(dst->GetLowerLimit(), src.GetLowerLimit());
    EXPECT_EQ(dst->GetUpperLimit(), src.GetUpperLimit());
    EXPECT_EQ(dst->GetMaxMotorForce(), src.GetMaxMotorForce());
    EXPECT_EQ(dst->GetMotorSpeed(), src.GetMotorSpeed());
    EXPECT_TRUE(dst->IsLimitEnabled());
    EXPECT_TRUE(dst->IsMotorEnabled());
    // The 9 was read as true and is written back as 1, so the expected bytes are adjusted before
    // the round trip is compared.
    rec[75] = 1;
    EXPECT_EQ(jointRecord(dst), rec);
    b2Joint::Destroy(empty, &scene.world.m_blockAllocator);
}

TEST(PhysicsJointPrismatic, BadRecordsAreRefusedAndChangeNothing)
{
    RailScene scene(limitDef(-0.5, 0.5));
    step(scene.world, 30);
    std::vector<uint8_t> rec = jointRecord(scene.joint);
    ASSERT_EQ(rec.size(), 77u);

    b2Joint* empty = b2Joint::CreateEmpty(e_prismaticJoint, &scene.world.m_blockAllocator);
    auto* dst = static_cast<b2PrismaticJoint*>(empty);
    // Recognisable values are set so that even a partial overwrite by a failed Read would show up
    // in the comparison.
    dst->m_index = 5;
    dst->m_limitState = e_equalLimits;
    const std::vector<uint8_t> untouched = jointRecord(dst);

    // This covers lengths 0 to 76. A cut after the last complete field but one must still change
    // nothing, so Read has to gather and check its input before it assigns.
    for (size_t len = 0; len < rec.size(); ++len)
    {
        b2StateStream in(rec.data(), static_cast<int64_t>(len));
        dst->Read(&in);
        EXPECT_TRUE(in.HasFailed()) << len;
        EXPECT_EQ(jointRecord(dst), untouched) << len;
    }

    // Only the four limit states exist.
    for (const uint8_t state : {uint8_t{4}, uint8_t{0x80}, uint8_t{0xFF}})
    {
        // The limit state is the last byte, so by the time it is refused the other 76 have been
        // read and must still not reach the joint.
        rec[76] = state;
        b2StateStream in(rec.data(), static_cast<int64_t>(rec.size()));
        dst->Read(&in);
        EXPECT_TRUE(in.HasFailed()) << int{state};
        EXPECT_EQ(jointRecord(dst), untouched) << int{state};
    }
    // 0 and 3 are the ends of the valid range. These reads succeed and overwrite the joint, so
    // they come after the comparisons with the untouched record.
    for (const uint8_t state : {uint8_t{0}, uint8_t{3}})
    {
        rec[76] = state;
        b2StateStream in(rec.data(), static_cast<int64_t>(rec.size()));
        dst->Read(&in);
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(dst->GetLimitState(), static_cast<b2LimitState>(state));
    }
    b2Joint::Destroy(empty, &scene.world.m_blockAllocator);
}

TEST(PhysicsJointPrismatic, LimitHoldsUnderLoad)
{
    // Gravity sets the box on one end of the rail, then a push of 20 times
    // its weight presses it further.
    for (const double sign : {-1.0, 1.0})
    {
        RailScene scene(limitDef(-0.75, 0.5));
        // For sign 1 gravity points up, so the same code tests the upper end at 0.5 as well as the
        // lower one at -0.75.
        scene.world.SetGravity(vec(0, 10 * sign));
        b2PrismaticJoint& j = *scene.joint;
        const double limit = sign < 0 ? -0.75 : 0.5;
        const double weight = toDouble(scene.box->GetMass()) * 10;
        double extreme = 0;
        for (int i = 0; i < 150; ++i)
        {
            // The first 60 steps let the box settle on the end under gravity alone; the remaining
            // 90 add the push.
            if (i >= 60)
                scene.box->ApplyForceToCenter(vec(0, 20 * weight * sign), true);
            step(scene.world);
            // Multiplying by the sign makes overshoot positive at both ends: at the lower one,
            // -0.76 gives -1 × (-0.76 + 0.75) = 0.01.
            extreme = std::max(extreme, sign * (toDouble(j.GetJointTranslation()) - limit));
        }
        // Past the end by no more than a few linear slops (0.005 each).
        EXPECT_LT(extreme, 0.02) << sign;
        EXPECT_NEAR(toDouble(j.GetJointTranslation()), limit, 0.01) << sign;
        EXPECT_EQ(j.GetLimitState(), sign < 0 ? e_atLowerLimit : e_atUpperLimit);
        // The limit carries the whole load.
        const b2Vec2 force = j.GetReactionForce(kDt.reciprocal());
        EXPECT_NEAR(toDouble(force.x), 0.0, 0.01 * weight);
        // Gravity contributes one weight and the push 20, so the joint must answer with 21 weights
        // in the opposite direction.
        EXPECT_NEAR(toDouble(force.y), -21 * weight * sign, 0.05 * 21 * weight) << sign;
        // The box neither leaves the rail nor turns.
        EXPECT_NEAR(toDouble(scene.box->GetPosition().x), 0.0, 0.005);
        EXPECT_NEAR(toDouble(scene.box->GetAngle()), 0.0, 0.005);
    }
}

TEST(PhysicsJointPrismatic, MotorReachesSpeedWithinForce)
{
    // A box on a rail rising at 0.6: gravity pulls it back with 0.6 of its
    // weight (3 units for a mass of 0.5), the rail takes the rest.
    struct Case
    {
        double speed;
        double maxForce;
        double load;  // extra force along the rail
        double expected;
    };
    const Case cases[] = {
        {2.0, 100.0, 0.0, 2.0},    // plenty of force
        {-1.5, 100.0, 3.0, -1.5},  // plenty against a load
        {5.0, 5.0, 0.0, 4.0},      // (5 − 3) / 0.5 per second for a second
        {1.0, 1.0, 0.0, -4.0},     // too weak: slides back at (1 − 3) / 0.5
    };
    // The axis has length 1, so the dot product below is the speed along the rail and the cross
    // product the speed off it.
    const b2Vec2 axis = vec(0.8, 0.6);
    for (const Case& c : cases)
    {
        b2World world(vec(0, -10));
        b2Body* ground = makeStatic(world, vec(0, 0));
        // The box starts turned by 0.3, which shows that the joint holds the initial relative
        // angle and does not pull the box to angle 0.
        b2Body* box = makeGhostBox(world, vec(0, 0), fx(0.5), fx(0.25), fx(1), fx(0.3));
        ASSERT_NEAR(toDouble(box->GetMass()), 0.5, 1e-3);
        b2PrismaticJointDef def;
        def.enableMotor = true;
        def.motorSpeed = fx(c.speed);
        def.maxMotorForce = fx(c.maxForce);
        b2PrismaticJoint* j = slider(world, ground, box, vec(0, 0), axis, def);

        const int steps = 60;
        for (int i = 0; i < steps; ++i)
        {
            // The load is applied again before every step, because the world clears accumulated
            // forces after stepping. In the second case its 3 units balance gravity's pull along
            // the rail.
            box->ApplyForceToCenter(fx(c.load) * axis, true);
            step(world);
            // The cap is checked after each step, not only at the end, with 1% left for rounding.
            EXPECT_LE(std::abs(toDouble(j->GetMotorForce(kDt.reciprocal()))), c.maxForce * 1.01);
        }
        const b2Vec2 v = box->GetLinearVelocity();
        const double along = toDouble(b2Dot(v, axis));
        const double across = toDouble(b2Cross(axis, v));
        EXPECT_NEAR(along, c.expected, 0.03 * std::abs(c.expected)) << c.speed << " " << c.maxForce;
        EXPECT_NEAR(across, 0.0, 0.01);
        EXPECT_NEAR(toDouble(box->GetAngle()), 0.3, 0.005);
        EXPECT_NEAR(toDouble(box->GetAngularVelocity()), 0.0, 0.01);
    }
}

TEST(PhysicsJointPrismatic, EqualLimitsHoldTheTranslationAndStopTheMotor)
{
    // A range of 653 raw units, about 0.00996, is just under twice the 327-unit linear slop, so it
    // is treated as equal limits.
    b2PrismaticJointDef def = limitDef(0, 653.0 / 65536);
    def.enableMotor = true;
    def.motorSpeed = fx(3);
    def.maxMotorForce = fx(1000);
    RailScene scene(def);
    for (int i = 0; i < 60; ++i)
    {
        scene.box->ApplyForceToCenter(vec(0, -50), true);
        step(scene.world);
    }
    EXPECT_EQ(scene.joint->GetLimitState(), e_equalLimits);
    // With equal limits the motor is left out of the solve and its impulse is cleared, even though
    // it is enabled with a large force.
    EXPECT_EQ(scene.joint->m_motorImpulse, b2Fixed());
    EXPECT_NEAR(toDouble(scene.joint->GetJointTranslation()), 0.0, 0.01);

    // A joint moved off 0 with equal limits is pulled to translation 0 by
    // the position solver, at most 0.2 per step.
    scene.joint->SetLimits(fx(0.5), fx(0.5));
    // Placed at 1, the box comes back by the largest correction of 0.2 to about 0.8; the remaining
    // distance needs four more steps, so ten are enough.
    scene.box->SetTransform(vec(0, 1), b2Fixed());
    scene.box->SetLinearVelocity(vec(0, 0));
    step(scene.world);
    EXPECT_EQ(scene.joint->GetLimitState(), e_equalLimits);
    EXPECT_NEAR(toDouble(scene.joint->GetJointTranslation()), 0.8, 0.02);
    step(scene.world, 10);
    EXPECT_NEAR(toDouble(scene.joint->GetJointTranslation()), 0.0, 0.01);

    // One raw unit wider and the range is a real range.
    scene.joint->SetLimits(fx(0), raw(654));
    step(scene.world);
    EXPECT_NE(scene.joint->GetLimitState(), e_equalLimits);
}

TEST(PhysicsJointPrismatic, LimitStateTransitionsAndImpulse)
{
    PrismaticRig rig(limitDef(0, 1));
    b2PrismaticJoint* j = rig.joint;

    struct Step
    {
        // Raw units against limits of 0 and 65536. Position 0 already counts as the lower limit,
        // and 66000 is past the upper one.
        int32_t x;  // box centre on the axis
        b2LimitState state;
        int32_t impulseZ;
    };
    // Entering a limit drops the impulse, staying keeps it, leaving drops it.
    const Step steps[] = {
        {-10, e_atLowerLimit, 0},   {-10, e_atLowerLimit, 500},  {0, e_atLowerLimit, 500},
        {66000, e_atUpperLimit, 0}, {70000, e_atUpperLimit, 500}, {100, e_inactiveLimit, 0},
    };
    // The order of the rows matters, since each starts from the limit state left by the one
    // before. Going straight from the lower to the upper limit also counts as entering and drops
    // the impulse.
    for (const Step& s : steps)
    {
        // The impulse is planted again in each round, so a result of 0 means this call cleared it.
        j->m_impulse.z = raw(500);
        rig.positions[1].c = b2Vec2(raw(s.x), b2Fixed());
        j->InitVelocityConstraints(rig.data);
        EXPECT_EQ(j->GetLimitState(), s.state) << s.x;
        EXPECT_EQ(j->m_impulse.z, raw(s.impulseZ)) << s.x;
    }

    // Equal limits keep the impulse.
    j->m_upperTranslation = raw(653);
    j->m_impulse.z = raw(500);
    j->InitVelocityConstraints(rig.data);
    EXPECT_EQ(j->GetLimitState(), e_equalLimits);
    EXPECT_EQ(j->m_impulse.z, raw(500));

    // Unlike the revolute joint, a disabled limit drops the impulse.
    j->m_enableLimit = false;
    j->m_impulse.z = raw(500);
    j->InitVelocityConstraints(rig.data);
    EXPECT_EQ(j->GetLimitState(), e_inactiveLimit);
    EXPECT_EQ(j->m_impulse.z, b2Fixed());

    // A disabled motor drops its impulse; no warm start drops everything.
    j->m_motorImpulse = raw(9);
    j->m_impulse = b2Vec3(raw(1), raw(2), raw(3));
    j->InitVelocityConstraints(rig.data);
    EXPECT_EQ(j->m_motorImpulse, b2Fixed());
    EXPECT_EQ(j->m_impulse.x, raw(1));
    rig.data.step.warmStarting = false;
    // The motor is enabled here so that its impulse can only be cleared by the missing warm start.
    j->m_enableMotor = true;
    j->m_motorImpulse = raw(9);
    j->InitVelocityConstraints(rig.data);
    EXPECT_EQ(j->m_impulse, b2Vec3());
    EXPECT_EQ(j->m_motorImpulse, b2Fixed());
}

TEST(PhysicsJointPrismatic, PositionToleranceBoundaries)
{
    // The rotation of angle 0 is not exactly the identity, so the offsets are
    // found that give the solver's errors exactly.
    PrismaticRig probe(limitDef(0, 1));
    // The world-space axis and its perpendicular exist only after this call, and the searches
    // below project onto them.
    probe.joint->InitVelocityConstraints(probe.data);
    const b2Vec2 axis = probe.joint->m_axis;
    const b2Vec2 perp = probe.joint->m_perp;
    // The raw offset, along x or along y, whose projection on `dir` is `error`.
    auto offsetFor = [](const b2Vec2& dir, bool alongX, int32_t error) {
        // Rounding moves the projection by a few raw units at most, so searching 64 units either
        // side of the wanted error is enough.
        for (int32_t o = error - 64; o <= error + 64; ++o)
        {
            const b2Vec2 d = alongX ? b2Vec2(raw(o), b2Fixed()) : b2Vec2(b2Fixed(), raw(o));
            if (b2Dot(dir, d) == raw(error))
                return o;
        }
        ADD_FAILURE() << "no offset for " << error;
        return 0;
    };
    auto along = [&](int32_t error) { return offsetFor(axis, true, error); };
    auto across = [&](int32_t error) { return offsetFor(perp, false, error); };
    struct Case
    {
        // The boundaries are the slops cut to whole raw units: 0.005 × 65536 = 327.68 gives 327,
        // and 2 degrees, 0.0349 × 65536, gives 2287. At the boundary the solver reports success;
        // one unit more is a failure.
        int32_t offAxis;  // raw distance from the rail
        int32_t angle;    // raw turn against the reference angle
        int32_t x;        // raw position along the rail (limits 0 .. 1)
        bool okay;
    };
        const Case cases[] = {
        {across(327), 0, 100, true},
        {across(328), 0, 100, false},
        {across(-327), 0, 100, true},
        {0, 2287, 100, true},
        {0, 2288, 100, false},
        {0, -2287, 100, true},
        {0, 0, along(-327), true},
        {0, 0, along(-328), false},
        {0, 0, along(65536 + 327), true},
        {0, 0, along(65536 + 328), false},
    };
    for (const Case& c : cases)
    {
        // A fresh rig is needed for each case, since the position solver moves the bodies it is
        // given.
        PrismaticRig rig(limitDef(0, 1));
        rig.positions[1].c = b2Vec2(raw(c.x), raw(c.offAxis));
        rig.positions[1].a = raw(c.angle);
        rig.joint->InitVelocityConstraints(rig.data);
        EXPECT_EQ(rig.joint->SolvePositionConstraints(rig.data), c.okay) << c.offAxis << " " << c.angle << " " << c.x;
    }

    // At the lower end the correction stops one slop short of the limit.
    PrismaticRig rig(limitDef(0, 1));
    // The correction is based on the distance past the limit plus one slop, so at -327 it is -327
    // + 327 = 0 and the box stays exactly where it is.
    const int32_t slopX = along(-327);
    rig.positions[1].c = b2Vec2(raw(slopX), b2Fixed());
    rig.joint->InitVelocityConstraints(rig.data);
    rig.joint->SolvePositionConstraints(rig.data);
    EXPECT_EQ(rig.positions[1].c.x, raw(slopX));
    // Far past it, one step corrects at most 0.2.
    rig.positions[1].c = b2Vec2(fx(-1), b2Fixed());
    rig.joint->SolvePositionConstraints(rig.data);
    EXPECT_NEAR(toDouble(rig.positions[1].c.x), -0.8, 0.001);
}

TEST(PhysicsJointPrismatic, WithoutRotationTheAngularRowStillSolves)
{
    b2World world(vec(0, -10));
    b2Body* ground = makeStatic(world, vec(0, 0));
    b2Body* box = makeGhostBox(world, vec(0, 0), fx(0.5), fx(0.5));
    // With rotation fixed on the box and a static ground, neither body has inverse inertia, so the
    // angular diagonal entry would be 0 and the matrix singular. The solver puts 1 there, which is
    // checked below.
    box->SetFixedRotation(true);
    b2PrismaticJointDef def = limitDef(-1, 1);
    def.enableMotor = true;
    def.motorSpeed = fx(1);
    def.maxMotorForce = fx(100);
    b2PrismaticJoint* j = slider(world, ground, box, vec(0, 0), vec(1, 0), def);
    step(world, 30);
    EXPECT_EQ(j->m_K.ey.y, fx(1));
    EXPECT_NEAR(toDouble(box->GetLinearVelocity().x), 1.0, 0.01);
    EXPECT_NEAR(toDouble(box->GetPosition().y), 0.0, 0.005);
    // The first 30 steps at speed 1 covered about 0.5; another second is more than enough to reach
    // the upper limit at 1.
    step(world, 60);
    EXPECT_EQ(j->GetLimitState(), e_atUpperLimit);
    EXPECT_NEAR(toDouble(j->GetJointTranslation()), 1.0, 0.01);
}

TEST(PhysicsJointPrismatic, SettersWakeOnlyWhenTheyMust)
{
    RailScene scene(limitDef(-0.5, 0.5));
    b2PrismaticJoint* j = scene.joint;
    // A failed ASSERT inside a lambda leaves only the lambda, so the test itself would go on after
    // it.
    auto sleep = [&] {
        scene.box->SetAwake(false);
        ASSERT_FALSE(scene.box->IsAwake());
    };

    j->m_impulse.z = raw(55);
    sleep();
    // Setting limits or the limit flag to their present values must neither wake the body nor lose
    // the stored limit impulse.
    j->SetLimits(fx(-0.5), fx(0.5));
    j->EnableLimit(true);
    EXPECT_FALSE(scene.box->IsAwake());
    EXPECT_EQ(j->m_impulse.z, raw(55));

    // A real change invalidates the impulse built up against the old limit, so it is cleared and
    // the body woken to respond.
    j->SetLimits(fx(-0.25), fx(0.5));
    EXPECT_TRUE(scene.box->IsAwake());
    EXPECT_EQ(j->m_impulse.z, b2Fixed());
    EXPECT_EQ(j->GetLowerLimit(), fx(-0.25));

    j->m_impulse.z = raw(55);
    sleep();
    j->EnableLimit(false);
    EXPECT_TRUE(scene.box->IsAwake());
    EXPECT_EQ(j->m_impulse.z, b2Fixed());

    sleep();
    // Unlike the limit setters, the motor setters wake the body even when the value stays the
    // same.
    j->EnableMotor(j->IsMotorEnabled());
    EXPECT_TRUE(scene.box->IsAwake());
    sleep();
    j->SetMotorSpeed(j->GetMotorSpeed());
    EXPECT_TRUE(scene.box->IsAwake());
    sleep();
    j->SetMaxMotorForce(j->GetMaxMotorForce());
    EXPECT_TRUE(scene.box->IsAwake());
}

namespace
{

// Boxes on rails in a row: one pressed on its lower end, one driven by its
// motor into its upper end, one on a tilted rail hung from a moving body.
struct RailsScene
{
    b2World world{vec(0, -10)};
    std::vector<b2PrismaticJoint*> joints;

    // The bodies are created before the early return, so both variants contain the same bodies in
    // the same order and joints saved from one world fit the other.
    explicit RailsScene(bool withJoints)
    {
        b2Body* ground = makeStatic(world, vec(0, 0));
        b2Body* a = makeGhostBox(world, vec(0, 0), fx(0.5), fx(0.5));
        b2Body* b = makeGhostBox(world, vec(2, 0), fx(0.5), fx(0.25));
        b2Body* carrier = makeGhostBox(world, vec(4, 0), fx(1), fx(0.25));
        b2Body* c = makeGhostBox(world, vec(4, -1), fx(0.25), fx(0.25), fx(2), fx(0.4));
        if (!withJoints)
            return;
        joints.push_back(slider(world, ground, a, vec(0, 0), vec(0, 1), limitDef(-0.5, 0.5)));
        b2PrismaticJointDef motor = limitDef(-1, 0.75);
        motor.enableMotor = true;
        motor.motorSpeed = fx(1.5);
        motor.maxMotorForce = fx(40);
        // The axis (1, 1) is not of unit length; the joint normalises it, so the limits still
        // measure distance along the diagonal.
        joints.push_back(slider(world, ground, b, vec(2, 0), vec(1, 1), motor));
        b2PrismaticJointDef hang;
        hang.enableMotor = true;
        hang.motorSpeed = fx(0.5);
        hang.maxMotorForce = fx(2);
        joints.push_back(slider(world, ground, carrier, vec(4, 0), vec(1, 0), hang));
        // Both bodies of this joint move, so its result depends on the carrier's joint as well,
        // making the comparison sensitive to solving order.
        joints.push_back(slider(world, carrier, c, vec(4, -1), vec(0.3, -1), limitDef(-0.5, 0.5)));
    }
};

}  // namespace

TEST(PhysicsJointPrismatic, WriteReadContinuesBitForBit)
{
    RailsScene original(true);
    step(original.world, 50);
    // Limit states at the ends are part of the record, so they carry over.
    EXPECT_EQ(original.joints[0]->GetLimitState(), e_atLowerLimit);
    EXPECT_EQ(original.joints[1]->GetLimitState(), e_atUpperLimit);

    RailsScene copy(false);
    // The copy is stepped first so that its state already differs, and the restore has to replace
    // it rather than match by luck.
    step(copy.world, 2);
    ASSERT_TRUE(restoreJoints(original.world, copy.world));
    ASSERT_EQ(copy.world.GetJointCount(), 4);
    ASSERT_EQ(bodyState(copy.world), bodyState(original.world));

    // Both worlds advance in lockstep, and ASSERT stops at the first step that differs, whose
    // index is printed.
    for (int i = 0; i < 120; ++i)
    {
        step(original.world);
        step(copy.world);
        ASSERT_EQ(bodyState(copy.world), bodyState(original.world)) << i;
    }
    // The two lists are walked side by side, so the joints must have been restored in the same
    // list order, with impulses and limit states included in the compared records.
    const b2Joint* jo = original.world.GetJointList();
    for (const b2Joint* jc = copy.world.GetJointList(); jc != nullptr; jc = jc->GetNext(), jo = jo->GetNext())
        EXPECT_EQ(jointRecord(jc), jointRecord(jo));
}
