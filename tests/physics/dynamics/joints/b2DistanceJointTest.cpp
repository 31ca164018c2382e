/*
 * Tests the distance joint both as a rigid rod and as a damped spring. Some tests step a whole
 * world and look at where the bob ends up; others build solver arrays with Island and call the
 * joint's stages by hand. Those direct calls need InitVelocityConstraints first, since it works
 * out the direction, bias and softness that the later stages use. The last test carries a joint
 * through its byte record.
 */
#include "physics/dynamics/joints/b2DistanceJoint.h"

#include "support/physics/JointTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace physics_test;

namespace
{

// A bob on a massless rod (or spring) of length 2 from a ground pivot at the
// origin, released from the horizontal.
struct Pendulum
{
    b2World world{vec(0, -10)};
    b2Body* ground = createBody(world, b2_staticBody, vec(0, 0));
    b2Body* bob = createBody(world, b2_dynamicBody, vec(2, 0));
    b2DistanceJoint* joint = nullptr;

    // A frequency of zero, the default, makes the joint a rigid rod; a positive one makes it a
    // spring.
    explicit Pendulum(double frequencyHz = 0.0, double dampingRatio = 0.0)
    {
        addCircle(bob, fx(0.1));
        b2DistanceJointDef def;
        def.frequencyHz = fx(frequencyHz);
        def.dampingRatio = fx(dampingRatio);
        def.Initialize(ground, bob, vec(0, 0), vec(2, 0));
        joint = static_cast<b2DistanceJoint*>(world.CreateJoint(&def));
    }

    double span() const { return toDouble(b2Distance(joint->GetAnchorA(), joint->GetAnchorB())); }
};

// Two free bodies whose centres are `gap` raw units apart along x, joined
// centre to centre, with solver arrays for direct calls.
struct Direct
{
    b2World world{vec(0, 0)};
    b2Body* a;
    b2Body* b;
    b2DistanceJoint* joint;

    // The gap and the joint length are given apart, so a test picks its starting error: gap minus
    // length, with 65536 raw to the unit.
    Direct(int32_t gap, b2Fixed length, b2Fixed frequencyHz = b2Fixed())
    {
        a = createBody(world, b2_dynamicBody, vec(0, 0));
        b = createBody(world, b2_dynamicBody, b2Vec2(raw(gap), fx(0)));
        addCircle(a, fx(0.25));
        addCircle(b, fx(0.25));
        b2DistanceJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.length = length;
        def.frequencyHz = frequencyHz;
        def.dampingRatio = fx(0.5);
        joint = static_cast<b2DistanceJoint*>(world.CreateJoint(&def));
    }
};

}  // namespace

TEST(PhysicsJointDistance, InitializeMeasuresTheLength)
{
    b2World world(vec(0, 0));
    b2Body* a = createBody(world, b2_dynamicBody, vec(1, 1), fx(0.4));
    b2Body* b = createBody(world, b2_dynamicBody, vec(4, 5));
    b2DistanceJointDef def;
    def.frequencyHz = fx(2);
    def.Initialize(a, b, vec(1, 1), vec(4, 5));
    EXPECT_EQ(def.type, e_distanceJoint);
    EXPECT_EQ(def.length, (vec(4, 5) - vec(1, 1)).Length());
    // The offset is (3, 4), so the length is 5. The decimal check allows for fixed-point rounding,
    // which the exact check above shares with the code.
    EXPECT_NEAR(toDouble(def.length), 5.0, 0.001);
    EXPECT_EQ(def.localAnchorA, a->GetLocalPoint(vec(1, 1)));
    EXPECT_EQ(def.localAnchorB, b2Vec2());
    EXPECT_EQ(def.frequencyHz, fx(2));

    auto* j = static_cast<b2DistanceJoint*>(world.CreateJoint(&def));
    EXPECT_EQ(j->GetLength(), def.length);
    EXPECT_EQ(j->GetReactionTorque(fx(60)).raw(), 0);
}

