// Pins one digest over a small scene held together by weld, distance and
// rope joints, with contacts against the ground. Any change in a joint or
// contact solver formula, its rounding or its order shows here; the value
// must be the same from every compiler and optimisation level.

#include "support/physics/JointTestUtil.h"
#include "physics/dynamics/joints/b2DistanceJoint.h"
#include "physics/dynamics/joints/b2RopeJoint.h"
#include "physics/dynamics/joints/b2WeldJoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace physics_test;

namespace
{

struct JointScene
{
    b2World world{vec(0, -10)};
    std::vector<b2Body*> bodies;

    b2Body* dynamicBox(const b2Vec2& p, double hx, double hy, double angle = 0.0)
    {
        b2Body* b = createBody(world, b2_dynamicBody, p, fx(angle));
        addBox(b, hx, hy, 1.0, 0.4);
        bodies.push_back(b);
        return b;
    }

    b2Body* dynamicBall(const b2Vec2& p, double r)
    {
        b2Body* b = createBody(world, b2_dynamicBody, p);
        addCircle(b, fx(r), 2.0, 0.3, 0.25);
        bodies.push_back(b);
        return b;
    }

    JointScene()
    {
        b2Body* ground = createBody(world, b2_staticBody, vec(0, -0.5));
        addBox(ground, 20, 0.5);
        b2Body* post = createBody(world, b2_staticBody, vec(-6, 6));
        addBox(post, 0.25, 0.25);

        // Rigid cantilever with a soft second segment.
        b2Body* seg1 = dynamicBox(vec(-5, 6), 0.75, 0.1);
        b2Body* seg2 = dynamicBox(vec(-3.5, 6), 0.75, 0.1);
        b2WeldJointDef w1;
        w1.Initialize(post, seg1, vec(-5.75, 6));
        world.CreateJoint(&w1);
        b2WeldJointDef w2;
        w2.Initialize(seg1, seg2, vec(-4.25, 6));
        w2.frequencyHz = fx(3);
        w2.dampingRatio = fx(0.4);
        world.CreateJoint(&w2);

        // A rod pendulum and a spring pendulum hung from the cantilever tip.
        b2Body* bob1 = dynamicBall(vec(-1.5, 6), 0.2);
        b2DistanceJointDef d1;
        d1.Initialize(seg2, bob1, vec(-2.75, 6), vec(-1.5, 6));
        world.CreateJoint(&d1);
        b2Body* bob2 = dynamicBall(vec(-1.5, 4.5), 0.2);
        b2DistanceJointDef d2;
        d2.Initialize(bob1, bob2, vec(-1.5, 6), vec(-1.5, 4.5));
        d2.frequencyHz = fx(2);
        d2.dampingRatio = fx(0.1);
        world.CreateJoint(&d2);

        // A rope from the post to a box that falls onto the ground.
        b2Body* crate = dynamicBox(vec(-7, 3), 0.4, 0.4, 0.3);
        b2RopeJointDef r1;
        r1.bodyA = post;
        r1.bodyB = crate;
        r1.localAnchorB = vec(0.4, 0.4);
        r1.maxLength = fx(4);
        world.CreateJoint(&r1);

        // A welded pair tumbling onto the ground, tied to a ball by a rope.
        b2Body* a = dynamicBox(vec(3, 3), 0.5, 0.25, 0.2);
        b2Body* b = dynamicBox(vec(4, 3.2), 0.5, 0.25, 0.2);
        b->SetAngularVelocity(fx(1.5));
        b2WeldJointDef w3;
        w3.Initialize(a, b, vec(3.5, 3.1));
        world.CreateJoint(&w3);
        b2Body* ball = dynamicBall(vec(5.5, 1), 0.3);
        b2RopeJointDef r2;
        r2.bodyA = b;
        r2.bodyB = ball;
        r2.localAnchorA = vec(0.5, 0);
        r2.maxLength = fx(1.5);
        world.CreateJoint(&r2);

        // Loose boxes for the contacts.
        dynamicBox(vec(0, 0.5), 0.5, 0.5);
        dynamicBox(vec(0.2, 1.6), 0.5, 0.5, 0.1);
    }
};

}  // namespace

TEST(PhysicsDigestWeldDistanceRope, SmallJointedScene)
{
    JointScene scene;
    Digest digest;
    for (int i = 0; i < 300; ++i)
    {
        scene.world.Step(kDt, 8, 3, 1);
        for (const b2Body* b : scene.bodies)
            digest.addBody(b);
    }
    for (const b2Joint* j = scene.world.GetJointList(); j; j = j->GetNext())
        for (uint8_t byte : jointRecord(j))
            digest.add(byte);

    // Sanity: the scene is still held together.
    for (const b2Joint* j = scene.world.GetJointList(); j; j = j->GetNext())
    {
        const double span = toDouble(b2Distance(j->GetAnchorA(), j->GetAnchorB()));
        if (j->GetType() == e_ropeJoint)
        {
            EXPECT_LE(span, toDouble(static_cast<const b2RopeJoint*>(j)->GetMaxLength()) + 0.05);
        }
        else if (j->GetType() == e_weldJoint)
        {
            EXPECT_LT(span, 0.05);
        }
    }

    // Nothing blew up or fell through the ground.
    for (const b2Body* b : scene.bodies)
    {
        EXPECT_LT(std::abs(toDouble(b->GetPosition().x)), 20.0);
        EXPECT_GT(toDouble(b->GetPosition().y), -0.1);
        EXPECT_LT(toDouble(b->GetPosition().y), 7.0);
    }

    EXPECT_EQ(digest.value(), 0xBBD1441E0BDF66DEull);
}
