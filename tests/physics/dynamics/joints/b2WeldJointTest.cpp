/*
 * Checks b2WeldJoint in its two modes: rigid at frequency 0, and soft when a positive frequency
 * turns the angular part into a spring. Some tests step a world and compare anchor gap, angle and
 * reactions with the physics; others build an Island from the bodies and call
 * InitVelocityConstraints, then SolvePositionConstraints, to look at single solver results. In
 * both modes the anchor points must stay together, and only the soft mode may give way in angle.
 * The record test covers the stored fields byte by byte.
 */
#include "physics/dynamics/joints/b2WeldJoint.h"

#include "support/physics/JointTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace physics_test;

namespace
{

// A plank of half-size (1, 0.1) welded at its left end to the ground, so
// gravity tries to bend it down.
struct Cantilever
{
    // Members are initialised in the order of declaration, so the world has to stay above the
    // bodies that are created in it.
    b2World world{vec(0, -10)};
    b2Body* ground = createBody(world, b2_staticBody, vec(0, 0));
    b2Body* plank = createBody(world, b2_dynamicBody, vec(1, 0));
    b2WeldJoint* joint = nullptr;

    explicit Cantilever(double frequencyHz = 0.0, double dampingRatio = 0.0)
    {
        addBox(plank, 1, 0.1);
        b2WeldJointDef def;
        // The plank's centre is at x = 1 and its half-length is 1, so the origin is its left end.
        def.Initialize(ground, plank, vec(0, 0));
        def.frequencyHz = fx(frequencyHz);
        def.dampingRatio = fx(dampingRatio);
        joint = static_cast<b2WeldJoint*>(world.CreateJoint(&def));
    }

    // Measures only how far the two anchor points have drifted apart; a bent weld with joined
    // anchors still gives zero.
    double anchorGap() const { return toDouble((joint->GetAnchorB() - joint->GetAnchorA()).Length()); }
};

}  // namespace

TEST(PhysicsJointWeld, InitializeTakesAnchorsAndRelativeAngle)
{
    b2World world(vec(0, -10));
    b2Body* a = createBody(world, b2_dynamicBody, vec(1, 2), fx(0.5));
    b2Body* b = createBody(world, b2_dynamicBody, vec(-1, 0), fx(-0.25));
    b2WeldJointDef def;
    // Set before Initialize, to show below that Initialize leaves the spring values alone.
    def.frequencyHz = fx(4);
    def.dampingRatio = fx(0.3);
    def.Initialize(a, b, vec(0.5, 0.5));

    EXPECT_EQ(def.type, e_weldJoint);
    EXPECT_EQ(def.bodyA, a);
    EXPECT_EQ(def.bodyB, b);
    EXPECT_EQ(def.localAnchorA, a->GetLocalPoint(vec(0.5, 0.5)));
    EXPECT_EQ(def.localAnchorB, b->GetLocalPoint(vec(0.5, 0.5)));
    // Angle of B minus angle of A: −0.25 − 0.5 = −0.75.
    EXPECT_EQ(def.referenceAngle, fx(-0.75));
    EXPECT_EQ(def.frequencyHz, fx(4));
    EXPECT_EQ(def.dampingRatio, fx(0.3));

    auto* j = static_cast<b2WeldJoint*>(world.CreateJoint(&def));
    EXPECT_EQ(j->GetLocalAnchorA(), def.localAnchorA);
    EXPECT_EQ(j->GetReferenceAngle(), fx(-0.75));
    EXPECT_EQ(j->GetFrequency(), fx(4));
    EXPECT_EQ(j->GetDampingRatio(), fx(0.3));
    // A tolerance is needed because the point has been turned into the local frame and back in
    // fixed point.
    EXPECT_NEAR(toDouble(j->GetAnchorA().x), 0.5, 0.002);
    EXPECT_NEAR(toDouble(j->GetAnchorB().y), 0.5, 0.002);
}

TEST(PhysicsJointWeld, RigidWeldHoldsTheCantilever)
{
    Cantilever scene;
    const b2Fixed angle0 = scene.plank->GetAngle();
    for (int i = 0; i < 120; ++i)
    {
        stepPrecise(scene.world, 1);
        ASSERT_LT(scene.anchorGap(), 0.01) << i;
        ASSERT_LT(std::fabs(toDouble(scene.plank->GetAngle() - angle0)), 0.02) << i;
    }
    // Holding against gravity: the reaction force points up, about m·g.
    const double mg = toDouble(scene.plank->GetMass()) * 10.0;
    // The joint stores impulses, so the reciprocal of the time step turns them into a force.
    EXPECT_NEAR(toDouble(scene.joint->GetReactionForce(kDt.reciprocal()).y), mg, 0.05 * mg);
    // And the torque holds the plank's weight at its centre, one unit out.
    EXPECT_NEAR(toDouble(scene.joint->GetReactionTorque(kDt.reciprocal())), mg, 0.05 * mg);
}