TEST(PhysicsJointDistance, RigidRodKeepsItsLength)
{
    Pendulum p;
    double lowest = 0;
    for (int i = 0; i < 240; ++i)
    {
        stepPrecise(p.world, 1);
        ASSERT_NEAR(p.span(), 2.0, 0.01) << i;
        lowest = std::fmin(lowest, toDouble(p.bob->GetPosition().y));
    }
    // It swung through the bottom of the circle.
    EXPECT_LT(lowest, -1.95);
    // The rod pulls the bob towards the pivot.
    const b2Vec2 force = p.joint->GetReactionForce(kDt.reciprocal());
    // The pivot is the origin, so the bob's position is also the vector from pivot to bob, and a
    // negative dot product means a pull inwards.
    EXPECT_LT(b2Dot(force, p.bob->GetPosition()).raw(), 0);
}

TEST(PhysicsJointDistance, SpringStretchesUnderLoad)
{
    // Hanging straight down from the pivot: the spring sags below its length,
    // the rod does not.
    for (double hz : {0.0, 1.0})
    {
        b2World world(vec(0, -10));
        b2Body* ground = createBody(world, b2_staticBody, vec(0, 0));
        b2Body* bob = createBody(world, b2_dynamicBody, vec(0, -2));
        addCircle(bob, fx(0.1));
        b2DistanceJointDef def;
        def.frequencyHz = fx(hz);
        // Critical damping, so the spring settles without swinging and 180 steps suffice to
        // compare it with the static sag.
        def.dampingRatio = fx(1);
        def.Initialize(ground, bob, vec(0, 0), vec(0, -2));
        world.CreateJoint(&def);
        stepPrecise(world, 180);
        const double y = toDouble(bob->GetPosition().y);
        if (hz > 0)
        {
            // Static sag g / omega² = 10 / (2 pi)² ≈ 0.25.
            EXPECT_NEAR(y, -2.25, 0.05);
        }
        else
        {
            EXPECT_NEAR(y, -2.0, 0.01);
        }
    }
}

TEST(PhysicsJointDistance, CloseAnchorsHaveNoDirection)
{
    struct Case
    {
        int32_t gap;
        bool normalised;
    };
    // Lengths this short come in coarse steps: 327 and 362 raw apart both
    // measure 256 (no direction), 363 apart measures 362 (normalised).
    for (const Case& c : {Case{0, false}, Case{327, false}, Case{362, false}, Case{363, true}, Case{65536, true}})
    {
        // The coarse steps come from squaring in 16.16: 327² and 362² divided by 65536 both
        // truncate to 1 raw, whose root is 256, while 363² gives 2 raw and a root of 362.
        Direct d(c.gap, fx(1));
        // A speed along the axis, set before Island copies it from the body. A joint with a
        // direction would oppose it, so unchanged velocities below show that a zero direction
        // applies no impulse.
        d.b->m_linearVelocity = vec(1, 0);
        Island arrays({d.a, d.b}, false);
        d.joint->InitVelocityConstraints(arrays.data);
        if (c.normalised)
        {
            // At 363 raw the measured length is 362, so x comes out near 363/362, about 181 raw
            // above one; 300 leaves room for that.
            EXPECT_NEAR(d.joint->m_u.x.raw(), 65536, 300) << c.gap;
            EXPECT_EQ(d.joint->m_u.y.raw(), 0) << c.gap;
        }
        else
        {
            EXPECT_EQ(d.joint->m_u, b2Vec2()) << c.gap;
            d.joint->SolveVelocityConstraints(arrays.data);
            EXPECT_EQ(arrays.velocities[1].v, vec(1, 0)) << c.gap;
            EXPECT_EQ(arrays.velocities[0].v, b2Vec2()) << c.gap;
        }
    }
}

TEST(PhysicsJointDistance, PositionToleranceIsStrict)
{
    // Centres exactly one unit apart give a length of exactly 65536, so C is
    // 65536 minus the joint length.
    struct Case
    {
        int32_t c;
        bool okay;
    };
    // The limit is the same on both sides: 326 raw passes and 327 fails, whether the bodies are
    // too far apart (positive) or too close.
    for (const Case& k : {Case{0, true}, Case{326, true}, Case{327, false}, Case{-326, true}, Case{-327, false}})
    {
        Direct d(65536, raw(65536 - k.c));
        Island arrays({d.a, d.b}, false);
        d.joint->InitVelocityConstraints(arrays.data);
        EXPECT_EQ(d.joint->SolvePositionConstraints(arrays.data), k.okay) << k.c;
    }
}

