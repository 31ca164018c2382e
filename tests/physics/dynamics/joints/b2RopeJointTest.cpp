/*
 * Exercises b2RopeJoint both through whole world steps and by calling its solver phases by hand on
 * an Island. An Island picks up the state of the bodies when it is built, so velocities set on a
 * body must come first; after that InitVelocityConstraints has to run before either Solve call.
 * Distances are often given in raw fixed-point units, 65536 to one unit, so that a threshold can
 * be probed to the last unit. The last test writes a joint to bytes and reads it back.
 */
#include "physics/dynamics/joints/b2RopeJoint.h"

#include "support/physics/JointTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace physics_test;

namespace
{

// Two free bodies `gap` raw units apart along x, tied centre to centre.
struct Direct
{
    b2World world{vec(0, 0)};
    b2Body* a;
    b2Body* b;
    b2RopeJoint* joint;

    // Sets the gap in raw units but leaves the anchors at the def's defaults. Those are the body
    // centres, as a gap of 3 giving m_length 3 in StretchedRopeIsAtUpperLimit shows.
    Direct(int32_t gap, b2Fixed maxLength)
    {
        a = createBody(world, b2_dynamicBody, vec(0, 0));
        b = createBody(world, b2_dynamicBody, b2Vec2(raw(gap), fx(0)));
        addCircle(a, fx(0.25));
        addCircle(b, fx(0.25));
        b2RopeJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.maxLength = maxLength;
        joint = static_cast<b2RopeJoint*>(world.CreateJoint(&def));
    }
};

}  // namespace

TEST(PhysicsJointRope, CatchesAFallingBob)
{
    b2World world(vec(0, -10));
    b2Body* ground = createBody(world, b2_staticBody, vec(0, 0));
    b2Body* bob = createBody(world, b2_dynamicBody, vec(0.5, -0.5));
    addCircle(bob, fx(0.1));
    b2RopeJointDef def;
    def.bodyA = ground;
    def.bodyB = bob;
    def.maxLength = fx(2);
    auto* rope = static_cast<b2RopeJoint*>(world.CreateJoint(&def));
    EXPECT_EQ(def.type, e_ropeJoint);
    EXPECT_EQ(rope->GetMaxLength(), fx(2));

    // The limit state starts out inactive, so a step must run before the check says anything about
    // the solver. The bob is about 0.71 from the pivot, well short of 2.
    stepPrecise(world, 1);
    EXPECT_EQ(rope->GetLimitState(), e_inactiveLimit);

    bool taut = false;
    for (int i = 0; i < 180; ++i)
    {
        stepPrecise(world, 1);
        const double span = toDouble(b2Distance(rope->GetAnchorA(), rope->GetAnchorB()));
        ASSERT_LT(span, 2.0 + 0.02) << i;
        // Latched over the run, because the state may drop back to inactive on a step where the
        // bob sits just within the length.
        taut = taut || rope->GetLimitState() == e_atUpperLimit;
    }
    EXPECT_TRUE(taut);
    // Hanging on the rope, close to straight below the pivot.
    EXPECT_NEAR(toDouble(b2Distance(rope->GetAnchorA(), rope->GetAnchorB())), 2.0, 0.02);
    const b2Vec2 force = rope->GetReactionForce(kDt.reciprocal());
    // The pivot is the origin, so the bob's position points outward along the rope; a negative dot
    // product means that the rope pulls inward.
    EXPECT_LT(b2Dot(force, bob->GetPosition()).raw(), 0);
    EXPECT_EQ(rope->GetReactionTorque(kDt.reciprocal()).raw(), 0);
}

TEST(PhysicsJointRope, SlackRopeOnlyStopsOverstretching)
{
    struct Case
    {
        double speed;  // of B away from A
        bool stopped;
    };
    // One unit of slack closes in one step of 1/60 s at 60 units/s.
    for (const Case& c : {Case{10, false}, Case{-10, false}, Case{200, true}})
    {
        Direct d(fx(1).raw(), fx(2));
        d.b->m_linearVelocity = vec(c.speed, 0);
        Island arrays({d.a, d.b}, false);
        d.joint->InitVelocityConstraints(arrays.data);
        // Even at 200 units/s the state is inactive here, since it depends on the length alone and
        // not on the speed.
        EXPECT_EQ(d.joint->GetLimitState(), e_inactiveLimit);
        d.joint->SolveVelocityConstraints(arrays.data);
        EXPECT_LE(d.joint->m_impulse.raw(), 0);
        const double vB = toDouble(arrays.velocities[1].v.x);
        if (c.stopped)
        {
            // The limit of 60 takes 140 off the 200, and with equal masses B ends near 130 and A
            // near 70.
            EXPECT_LT(d.joint->m_impulse.raw(), 0);
            // Relative speed left: just enough to take up the slack.
            EXPECT_NEAR(vB - toDouble(arrays.velocities[0].v.x), 60.0, 0.5);
        }
        else
        {
            EXPECT_EQ(d.joint->m_impulse.raw(), 0);
            EXPECT_EQ(vB, c.speed);
        }
    }
}

TEST(PhysicsJointRope, StretchedRopeIsAtUpperLimit)
{
    Direct d(fx(3).raw(), fx(2));
    Island arrays({d.a, d.b}, false);
    d.joint->InitVelocityConstraints(arrays.data);
    EXPECT_EQ(d.joint->GetLimitState(), e_atUpperLimit);
    EXPECT_NEAR(toDouble(d.joint->m_length), 3.0, 0.001);

    // One unit too long: the position solver pulls by at most 0.2.
    EXPECT_FALSE(d.joint->SolvePositionConstraints(arrays.data));
    // Equal masses share the 0.2, so each body moves 0.1 towards the other: 3.0 becomes 2.8.
    EXPECT_NEAR(toDouble(arrays.positions[1].c.x - arrays.positions[0].c.x), 2.8, 0.001);
}

