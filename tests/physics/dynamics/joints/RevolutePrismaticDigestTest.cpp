// Pins digests of revolute and prismatic scenes: every body's position,
// angle and velocities after each step. Any change in the joint solvers'
// rounding or order of operations shows here; gcc and clang at -O0 and -O2
// must give the same values. The same scenes also go through a whole-world
// record mid-run and must continue bit for bit.

#include "physics/dynamics/joints/b2PrismaticJoint.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"
#include "physics/state/b2WorldState.h"

#include "support/physics/JointTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace physics_test;

namespace
{

constexpr int kSteps = 300;

// Twelve links falling from the horizontal, hanging from a motorised first
// joint; every third joint is limited.
void buildRevoluteChain(b2World& world)
{
    b2Body* prev = makeStatic(world, vec(0, 20));
    for (int i = 0; i < 12; ++i)
    {
        b2Body* link = makeGhostBox(world, vec(0.5 + i, 20), fx(0.5), fx(0.125), fx(i == 11 ? 4 : 1));
        b2RevoluteJointDef def;
        if (i == 0)
        {
            def.enableMotor = true;
            def.motorSpeed = fx(-0.75);
            def.maxMotorTorque = fx(30);
        }
        else if (i % 3 == 0)
        {
            def.enableLimit = true;
            def.lowerAngle = fx(-0.4);
            def.upperAngle = fx(0.3);
        }
        def.Initialize(prev, link, vec(i, 20));
        world.CreateJoint(&def);
        prev = link;
    }
}

uint64_t revoluteChainDigest()
{
    b2World world(vec(0, -10));
    buildRevoluteChain(world);
    Digest digest;
    for (int i = 0; i < kSteps; ++i)
    {
        step(world);
        digest.addBodies(world);
    }

    // Physical sense: the chain hangs together and the limits hold.
    for (const b2Joint* j = world.GetJointList(); j != nullptr; j = j->GetNext())
    {
        const auto* r = static_cast<const b2RevoluteJoint*>(j);
        EXPECT_LT(toDouble(b2Distance(r->GetAnchorA(), r->GetAnchorB())), 0.05);
        if (r->IsLimitEnabled())
        {
            EXPECT_GT(toDouble(r->GetJointAngle()), -0.4 - 0.05);
            EXPECT_LT(toDouble(r->GetJointAngle()), 0.3 + 0.05);
        }
    }
    return digest.value();
}

// A net of 12 x 8 circles, each joined to its right and lower neighbour,
// the top row hung from a static bar at three points: 175 joints in one
// island, every ninth limited and every thirteenth motorised, so the
// joints the velocity pass takes packed alternate with ones it calls.
uint64_t revoluteNetDigest()
{
    b2World world(vec(0, -10));
    b2Body* bar = makeStatic(world, vec(0, 30));
    constexpr int kColumns = 12;
    constexpr int kRows = 8;
    b2Body* net[kRows][kColumns];
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            net[r][c] = makeGhostCircle(world, vec(c, 29 - r), fx(0.4), fx(c % 3 == 0 ? 2 : 1));
    int made = 0;
    const auto join = [&](b2Body* a, b2Body* b, const b2Vec2& anchor) {
        b2RevoluteJointDef def;
        if (made % 9 == 4)
        {
            def.enableLimit = true;
            def.lowerAngle = fx(-0.3);
            def.upperAngle = fx(0.25);
        }
        else if (made % 13 == 6)
        {
            def.enableMotor = true;
            def.motorSpeed = fx(0.5);
            def.maxMotorTorque = fx(4);
        }
        def.Initialize(a, b, anchor);
        world.CreateJoint(&def);
        ++made;
    };
    for (int c : {0, 6, 11})
        join(bar, net[0][c], vec(c, 29.5));
    for (int r = 0; r < kRows; ++r)
    {
        for (int c = 0; c < kColumns; ++c)
        {
            if (c + 1 < kColumns)
                join(net[r][c], net[r][c + 1], vec(c + 0.5, 29 - r));
            if (r + 1 < kRows)
                join(net[r][c], net[r + 1][c], vec(c, 28.5 - r));
        }
    }
    EXPECT_EQ(made, 175);

    Digest digest;
    for (int i = 0; i < 120; ++i)
    {
        step(world);
        digest.addBodies(world);
    }
    // Physical sense: the net hangs together.
    for (const b2Joint* j = world.GetJointList(); j != nullptr; j = j->GetNext())
        EXPECT_LT(toDouble(b2Distance(j->GetAnchorA(), j->GetAnchorB())), 0.1);
    return digest.value();
}

// A slider-crank (motorised wheel, rod, piston on a rail with limits), a box
// pressed into its rail's end, and a slider hung from a motorised carrier.
struct PrismaticScene
{
    b2Body* wheel;
    b2Body* carrier;
    const b2PrismaticJoint* railJoint;
    const b2PrismaticJoint* endJoint;
};

PrismaticScene buildPrismaticScene(b2World& world)
{
    b2Body* ground = makeStatic(world, vec(0, 0));

    b2Body* wheel = makeGhostCircle(world, vec(0, 0), fx(0.5));
    b2RevoluteJointDef crank;
    crank.enableMotor = true;
    crank.motorSpeed = fx(3.14);
    crank.maxMotorTorque = fx(50);
    crank.Initialize(ground, wheel, vec(0, 0));
    world.CreateJoint(&crank);

    b2Body* rod = makeGhostBox(world, vec(1.5, 0.5), fx(1.5), fx(0.1), fx(1), fx(-0.32175));
    b2RevoluteJointDef pinA;
    pinA.Initialize(wheel, rod, vec(0, 1));
    world.CreateJoint(&pinA);

    b2Body* piston = makeGhostBox(world, vec(3, 0), fx(0.4), fx(0.4));
    b2RevoluteJointDef pinB;
    pinB.Initialize(rod, piston, vec(3, 0));
    world.CreateJoint(&pinB);
    b2PrismaticJointDef rail;
    rail.enableLimit = true;
    rail.lowerTranslation = fx(-0.9);
    rail.upperTranslation = fx(0.9);
    rail.Initialize(ground, piston, vec(3, 0), vec(1, 0));
    const auto* railJoint = static_cast<const b2PrismaticJoint*>(world.CreateJoint(&rail));

    b2Body* pressed = makeGhostBox(world, vec(-3, 2), fx(0.5), fx(0.5), fx(2), fx(0.2));
    b2PrismaticJointDef end;
    end.enableLimit = true;
    end.lowerTranslation = fx(-0.5);
    end.upperTranslation = fx(0.5);
    end.enableMotor = true;
    end.motorSpeed = fx(-2);
    end.maxMotorForce = fx(15);
    end.Initialize(ground, pressed, vec(-3, 2), vec(1, 2));
    const auto* endJoint = static_cast<const b2PrismaticJoint*>(world.CreateJoint(&end));

    b2Body* carrier = makeGhostBox(world, vec(0, 4), fx(1), fx(0.25));
    b2PrismaticJointDef track;
    track.enableMotor = true;
    track.motorSpeed = fx(0.5);
    track.maxMotorForce = fx(4);
    track.Initialize(ground, carrier, vec(0, 4), vec(1, 0));
    world.CreateJoint(&track);
    b2Body* hanging = makeGhostBox(world, vec(0, 3), fx(0.25), fx(0.25), fx(2), fx(0.4));
    b2PrismaticJointDef drop;
    drop.enableLimit = true;
    drop.lowerTranslation = fx(-0.5);
    drop.upperTranslation = fx(0.5);
    drop.Initialize(carrier, hanging, vec(0, 3), vec(0.3, -1));
    world.CreateJoint(&drop);
    return {wheel, carrier, railJoint, endJoint};
}

uint64_t prismaticSceneDigest()
{
    b2World world(vec(0, -10));
    const auto [wheel, carrier, railJoint, endJoint] = buildPrismaticScene(world);
    Digest digest;
    double lowest = 0, highest = 0;
    for (int i = 0; i < kSteps; ++i)
    {
        step(world);
        digest.addBodies(world);
        lowest = std::min(lowest, toDouble(railJoint->GetJointTranslation()));
        highest = std::max(highest, toDouble(railJoint->GetJointTranslation()));
    }

    // Physical sense: the crank turns the piston to the near end of its rail
    // and on until the far end stalls it (crank radius 1 would need 1.16),
    // where the crank's angle solves 3.9 = −sin θ + sqrt(10 − cos² θ). The
    // others end where their motors push them.
    EXPECT_NEAR(toDouble(wheel->GetAngle()), 4.0625, 0.03);
    EXPECT_LT(lowest, -0.8);
    EXPECT_GT(highest, 0.88);
    EXPECT_GT(lowest, -0.9 - 0.03);
    EXPECT_LT(highest, 0.9 + 0.03);
    EXPECT_NEAR(toDouble(endJoint->GetJointTranslation()), -0.5, 0.02);
    EXPECT_GT(toDouble(carrier->GetPosition().x), 1.0);
    return digest.value();
}

// Steps a scene, writes the whole world, reads it into an empty world and
// steps both on: the two runs must agree bit for bit.
void expectWorldRecordContinues(void (*build)(b2World&), int before, int after, int prismaticAtLimit)
{
    b2World original(vec(0, -10));
    build(original);
    step(original, before);
    // Prismatic limit states are carried; revolute ones are not, so the
    // record is taken while every revolute limit is inactive.
    int atLimit = 0;
    for (const b2Joint* j = original.GetJointList(); j != nullptr; j = j->GetNext())
    {
        if (j->GetType() == e_prismaticJoint)
        {
            atLimit += static_cast<const b2PrismaticJoint*>(j)->GetLimitState() != e_inactiveLimit;
        }
        else
        {
            ASSERT_EQ(static_cast<const b2RevoluteJoint*>(j)->GetLimitState(), e_inactiveLimit);
        }
    }
    EXPECT_EQ(atLimit, prismaticAtLimit);

    b2WorldState writer;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(&bytes, &original));
    b2World copy(vec(0, -10));
    b2WorldState reader;
    b2StateStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
    ASSERT_EQ(reader.Read(&in, &copy), b2WorldState::e_ok);
    ASSERT_EQ(copy.GetJointCount(), original.GetJointCount());

