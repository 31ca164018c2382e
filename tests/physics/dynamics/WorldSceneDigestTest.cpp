// Pinned digests of the standard scenes: positions, angles, velocities and
// awake flags of every body after a fixed number of steps. Any change in
// rounding, operation order, list order or island order shows here; the same
// values must come out of every compiler and optimisation level.

#include "support/physics/SceneTestUtil.h"

#include <gtest/gtest.h>


using namespace physics_test;

namespace
{

struct SceneResult
{
    uint64_t digest;
    int32_t contacts;
};

template <typename Build>
SceneResult run(Build build, int32_t steps)
{
    auto world = makeWorld();
    build(world.get());
    step(world.get(), steps);
    return {digestBodies(world.get()), world->GetContactCount()};
}

}  // namespace

TEST(PhysicsDigestWorld, BoxComesToRest)
{
    const SceneResult r = run(
        [](b2World* w) {
            addGround(w);
            addBox(w, 0.0, 4.0, 0.5, 0.5, 0.3);
        },
        240);
    EXPECT_EQ(r.digest, 0x560b80681b430a95ull) << std::hex << r.digest;
    EXPECT_EQ(r.contacts, 1);
}

TEST(PhysicsDigestWorld, PyramidOfTenRows)
{
    const SceneResult r = run([](b2World* w) { buildPyramid(w, 10); }, 600);
    EXPECT_EQ(r.digest, 0xf59b6db19be2709cull) << std::hex << r.digest;
    EXPECT_EQ(r.contacts, 145);
}

TEST(PhysicsDigestWorld, RainOfCirclesIntoABox)
{
    const SceneResult r = run([](b2World* w) { buildRain(w, 120); }, 300);
    EXPECT_EQ(r.digest, 0x398da030fa6c0319ull) << std::hex << r.digest;
    EXPECT_EQ(r.contacts, 456);
}

TEST(PhysicsDigestWorld, ChainOfFortyRevoluteLinks)
{
    const SceneResult r = run([](b2World* w) { buildChain(w, 40); }, 300);
    EXPECT_EQ(r.digest, 0x3f8a32193c79c820ull) << std::hex << r.digest;
}

TEST(PhysicsDigestWorld, ScatterByExplosion)
{
    auto world = makeWorld();
    buildScatter(world.get());
    step(world.get(), 10);
    EXPECT_GT(explodeScatter(world.get()), 50);
    step(world.get(), 120);
    EXPECT_EQ(digestBodies(world.get()), 0x1de43ac37650c887ull) << std::hex << digestBodies(world.get());
    EXPECT_EQ(world->GetContactCount(), 119);
}

// A turning kinematic paddle sweeps a pile of damped boxes and circles, some
// of them without rotation: contacts with a side that has velocity but no
// mass, bodies whose inverse inertia alone is 0, and both damping paths.
TEST(PhysicsDigestWorld, KinematicPaddleThroughDampedPile)
{
    auto world = makeWorld();
    addGround(world.get());
    for (int32_t i = 0; i < 24; ++i)
    {
        const double x = -3.0 + (i % 6) * 1.1;
        const double y = 0.5 + (i / 6) * 1.05;
        b2Body* body = (i % 3 == 2) ? addCircle(world.get(), x, y, 0.45) : addBox(world.get(), x, y, 0.45, 0.45);
        if (i % 4 == 1)
            body->SetFixedRotation(true);
        if (i % 5 == 0)
            body->SetLinearDamping(fx(0.8));
        if (i % 7 == 0)
            body->SetAngularDamping(fx(1.5));
    }
    b2Body* paddle = addBox(world.get(), -8.0, 1.5, 1.5, 0.25, 0.0, b2_kinematicBody);
    paddle->SetLinearVelocity(vec(3.0, 0.0));
    paddle->SetAngularVelocity(fx(1.0));

    step(world.get(), 300);
    EXPECT_EQ(digestBodies(world.get()), 0x6d6dde3d084af1a0ull) << std::hex << digestBodies(world.get());
}

// A kinematic carrier made before its load (so it is the first side of its
// contacts) slides and turns under boxes and circles: a massless side whose
// velocity is not 0 enters every point velocity, one at rest drops out.
TEST(PhysicsDigestWorld, KinematicCarrierUnderItsLoad)
{
    auto world = makeWorld();
    b2Body* carrier = addBox(world.get(), 0.0, 0.5, 6.0, 0.25, 0.0, b2_kinematicBody);
    addGround(world.get());
    for (int32_t i = 0; i < 12; ++i)
    {
        const double x = -4.0 + (i % 6) * 1.5;
        const double y = 1.3 + (i / 6) * 1.0;
        if (i % 3 == 1)
            addCircle(world.get(), x, y, 0.4);
        else
            addBox(world.get(), x, y, 0.4, 0.4);
    }
    carrier->SetLinearVelocity(vec(1.5, 0.0));
    carrier->SetAngularVelocity(fx(0.1));

    step(world.get(), 240);
    EXPECT_EQ(digestBodies(world.get()), 0x67ee84403b13fa1aull) << std::hex << digestBodies(world.get());
}