TEST(PhysicsJointDistance, PositionCorrectionIsClamped)
{
    // Ten units too long: each call closes the gap by at most 0.2.
    Direct d(fx(11).raw(), fx(1));
    Island arrays({d.a, d.b}, false);
    d.joint->InitVelocityConstraints(arrays.data);
    EXPECT_FALSE(d.joint->SolvePositionConstraints(arrays.data));
    const double gap = toDouble(arrays.positions[1].c.x - arrays.positions[0].c.x);
    EXPECT_NEAR(gap, 11.0 - 0.2, 0.001);
}

TEST(PhysicsJointDistance, SpringNeverCorrectsPositions)
{
    Direct d(fx(3).raw(), fx(1), fx(4));
    Island arrays({d.a, d.b}, false);
    d.joint->InitVelocityConstraints(arrays.data);
    EXPECT_NE(d.joint->m_gamma.raw(), 0);
    EXPECT_NE(d.joint->m_bias.raw(), 0);
    const b2Position before[2] = {arrays.positions[0], arrays.positions[1]};
    // It reports success although the gap is 2 units over the length: for a spring that is
    // stretch, not error.
    EXPECT_TRUE(d.joint->SolvePositionConstraints(arrays.data));
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(arrays.positions[i].c, before[i].c);
        EXPECT_EQ(arrays.positions[i].a, before[i].a);
    }
    // The velocity solver pulls the two together.
    d.joint->SolveVelocityConstraints(arrays.data);
    EXPECT_GT(arrays.velocities[0].v.x.raw(), 0);
    EXPECT_LT(arrays.velocities[1].v.x.raw(), 0);
}

TEST(PhysicsJointDistance, WarmStartScalesTheImpulse)
{
    Direct d(fx(2).raw(), fx(2));
    d.joint->m_impulse = fx(1);
    Island warm({d.a, d.b}, true, fx(0.5));
    d.joint->InitVelocityConstraints(warm.data);
    // The stored impulse of 1 is scaled by the ratio 0.5 before it is applied; being positive, it
    // pushes the bodies apart.
    EXPECT_EQ(d.joint->m_impulse, fx(0.5));
    EXPECT_LT(warm.velocities[0].v.x.raw(), 0);
    EXPECT_GT(warm.velocities[1].v.x.raw(), 0);

    // This island starts again from the bodies' zero velocities, and without warm starting the
    // leftover 0.5 is dropped, not applied.
    Island cold({d.a, d.b}, false);
    d.joint->InitVelocityConstraints(cold.data);
    EXPECT_EQ(d.joint->m_impulse.raw(), 0);
    EXPECT_EQ(cold.velocities[1].v, b2Vec2());
}

TEST(PhysicsJointDistance, RecordRoundTrip)
{
    Pendulum p(2.0, 0.1);
    stepPrecise(p.world, 25);
    b2DistanceJoint* j = p.joint;
    // With a zero impulse the comparison below could pass on a field that was never read.
    ASSERT_NE(j->m_impulse.raw(), 0);

    const std::vector<uint8_t> bytes = jointRecord(j);
    // 6 bytes of base record plus ten 4-byte values, the two anchors taking two each.
    ASSERT_EQ(bytes.size(), 46u);
    // length is the last field: 2.0.
    EXPECT_EQ(bytes[42], 0x00);
    // 2.0 is 0x00020000 in 16.16, written high byte first.
    EXPECT_EQ(bytes[43], 0x02);
    EXPECT_EQ(bytes[44], 0x00);
    EXPECT_EQ(bytes[45], 0x00);

    auto* r = static_cast<b2DistanceJoint*>(b2Joint::CreateEmpty(e_distanceJoint, &p.world.m_blockAllocator));
    b2StateStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
    r->Read(&in);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(r->m_frequencyHz, j->m_frequencyHz);
    EXPECT_EQ(r->m_dampingRatio, j->m_dampingRatio);
    EXPECT_EQ(r->m_bias, j->m_bias);
    EXPECT_EQ(r->m_localAnchorA, j->m_localAnchorA);
    EXPECT_EQ(r->m_localAnchorB, j->m_localAnchorB);
    EXPECT_EQ(r->m_gamma, j->m_gamma);
    EXPECT_EQ(r->m_impulse, j->m_impulse);
    EXPECT_EQ(r->m_length, j->m_length);
    EXPECT_EQ(jointRecord(r), bytes);
    b2Joint::Destroy(r, &p.world.m_blockAllocator);
}