TEST(PhysicsJointWeld, SoftWeldBendsButKeepsThePoint)
{
    Cantilever rigid;
    Cantilever soft(1.0, 0.7);
    stepPrecise(rigid.world, 60);
    stepPrecise(soft.world, 60);
    const double rigidDrop = std::fabs(toDouble(rigid.plank->GetAngle()));
    const double softDrop = std::fabs(toDouble(soft.plank->GetAngle()));
    // An absolute minimum as well, since five times a rigid drop of nearly zero would prove
    // little.
    EXPECT_GT(softDrop, 0.05);
    EXPECT_GT(softDrop, 5 * rigidDrop);
    // Negative is clockwise, which takes the free right end down.
    EXPECT_LT(soft.plank->GetAngle().raw(), 0);
    EXPECT_LT(soft.anchorGap(), 0.01);
    // It sags to a bounded angle rather than falling away.
    stepPrecise(soft.world, 240);
    EXPECT_LT(std::fabs(toDouble(soft.plank->GetAngle())), 1.0);
    EXPECT_LT(soft.anchorGap(), 0.01);
}

TEST(PhysicsJointWeld, WeldedPairMovesAsOneBody)
{
    b2World world(vec(0, -10));
    b2Body* a = createBody(world, b2_dynamicBody, vec(0, 0));
    b2Body* b = createBody(world, b2_dynamicBody, vec(1, 0));
    addBox(a, 0.5, 0.25);
    addBox(b, 0.5, 0.25, 3.0);
    b2WeldJointDef def;
    def.Initialize(a, b, vec(0.5, 0));
    world.CreateJoint(&def);
    // Only A is set in motion; B has to get its share through the weld.
    a->SetAngularVelocity(fx(2));
    a->SetLinearVelocity(vec(1, 3));

    // Measured in A's frame, where it stays constant while the pair falls and spins; the offset in
    // world axes would turn with the pair.
    const b2Vec2 offset0 = a->GetLocalPoint(b->GetPosition());
    for (int i = 0; i < 90; ++i)
    {
        stepPrecise(world, 1);
        const b2Vec2 offset = a->GetLocalPoint(b->GetPosition());
        ASSERT_LT(toDouble((offset - offset0).Length()), 0.02) << i;
        ASSERT_LT(std::fabs(toDouble(b->GetAngle() - a->GetAngle())), 0.02) << i;
    }
    // The pair spins together.
    EXPECT_NEAR(toDouble(a->GetAngularVelocity()), toDouble(b->GetAngularVelocity()), 0.05);
    // Shows that the pair really turned, without which the checks in the loop would hold for a
    // body that never rotates.
    EXPECT_GT(std::fabs(toDouble(a->GetAngle())), 0.5);
}

TEST(PhysicsJointWeld, SoftWeldWithoutRotationalInertiaHasNoSpring)
{
    b2World world(vec(0, -10));
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.fixedRotation = true;
    b2Body* ground = createBody(world, b2_staticBody, vec(0, 0));
    b2Body* box = world.CreateBody(&bd);
    addBox(box, 0.5, 0.5);
    // The ground is static and the box has fixed rotation, so the summed inverse inertia is zero
    // and there is nothing for a spring to act on.
    ASSERT_EQ(box->m_invI.raw(), 0);

    b2WeldJointDef def;
    def.Initialize(ground, box, vec(0, 0));
    def.frequencyHz = fx(5);
    def.dampingRatio = fx(0.5);
    auto* j = static_cast<b2WeldJoint*>(world.CreateJoint(&def));
    // Moved after the weld was made, so there is an angle error of 0.3 that an active spring would
    // turn into a bias.
    box->SetTransform(vec(0.1, 0), fx(0.3));

    Island arrays({ground, box}, false);
    j->InitVelocityConstraints(arrays.data);
    EXPECT_EQ(j->m_gamma.raw(), 0);
    EXPECT_EQ(j->m_bias.raw(), 0);
    EXPECT_EQ(j->m_mass.ez.z.raw(), 0);
}