    for (int i = 0; i < after; ++i)
    {
        step(original);
        step(copy);
        Digest a, b;
        a.addBodies(original);
        b.addBodies(copy);
        ASSERT_EQ(b.value(), a.value()) << i;
    }
    const b2Joint* jo = original.GetJointList();
    for (const b2Joint* jc = copy.GetJointList(); jc != nullptr; jc = jc->GetNext(), jo = jo->GetNext())
        EXPECT_EQ(jointRecord(jc), jointRecord(jo));
}

}  // namespace

TEST(PhysicsJointRevolute, WorldRecordContinuesBitForBit)
{
    expectWorldRecordContinues(buildRevoluteChain, 40, 100, 0);
}

TEST(PhysicsJointPrismatic, WorldRecordContinuesBitForBit)
{
    // Taken while all three limited sliders sit at an end (the piston
    // pressed by the crank, the box by its motor, the hanging box by its
    // weight), so limit states travel with the record.
    expectWorldRecordContinues([](b2World& w) { buildPrismaticScene(w); }, 150, 100, 3);
}

TEST(PhysicsDigestJointsRP, RevoluteChain)
{
    EXPECT_EQ(revoluteChainDigest(), 0x8decef7106bc9a16ull);
}

TEST(PhysicsDigestJointsRP, RevoluteNet)
{
    EXPECT_EQ(revoluteNetDigest(), 0x395b9f5cfd54c44aull);
}

TEST(PhysicsDigestJointsRP, PrismaticScene)
{
    EXPECT_EQ(prismaticSceneDigest(), 0xb31930f2e3b019e0ull);
}