TEST(PhysicsJointRope, PositionTestIsSignedAndStrict)
{
    struct Case
    {
        int32_t over;  // length − maxLength
        bool okay;
    };
    for (const Case& k : {Case{-65536, true}, Case{0, true}, Case{326, true}, Case{327, false}})
    {
        // The length stays at one unit and maxLength carries the difference: for −65536 it is two
        // units. That case passes only if slack is not counted as error.
        Direct d(65536, raw(65536 - k.over));
        Island arrays({d.a, d.b}, false);
        d.joint->InitVelocityConstraints(arrays.data);
        const b2Vec2 before = arrays.positions[1].c;
        EXPECT_EQ(d.joint->SolvePositionConstraints(arrays.data), k.okay) << k.over;
        if (k.over <= 0)
        {
            // Without overstretch nothing may move; between 1 and 326 raw the solver may still
            // correct although it reports success.
            EXPECT_EQ(arrays.positions[1].c, before) << k.over;
        }
    }
}

TEST(PhysicsJointRope, CloseAnchorsSkipTheStep)
{
    // 362 raw apart still measures 256, within the slop.
    for (int32_t gap : {0, 200, 327, 362})
    {
        Direct d(gap, fx(1));
        // Stale values, so that the zeros below must come from InitVelocityConstraints. With warm
        // starting on, an impulse of −3 would also show up in the velocities.
        d.joint->m_impulse = fx(-3);
        d.joint->m_mass = fx(2);
        d.b->m_linearVelocity = vec(5, 1);
        Island arrays({d.a, d.b}, true);
        d.joint->InitVelocityConstraints(arrays.data);
        EXPECT_EQ(d.joint->m_u, b2Vec2()) << gap;
        EXPECT_EQ(d.joint->m_mass.raw(), 0) << gap;
        EXPECT_EQ(d.joint->m_impulse.raw(), 0) << gap;
        EXPECT_EQ(arrays.velocities[1].v, vec(5, 1)) << gap;
        d.joint->SolveVelocityConstraints(arrays.data);
        EXPECT_EQ(arrays.velocities[1].v, vec(5, 1)) << gap;
        EXPECT_EQ(arrays.velocities[0].v, b2Vec2()) << gap;
    }

    // 363 apart measures 362: past the slop, so the direction is normalised.
    Direct d(363, fx(1));
    Island arrays({d.a, d.b}, false);
    d.joint->InitVelocityConstraints(arrays.data);
    // 363² is 131769, or 2 after the 16-bit shift, whose root is 362 raw; 362² is 131044 and
    // shifts down to 1, whose root is 256. Dividing 363 by 362 leaves the direction about 181 raw
    // above one.
    EXPECT_NEAR(d.joint->m_u.x.raw(), 65536, 300);
    EXPECT_GT(d.joint->m_mass.raw(), 0);
}

TEST(PhysicsJointRope, WarmStartScalesTheImpulse)
{
    Direct d(fx(2).raw(), fx(2));
    d.joint->m_impulse = fx(-1);
    Island warm({d.a, d.b}, true, fx(0.5));
    d.joint->InitVelocityConstraints(warm.data);
    EXPECT_EQ(d.joint->m_impulse, fx(-0.5));
    // A negative impulse along the direction from A to B pulls the two together, so A gains speed
    // in +x and B in −x.
    EXPECT_GT(warm.velocities[0].v.x.raw(), 0);
    EXPECT_LT(warm.velocities[1].v.x.raw(), 0);

    Island cold({d.a, d.b}, false);
    d.joint->InitVelocityConstraints(cold.data);
    EXPECT_EQ(d.joint->m_impulse.raw(), 0);
}

TEST(PhysicsJointRope, RecordRoundTrip)
{
    // Stretched past its limit, so that the inactive state of the copy below cannot simply match
    // the source.
    Direct d(fx(2.5).raw(), fx(2));
    d.joint->m_impulse = fx(-0.75);
    d.joint->m_index = 3;
    Island arrays({d.a, d.b}, true);
    d.joint->InitVelocityConstraints(arrays.data);
    ASSERT_EQ(d.joint->GetLimitState(), e_atUpperLimit);

    const std::vector<uint8_t> bytes = jointRecord(d.joint);
    // 6 bytes of base record, 16 for the two anchors, then 4 each for maxLength, length and
    // impulse.
    ASSERT_EQ(bytes.size(), 34u);
    // maxLength at offset 22.
    EXPECT_EQ(bytes[22], 0x00);
    // High byte first: 2.0 is 0x00020000 raw.
    EXPECT_EQ(bytes[23], 0x02);

    // Allocated straight from the world's block allocator, so the test hands it back itself
    // through Destroy with the same allocator.
    auto* r = static_cast<b2RopeJoint*>(b2Joint::CreateEmpty(e_ropeJoint, &d.world.m_blockAllocator));
    b2StateStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
    r->Read(&in);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(r->m_index, 3);
    EXPECT_EQ(r->m_localAnchorA, d.joint->m_localAnchorA);
    EXPECT_EQ(r->m_localAnchorB, d.joint->m_localAnchorB);
    EXPECT_EQ(r->m_maxLength, d.joint->m_maxLength);
    EXPECT_EQ(r->m_length, d.joint->m_length);
    EXPECT_EQ(r->m_impulse, d.joint->m_impulse);
    // The limit state is not stored; the next step recomputes it.
    EXPECT_EQ(r->GetLimitState(), e_inactiveLimit);
    EXPECT_EQ(jointRecord(r), bytes);
    b2Joint::Destroy(r, &d.world.m_blockAllocator);
}