TEST(PhysicsJointWeld, SoftPositionSolveIgnoresTheAngle)
{
    for (bool soft : {false, true})
    {
        b2World world(vec(0, 0));
        b2Body* a = createBody(world, b2_dynamicBody, vec(0, 0));
        b2Body* b = createBody(world, b2_dynamicBody, vec(0, 0));
        addBox(a, 0.5, 0.5);
        addBox(b, 0.5, 0.5);
        b2WeldJointDef def;
        def.Initialize(a, b, vec(0, 0));
        def.frequencyHz = fx(soft ? 2.0 : 0.0);
        auto* j = static_cast<b2WeldJoint*>(world.CreateJoint(&def));

        // Anchors together, but B turned by 0.1 rad.
        Island arrays({a, b}, false);
        // Turned only in the solver's array; the body itself keeps its angle, and the position
        // solver works on the array.
        arrays.positions[1].a = fx(0.1);
        j->InitVelocityConstraints(arrays.data);
        const bool okay = j->SolvePositionConstraints(arrays.data);
        if (soft)
        {
            // The anchors coincide and the soft mode leaves the angle to the spring, so there is
            // no position error to report or correct.
            EXPECT_TRUE(okay);
            EXPECT_EQ(arrays.positions[1].a, fx(0.1));
            EXPECT_EQ(arrays.positions[0].a.raw(), 0);
        }
        else
        {
            // The 0.1 rad found on entry is beyond the tolerance. Both bodies are dynamic, so B
            // turns back and A turns towards it.
            EXPECT_FALSE(okay);
            EXPECT_LT(arrays.positions[1].a, fx(0.1));
            EXPECT_GT(arrays.positions[0].a.raw(), 0);
        }
    }
}

TEST(PhysicsJointWeld, WarmStartScalesTheImpulse)
{
    b2World world(vec(0, 0));
    b2Body* a = createBody(world, b2_staticBody, vec(0, 0));
    b2Body* b = createBody(world, b2_dynamicBody, vec(1, 0));
    addBox(b, 0.5, 0.5);
    b2WeldJointDef def;
    def.Initialize(a, b, vec(0.5, 0));
    auto* j = static_cast<b2WeldJoint*>(world.CreateJoint(&def));

    j->m_impulse = b2Vec3(fx(1), fx(-2), fx(0.5));
    Island warm({a, b}, true, fx(0.5));
    j->InitVelocityConstraints(warm.data);
    EXPECT_EQ(j->m_impulse, b2Vec3(fx(0.5), fx(-1), fx(0.25)));
    // B starts at rest, so its velocity is just the inverse mass times the halved linear impulse
    // (0.5, −1).
    EXPECT_EQ(warm.velocities[1].v, b->m_invMass * b2Vec2(fx(0.5), fx(-1)));
    // A static body has no inverse mass and takes nothing from the impulse.
    EXPECT_EQ(warm.velocities[0].v, b2Vec2());

    // The joint still holds the halved impulse here; without warm starting it has to be cleared,
    // not applied.
    Island cold({a, b}, false);
    j->InitVelocityConstraints(cold.data);
    EXPECT_EQ(j->m_impulse, b2Vec3());
    EXPECT_EQ(cold.velocities[1].v, b2Vec2());
}

TEST(PhysicsJointWeld, RecordRoundTrip)
{
    Cantilever scene(3.0, 0.25);
    stepPrecise(scene.world, 20);
    b2WeldJoint* j = scene.joint;
    // Negative, so the sign has to survive the trip as well.
    j->m_index = -5;
    // Steps under load have filled these fields; comparing zeros with the fresh copy would prove
    // nothing.
    ASSERT_NE(j->m_impulse.x.raw(), 0);
    ASSERT_NE(j->m_gamma.raw(), 0);

    const std::vector<uint8_t> bytes = jointRecord(j);
    // 6 bytes of base record, 12 for frequency, damping and bias, 16 for the anchors, 8 for
    // reference angle and gamma, 12 for the three-part impulse.
    ASSERT_EQ(bytes.size(), 54u);
    // frequencyHz follows the base record directly.
    EXPECT_EQ(bytes[6], 0x00);
    // High byte first: 3.0 is 0x00030000 raw.
    EXPECT_EQ(bytes[7], 0x03);
    EXPECT_EQ(bytes[8], 0x00);
    EXPECT_EQ(bytes[9], 0x00);

    auto* r = static_cast<b2WeldJoint*>(b2Joint::CreateEmpty(e_weldJoint, &scene.world.m_blockAllocator));
    b2StateStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
    r->Read(&in);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(r->m_index, -5);
    EXPECT_EQ(r->m_frequencyHz, j->m_frequencyHz);
    EXPECT_EQ(r->m_dampingRatio, j->m_dampingRatio);
    EXPECT_EQ(r->m_bias, j->m_bias);
    EXPECT_EQ(r->m_localAnchorA, j->m_localAnchorA);
    EXPECT_EQ(r->m_localAnchorB, j->m_localAnchorB);
    EXPECT_EQ(r->m_referenceAngle, j->m_referenceAngle);
    EXPECT_EQ(r->m_gamma, j->m_gamma);
    EXPECT_EQ(r->m_impulse, j->m_impulse);
    // Writing the copy again compares the whole record at once, including bytes with no check of
    // their own.
    EXPECT_EQ(jointRecord(r), bytes);
    b2Joint::Destroy(r, &scene.world.m_blockAllocator);
}
