// Pins one digest over a scene with a wheel, pulley, gear, friction, motor
// and mouse joint in play. Any change in one of their solver formulas, their
// rounding or their order shows here; the value must be the same from every
// compiler and optimisation level.

#include "support/physics/JointTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace physics_test;

TEST(PhysicsDigestBaseRecordJoints, AllSixJointTypes)
{
    AllSixScene scene;
    Digest hash(Digest::HighByteFirst);
    for (int i = 0; i < 300; ++i)
    {
        scene.run(1);
        for (const b2Body* b : scene.bodies)
            hash.addBody(b);
    }
    const b2Fixed inv_dt = kDt.reciprocal();
    for (const b2Joint* j = scene.world.GetJointList(); j != nullptr; j = j->GetNext())
    {
        hash.add(j->GetAnchorA());
        hash.add(j->GetAnchorB());
        hash.add(j->GetReactionForce(inv_dt));
        hash.add(j->GetReactionTorque(inv_dt));
        for (uint8_t byte : jointRecord(j))
            hash.addByte(byte);
    }

    // The scene did what it should: the car drove, the gears turned, the
    // drone and the ball reached their targets.
    EXPECT_GT(toDouble(scene.bodies[0]->GetPosition().x), -2.0);
    EXPECT_LT(toDouble(scene.bodies[7]->GetPosition().x), 10.0);
    EXPECT_GT(toDouble(scene.bodies[7]->GetPosition().x), 4.0);
    EXPECT_LT(dist(scene.bodies[9]->GetPosition(), vec(15.5, 4)), 0.02);
    EXPECT_EQ(scene.world.GetJointCount(), 11);

    EXPECT_EQ(hash.value(), 0x0c541bd2b24c53deull) << std::hex << hash.value();
}
