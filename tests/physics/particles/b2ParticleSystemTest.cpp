/*
 * Covers particle systems in a world: creation and removal, the particle solver, contact with
 * bodies, ray casts, debug drawing, and a digest that pins a whole scene. Tests create a system
 * through the world, add particles, step, and then read the position, velocity and weight buffers
 * by index. Those indices hold only until a step removes destroyed particles and closes the gaps.
 * Where sub-steps matter, world->Step is called directly, since its last argument is the number of
 * particle iterations. Callback classes record what the world reports, for checking after the
 * call.
 */
#include "physics/common/b2Draw.h"
#include "physics/particles/b2ParticleSystem.h"
#include "physics/dynamics/b2WorldCallbacks.h"

#include "foundation/util/Fnv1a.h"
#include "support/physics/SceneTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

using namespace physics_test;

namespace {

std::unique_ptr<b2World> makeWorldWithGravity(double gy)
{
    return std::make_unique<b2World>(vec(0.0, gy));
}

// The pointer does not own the system: it ends with DestroyParticleSystem or with the world.
b2ParticleSystem* makeSystem(b2World* world, double radius)
{
    b2ParticleSystemDef def;
    def.radius = fx(radius);
    return world->CreateParticleSystem(&def);
}

// Returns the index of the new particle, or b2_invalidParticleIndex when the system has reached
// its maximum count.
int32_t addParticle(b2ParticleSystem* system, double x, double y, double vx = 0.0, double vy = 0.0,
                    uint32_t flags = b2_waterParticle)
{
    b2ParticleDef pd;
    pd.flags = flags;
    pd.position = vec(x, y);
    pd.velocity = vec(vx, vy);
    return system->CreateParticle(pd);
}

// Square block of n × n particles with the given spacing, lower left at (x, y).
void addBlock(b2ParticleSystem* system, double x, double y, int32_t n, double spacing)
{
    // Rows are filled from the bottom, so particle (i, j) gets index j × n + i in an empty system.
    // PressurePushesCrowdedParticlesApart relies on this.
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i)
            addParticle(system, x + i * spacing, y + j * spacing);
}

struct Hit
{
    int32_t index;
    b2Vec2 point;
    b2Vec2 normal;
    b2Fixed fraction;
};

// Records particle hits and answers a fixed rule.
class RecordingRayCast : public b2RayCastCallback
{
public:
    // The mode picks the answer to a particle hit: kClip returns the hit's fraction and shortens
    // the ray to it, kAll returns 1 and keeps the full ray, kStop returns 0 and ends the cast.
    enum Mode { kClip, kAll, kStop };
    explicit RecordingRayCast(Mode m, bool query = true) : mode(m), queryParticles(query) {}

    // Fixture hits clip the ray in every mode; the mode applies to particles only.
    b2Fixed ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2&, b2Fixed fraction) override
    {
        ++fixtureHits;
        return fraction;
    }
    b2Fixed ReportParticle(const b2ParticleSystem*, int32_t index, const b2Vec2& point, const b2Vec2& normal,
                           b2Fixed fraction) override
    {
        hits.push_back({index, point, normal, fraction});
        if (mode == kClip)
            return fraction;
        if (mode == kStop)
            return b2Fixed();
        return b2Fixed::fromInt(1);
    }
    bool ShouldQueryParticleSystem(const b2ParticleSystem*) override { return queryParticles; }

    Mode mode;
    bool queryParticles;
    int32_t fixtureHits = 0;
    std::vector<Hit> hits;
};

// Keeps a record of each DrawParticles call. The stored pointers lead into the buffers handed over
// by the caller, so they must be read before those buffers can change or move.
class ParticleDraw : public b2Draw
{
public:
    void DrawPolygon(const b2Vec2*, int32_t, const b2Color&) override {}
    void DrawSolidPolygon(const b2Vec2*, int32_t, const b2Color&) override { ++shapes; }
    void DrawCircle(const b2Vec2&, b2Fixed, const b2Color&) override {}
    void DrawSolidCircle(const b2Vec2&, b2Fixed, const b2Vec2&, const b2Color&) override { ++shapes; }
    void DrawParticles(const b2Vec2* centers, b2Fixed radius, const b2ParticleColor* colors, int32_t count) override
    {
        calls.push_back({centers, radius, colors, count});
    }
    void DrawSegment(const b2Vec2&, const b2Vec2&, const b2Color&) override { ++shapes; }
    void DrawTransform(const b2Transform&) override {}

    struct Call
    {
        const b2Vec2* centers;
        b2Fixed radius;
        const b2ParticleColor* colors;
        int32_t count;
    };
    std::vector<Call> calls;
    int32_t shapes = 0;
};

class GoodbyeListener : public b2DestructionListener
{
public:
    void SayGoodbye(b2Joint*) override {}
    void SayGoodbye(b2Fixture*) override {}
    // Records the index passed for each particle whose destruction asked for a callback.
    void SayGoodbye(b2ParticleSystem*, int32_t index) override { indices.push_back(index); }
    std::vector<int32_t> indices;
};

// Tries to create a particle system from inside the step.
class CreatingListener : public b2ContactListener
{
public:
    // Runs while the world is stepping. The `tried` flag tells a refused creation from a callback
    // that never came, since both leave `created` null.
    void BeginContact(b2Contact*) override
    {
        b2ParticleSystemDef def;
        created = world->CreateParticleSystem(&def);
        tried = true;
    }
    b2World* world = nullptr;
    b2ParticleSystem* created = nullptr;
    bool tried = false;
};

// Starts from its own value, not the FNV basis, as when it was pinned.
uint64_t digestParticles(const b2ParticleSystem* system, uint64_t start = 1469598103934665603ull)
{
    // Hashes the count first and then raw positions and velocities in index order, so a change of
    // one raw unit or a different particle order alters the input. `start` lets one digest
    // continue from another.
    Fnv1a64 h(start);
    const b2Vec2* p = system->GetPositionBuffer();
    const b2Vec2* v = system->GetVelocityBuffer();
    h.addInt32(system->GetParticleCount());
    for (int32_t i = 0; i < system->GetParticleCount(); ++i)
    {
        h.addInt32(p[i].x.raw());
        h.addInt32(p[i].y.raw());
        h.addInt32(v[i].x.raw());
        h.addInt32(v[i].y.raw());
    }
    return h.value();
}

b2Fixed maxSpeedOf(const b2ParticleSystem* system)
{
    // Starts at zero, which is also the answer for an empty system.
    b2Fixed best;
    for (int32_t i = 0; i < system->GetParticleCount(); ++i)
        best = b2Max(best, system->GetVelocityBuffer()[i].Length());
    return best;
}

}  // namespace

TEST(PhysicsParticlesWorld, CreateLinksAtHeadAndDestroyUnlinks)
{
    auto world = makeWorld();
    b2ParticleSystem* a = makeSystem(world.get(), 0.1);
    b2ParticleSystem* b = makeSystem(world.get(), 0.1);
    b2ParticleSystem* c = makeSystem(world.get(), 0.1);
    ASSERT_TRUE(a && b && c);
    // New systems go to the head of the list, so it runs from newest to oldest.
    EXPECT_EQ(world->GetParticleSystemList(), c);
    EXPECT_EQ(c->GetNext(), b);
    EXPECT_EQ(b->GetNext(), a);

    // Filled first, so that the system taken out of the middle also has buffers to release.
    addBlock(b, 0.0, 1.0, 4, 0.1);
    world->DestroyParticleSystem(b);
    EXPECT_EQ(world->GetParticleSystemList(), c);
    EXPECT_EQ(c->GetNext(), a);
    EXPECT_EQ(a->GetNext(), nullptr);
    // Removing the head must move the world's list pointer, a different path from the middle
    // removal above.
    world->DestroyParticleSystem(c);
    EXPECT_EQ(world->GetParticleSystemList(), a);
    // `a` goes with the world.
}

TEST(PhysicsParticlesWorld, EmptyOrFarSystemsLeaveBodiesAndRaysUnchanged)
{
    auto run = [](int variant) {
        auto world = makeWorld();
        buildRain(world.get(), 30);
        // Variant 2 has this empty system too, and the far one in addition.
        if (variant >= 1)
            makeSystem(world.get(), 0.1);  // no particles
        if (variant == 2)
            addParticle(makeSystem(world.get(), 0.1), 500.0, 500.0);  // nowhere near, no gravity effect on bodies
        step(world.get(), 60);
        RecordingRayCast ray(RecordingRayCast::kAll);
        world->RayCast(&ray, vec(-20.0, 0.5), vec(20.0, 0.5));
        // The digest covers the bodies and the count covers the ray, so one comparison checks both
        // against the world without particles.
        return std::pair<uint64_t, int32_t>(digestBodies(world.get()), ray.fixtureHits);
    };
    const auto plain = run(0);
    EXPECT_EQ(run(1), plain);
    EXPECT_EQ(run(2), plain);
}

TEST(PhysicsParticlesWorld, RefusesBadDefinitionsAndLockedWorld)
{
    auto world = makeWorld();
    b2ParticleSystemDef def;
    def.radius = b2Fixed();
    EXPECT_EQ(world->CreateParticleSystem(&def), nullptr);
    // The radius is valid again, so the negative density alone has to cause the refusal.
    def.radius = fx(0.1);
    def.density = fx(-1.0);
    EXPECT_EQ(world->CreateParticleSystem(&def), nullptr);
    EXPECT_EQ(world->CreateParticleSystem(nullptr), nullptr);

    addGround(world.get());
    addBox(world.get(), 0.0, 0.4, 0.5, 0.5);
    CreatingListener listener;
    listener.world = world.get();
    world->SetContactListener(&listener);
    step(world.get(), 5);
    // Without a contact during these steps the null below would say nothing about the locked
    // world.
    EXPECT_TRUE(listener.tried);
    EXPECT_EQ(listener.created, nullptr);
    EXPECT_EQ(world->GetParticleSystemList(), nullptr);
}

TEST(PhysicsParticlesWorld, MaxCountBoundsCreation)
{
    auto world = makeWorld();
    b2ParticleSystemDef def;
    def.radius = fx(0.1);
    def.maxCount = 3;
    b2ParticleSystem* system = world->CreateParticleSystem(&def);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(addParticle(system, i, 0.0), i);
    // The slots 0 to 2 are taken; the fourth creation fails and leaves the count alone.
    EXPECT_EQ(addParticle(system, 5.0, 0.0), b2_invalidParticleIndex);
    EXPECT_EQ(system->GetParticleCount(), 3);
}

TEST(PhysicsParticlesSolve, ZeroIterationsMovesNothingButRemovesZombies)
{
    auto world = makeWorld();
    b2ParticleSystem* system = makeSystem(world.get(), 0.1);
    int tag[3] = {0, 1, 2};
    for (int32_t i = 0; i < 3; ++i)
    {
        b2ParticleDef pd;
        pd.position = vec(i, 2.0);
        pd.velocity = vec(1.0, 3.0);
        pd.userData = &tag[i];
        system->CreateParticle(pd);
    }
    GoodbyeListener listener;
    world->SetDestructionListener(&listener);
    // Only marks the particle, with a callback requested; the removal happens in the next step.
    system->DestroyParticle(1, true);

    // The last argument asks for no particle iterations: no motion and no gravity, but marked
    // particles are still removed.
    world->Step(kDt, 8, 1, 0);
    ASSERT_EQ(system->GetParticleCount(), 2);
    EXPECT_EQ(listener.indices, std::vector<int32_t>{1});
    // Particle 2 has moved down into slot 1 and has taken its user data, position and velocity
    // along.
    EXPECT_EQ(system->GetUserDataBuffer()[1], &tag[2]);
    EXPECT_EQ(system->GetPositionBuffer()[0], vec(0.0, 2.0));
    EXPECT_EQ(system->GetPositionBuffer()[1], vec(2.0, 2.0));
    EXPECT_EQ(system->GetVelocityBuffer()[1], vec(1.0, 3.0));

    // Quiet removal: no goodbye.
    system->DestroyParticle(0);
    world->Step(kDt, 8, 1, 0);
    EXPECT_EQ(system->GetParticleCount(), 1);
    EXPECT_EQ(listener.indices.size(), 1u);
}

TEST(PhysicsParticlesSolve, PausedSystemStaysPut)
{
    auto world = makeWorld();
    b2ParticleSystem* system = makeSystem(world.get(), 0.1);
    addParticle(system, 0.0, 2.0, 1.0, 0.0);
    system->SetPaused(true);
    step(world.get(), 3);
    EXPECT_EQ(system->GetPositionBuffer()[0], vec(0.0, 2.0));
    system->SetPaused(false);
    step(world.get());
    // Moves again once resumed, so the standstill above was due to the pause.
    EXPECT_NE(system->GetPositionBuffer()[0], vec(0.0, 2.0));
}

TEST(PhysicsParticlesSolve, TooFastParticleIsSlowedToOneDiameterPerSubStep)
{
    struct Case
    {
        double vx, vy;
        int32_t iterations;
    };
    // The limit is one diameter per sub-step: 0.2 × 60 = 12 units/s with one iteration and 36 with
    // three. The case (−30, 40) has speed 50 and comes out near (−7.2, 9.6).
    const Case cases[] = {{100.0, 0.0, 1}, {-30.0, 40.0, 1}, {0.0, -90.0, 3}};
    for (const Case& c : cases)
    {
        auto world = makeWorldWithGravity(0.0);
        b2ParticleSystem* system = makeSystem(world.get(), 0.1);
        addParticle(system, 0.0, 0.0, c.vx, c.vy);
        addParticle(system, 50.0, 0.0, 1.0, 0.0);  // slow: untouched

        b2TimeStep probe;
        // More iterations make shorter sub-steps, so the limit rises in proportion.
        probe.inv_dt = kDt.reciprocal() * b2Fixed::fromInt(c.iterations);
        const b2Fixed maxSpeed = fx(0.2) * probe.inv_dt;

        world->Step(kDt, 8, 1, c.iterations);
        const b2Vec2 v = system->GetVelocityBuffer()[0];
        EXPECT_NEAR(toDouble(v.Length()), toDouble(maxSpeed), 0.01) << c.vx << "," << c.vy;
        const double speed = std::hypot(c.vx, c.vy);
        EXPECT_NEAR(toDouble(v.x), c.vx / speed * toDouble(maxSpeed), 0.01);
        EXPECT_NEAR(toDouble(v.y), c.vy / speed * toDouble(maxSpeed), 0.01);
        EXPECT_EQ(system->GetVelocityBuffer()[1], vec(1.0, 0.0));
        // Never more than one diameter per sub-step.
        const b2Vec2 moved = system->GetPositionBuffer()[0];
        EXPECT_LE(toDouble(moved.Length()), 0.2 * c.iterations + 0.01);
    }
}

TEST(PhysicsParticlesSolve, PreviousPositionIsBeforeLastSubStep)
{
    auto world = makeWorldWithGravity(0.0);
    b2ParticleSystem* system = makeSystem(world.get(), 0.1);
    addParticle(system, 0.0, 0.0, 3.0, 0.0);
    world->Step(kDt, 8, 1, 2);
    const b2Fixed subDt = kDt / b2Fixed::fromInt(2);
    const b2Vec2 prev = system->GetPreviousPositionBuffer()[0];
    const b2Vec2 pos = system->GetPositionBuffer()[0];
    EXPECT_EQ(pos.x, prev.x + subDt * fx(3.0));
    // Two sub-steps of 1/120 s at 3 units/s: 0.025 after the first, which is the stored previous
    // position, and 0.05 after the second.
    EXPECT_EQ(prev.x, subDt * fx(3.0));
}

TEST(PhysicsParticlesSolve, WallParticlesDoNotMove)
{
    auto world = makeWorld();
    b2ParticleSystem* system = makeSystem(world.get(), 0.1);
    addParticle(system, 0.0, 1.0, 2.0, 0.0, b2_wallParticle);
    // A plain particle for comparison, which has to fall while the wall particle ignores both its
    // velocity and gravity.
    addParticle(system, 3.0, 1.0, 2.0, 0.0);
    step(world.get(), 10);
    EXPECT_EQ(system->GetPositionBuffer()[0], vec(0.0, 1.0));
    EXPECT_LT(toDouble(system->GetPositionBuffer()[1].y), 1.0);
}

TEST(PhysicsParticlesScene, BlockFallsAndRestsOnStaticBox)
{
    auto world = makeWorld();
    // Floor with its top at y = 0.5 between two walls (inner faces at ±0.5).
    addBox(world.get(), 0.0, 0.0, 1.5, 0.5, 0.0, b2_staticBody);
    addBox(world.get(), -1.0, 1.0, 0.5, 1.0, 0.0, b2_staticBody);
    addBox(world.get(), 1.0, 1.0, 0.5, 1.0, 0.0, b2_staticBody);
    b2ParticleSystem* system = makeSystem(world.get(), 0.05);
    // Spaced at exactly one diameter and 0.4 wide between centres, so the block fits between the
    // walls and starts without overlap.
    addBlock(system, -0.2, 1.5, 5, 0.1);

    step(world.get(), 240);
    const int32_t n = system->GetParticleCount();
    ASSERT_EQ(n, 25);
    for (int32_t i = 0; i < n; ++i)
    {
        const b2Vec2 p = system->GetPositionBuffer()[i];
        EXPECT_GT(toDouble(p.y), 0.5) << i;
        EXPECT_LT(toDouble(p.y), 1.0) << i;
        EXPECT_LT(std::abs(toDouble(p.x)), 0.5) << i;
    }
    EXPECT_GT(system->GetBodyContactCount(), 0);
    // After four seconds the pile must have nearly come to rest, not merely stayed inside.
    EXPECT_LT(toDouble(maxSpeedOf(system)), 0.3);
}

TEST(PhysicsParticlesScene, FastParticlesDoNotTunnelThroughThinBox)
{
    auto world = makeWorld();
    // Only 0.04 thick. At 40 units/s a particle would cover about 0.67 in one step, and even at
    // one diameter per sub-step it would cover 0.1, so checking end positions alone could miss the
    // box.
    addBox(world.get(), 0.0, 0.0, 2.0, 0.02, 0.0, b2_staticBody);
    b2ParticleSystem* system = makeSystem(world.get(), 0.05);
    for (int32_t i = 0; i < 5; ++i)
        addParticle(system, -0.5 + 0.25 * i, 1.0, 0.0, -40.0);
    step(world.get(), 60);
    for (int32_t i = 0; i < system->GetParticleCount(); ++i)
        EXPECT_GT(toDouble(system->GetPositionBuffer()[i].y), 0.0) << i;
}

TEST(PhysicsParticlesScene, PressurePushesCrowdedParticlesApart)
{
    auto world = makeWorldWithGravity(0.0);
    b2ParticleSystem* system = makeSystem(world.get(), 0.1);
    addBlock(system, 0.0, 0.0, 4, 0.06);  // spacing well under one diameter

    auto minDistance = [&] {
        // Larger than any distance in the scene, so the first pair always replaces it.
        double best = 1e9;
        const b2Vec2* p = system->GetPositionBuffer();
        for (int32_t i = 0; i < system->GetParticleCount(); ++i)
            for (int32_t j = i + 1; j < system->GetParticleCount(); ++j)
                best = std::min(best, toDouble(b2Distance(p[i], p[j])));
        return best;
    };
    const double before = minDistance();
    step(world.get());
    EXPECT_GT(system->GetContactCount(), 0);
    for (int32_t k = 0; k < system->GetContactCount(); ++k)
    {
        const b2ParticleContact& c = system->GetContacts()[k];
        // A weight falls from one at zero distance towards zero at one diameter; at the starting
        // spacing it is 1 − 0.06 / 0.2 = 0.7.
        EXPECT_GT(c.weight.raw(), 0);
        EXPECT_LE(c.weight.raw(), b2Fixed::kOne);
    }
    // Index 5 is the second particle of the second row. Its four direct neighbours alone bring
    // about 2.8 at the starting spacing.
    EXPECT_GT(system->GetWeightBuffer()[5].raw(), b2Fixed::kOne);  // an inner particle
    step(world.get(), 60);
    EXPECT_GT(minDistance(), before * 1.5);
}

// Pressure per weight is density × (critical velocity squared). At density 1
// the grouping cannot show; at density 0.01 it moves the impulses by raw
// units, and each case checks that the other grouping would have failed it.
TEST(PhysicsParticlesScene, PressureImpulseFollowsDensityTimesSquaredCriticalVelocity)
{
    for (const double density : {1.0, 0.01})
    {
        auto world = makeWorldWithGravity(0.0);
        b2ParticleSystemDef def;
        def.radius = fx(0.1);
        def.density = fx(density);
        b2ParticleSystem* system = world->CreateParticleSystem(&def);
        for (int32_t i = 0; i < 3; ++i)  // crowded: every weight above one
            addParticle(system, 0.04 * i, 0.0);
        // A single iteration, so the sub-step equals kDt and the formulas below can use it
        // directly.
        world->Step(kDt, 8, 1, 1);
        ASSERT_EQ(system->GetContactCount(), 3) << density;

        const b2Fixed diameter = def.radius + def.radius;
        // About 0.2 × 60 = 12, the speed of one diameter per step.
        const b2Fixed cv = diameter * kDt.reciprocal();
        const b2Fixed perPressure = kDt / (def.density * diameter);
        // Repeats the solver's pressure step from the weights and contacts it left behind. The
        // impulses are summed into v, which must come in as zero, matching particles that started
        // at rest.
        auto velocities = [&](b2Fixed criticalPressure, b2Vec2 (&v)[3]) {
            const b2Fixed perWeight = def.pressureStrength * criticalPressure;
            // Two bits down is a quarter: pressure is capped at a quarter of the critical
            // pressure.
            const b2Fixed maxPressure = b2Fixed::fromRaw(criticalPressure.raw() >> 2);
            b2Fixed h[3];
            // Weight counts only above one. With spacing 0.04 the pairs weigh about 0.8, 0.8 and
            // 0.6, so the sums are 1.4, 1.6 and 1.4.
            for (int32_t i = 0; i < 3; ++i)
                h[i] = b2Min((system->GetWeightBuffer()[i] - b2Fixed::fromInt(1)) * perWeight, maxPressure);
            for (int32_t k = 0; k < 3; ++k)
            {
                const b2ParticleContact& c = system->GetContacts()[k];
                // The order of the products is part of the expectation, because each fixed-point
                // multiplication rounds and the results are compared exactly.
                const b2Vec2 f = ((perPressure * c.weight) * (h[c.indexA] + h[c.indexB])) * c.normal;
                v[c.indexA] -= f;
                v[c.indexB] += f;
            }
        };
        b2Vec2 expected[3];
        b2Vec2 otherGrouping[3];
        velocities(def.density * (cv * cv), expected);
        velocities((def.density * cv) * cv, otherGrouping);
        if (density != 1.0)
        {
            ASSERT_NE(expected[0], otherGrouping[0]) << density << ": the case must tell the groupings apart";
        }
        // The particles separate, so no damping acts after the pressure.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(system->GetVelocityBuffer()[i], expected[i]) << density << " particle " << i;
        // The leftmost particle is pushed left, so the expected values are not simply zero.
        EXPECT_LT(expected[0].x.raw(), 0);
    }
}

// A body moving into resting particles sweeps them ahead of its face; a
// dynamic body feels their mass as a reaction.
TEST(PhysicsParticlesScene, MovingBodySweepsRestingParticlesAhead)
{
    for (const b2BodyType type : {b2_kinematicBody, b2_dynamicBody})
    {
        auto world = makeWorldWithGravity(0.0);
        b2Body* box = addBox(world.get(), -1.0, 0.0, 0.2, 0.2, 0.0, type);
        // 0.3 per step, so the face, which starts at x = −0.8, reaches the particles at x = 0
        // within three steps.
        box->SetLinearVelocity(vec(18.0, 0.0));
        b2ParticleSystem* system = makeSystem(world.get(), 0.05);
        for (int32_t i = 0; i < 3; ++i)
            addParticle(system, 0.0, -0.1 + 0.1 * i);

        step(world.get(), 8);
        const double face = toDouble(box->GetPosition().x) + 0.2;
        ASSERT_GT(face, 0.3) << type;  // the box has passed where the particles sat
        // Particles are solved before the bodies move, so they trail the face
        // by at most the body's last move.
        const double lastMove = toDouble(box->GetLinearVelocity().x) / 60.0;
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_GT(toDouble(system->GetPositionBuffer()[i].x), face - lastMove - 0.02) << type << " particle " << i;
            // Since lastMove is the speed divided by 60, this asks for at least nine tenths of the
            // body's speed.
            EXPECT_GT(toDouble(system->GetVelocityBuffer()[i].x), 0.9 * 60.0 * lastMove) << type << " particle " << i;
        }
        if (type == b2_dynamicBody)
            EXPECT_LT(toDouble(box->GetLinearVelocity().x), 18.0);
        else
            EXPECT_EQ(box->GetLinearVelocity(), vec(18.0, 0.0));
    }
}

TEST(PhysicsParticlesScene, ContactsFoundAcrossRowsAndSignsMatchBruteForce)
{
    auto world = makeWorldWithGravity(0.0);
    b2ParticleSystem* system = makeSystem(world.get(), 0.25);
    // Straddles both axes so negative tags and row boundaries are crossed.
    for (int32_t j = 0; j < 6; ++j)
        for (int32_t i = 0; i < 6; ++i)
            addParticle(system, -0.61 + 0.23 * i + 0.01 * j, -0.58 + 0.27 * j);
    // With one iteration the previous positions are the very ones on which the contacts were
    // found.
    world->Step(kDt, 8, 1, 1);

    // Contacts come from positions before integration: recompute them.
    const b2Vec2* prev = system->GetPreviousPositionBuffer();
    int32_t expected = 0;
    for (int32_t i = 0; i < system->GetParticleCount(); ++i)
        for (int32_t j = i + 1; j < system->GetParticleCount(); ++j)
        {
            const b2Vec2 d = prev[j] - prev[i];
            // Two particles touch when their centres are less than one diameter apart, here 0.5;
            // comparing squares avoids a root, and exactly one diameter does not count.
            if (d.x * d.x + d.y * d.y < fx(0.5) * fx(0.5))
                ++expected;
        }
    EXPECT_EQ(system->GetContactCount(), expected);
}

TEST(PhysicsParticlesRayCast, HitsNearestParticleWithExactFraction)
{
    auto world = makeWorldWithGravity(0.0);
    b2ParticleSystem* system = makeSystem(world.get(), 0.25);
    // Created out of distance order on purpose, as hits are expected in index order and not from
    // near to far.
    addParticle(system, 3.0, 0.0);
    addParticle(system, 1.0, 0.0);
    addParticle(system, 2.0, 0.0);
    addParticle(system, 2.0, 1.0);  // off the ray

    RecordingRayCast all(RecordingRayCast::kAll);
    world->RayCast(&all, vec(0.0, 0.0), vec(4.0, 0.0));
    ASSERT_EQ(all.hits.size(), 3u);
    EXPECT_EQ(all.hits[0].index, 0);
    EXPECT_EQ(all.hits[1].index, 1);
    // The near side of the particle at x = 1 is at 0.75, and 0.75 / 4 = 0.1875.
    EXPECT_EQ(all.hits[1].fraction, fx(0.1875));
    EXPECT_EQ(all.hits[1].point, vec(0.75, 0.0));
    EXPECT_EQ(all.hits[1].normal, vec(-1.0, 0.0));

    // Clipping: particle 0 first at 0.6875, then 1 at 0.1875 clips, 2 is beyond.
    RecordingRayCast clip(RecordingRayCast::kClip);
    world->RayCast(&clip, vec(0.0, 0.0), vec(4.0, 0.0));
    ASSERT_EQ(clip.hits.size(), 2u);
    // 2.75 / 4 for the particle at x = 3. The one at x = 2 would be hit at 1.75 / 4 = 0.4375, past
    // the clipped end.
    EXPECT_EQ(clip.hits[0].fraction, fx(0.6875));
    EXPECT_EQ(clip.hits[1].index, 1);

    RecordingRayCast stop(RecordingRayCast::kStop);
    world->RayCast(&stop, vec(0.0, 0.0), vec(4.0, 0.0));
    EXPECT_EQ(stop.hits.size(), 1u);

    // With the query refused the system is passed over as a whole, although the ray crosses three
    // particles.
    RecordingRayCast skipped(RecordingRayCast::kAll, false);
    world->RayCast(&skipped, vec(0.0, 0.0), vec(4.0, 0.0));
    EXPECT_TRUE(skipped.hits.empty());

    // Starting inside a particle reports its far side.
    RecordingRayCast inside(RecordingRayCast::kAll);
    world->RayCast(&inside, vec(1.0, 0.0), vec(1.0, 1.0));
    ASSERT_EQ(inside.hits.size(), 1u);
    // From the centre to the far side is one radius, 0.25 on a ray of length 1, and the normal
    // points along the ray.
    EXPECT_EQ(inside.hits[0].fraction, fx(0.25));
    EXPECT_EQ(inside.hits[0].normal, vec(0.0, 1.0));

    // A zero-length ray reports nothing rather than every particle at 0.
    RecordingRayCast point(RecordingRayCast::kAll);
    world->RayCast(&point, vec(1.0, 0.0), vec(1.0, 0.0));
    EXPECT_TRUE(point.hits.empty());
}

TEST(PhysicsParticlesRayCast, FixturesFirstThenParticles)
{
    auto world = makeWorldWithGravity(0.0);
    addBox(world.get(), 5.0, 0.0, 0.5, 0.5, 0.0, b2_staticBody);
    b2ParticleSystem* system = makeSystem(world.get(), 0.25);
    // Nearer than the box, so the hit on the fixture, at about 0.56 of the ray, cannot hide it.
    addParticle(system, 1.0, 0.0);
    RecordingRayCast all(RecordingRayCast::kAll);
    world->RayCast(&all, vec(0.0, 0.0), vec(8.0, 0.0));
    EXPECT_EQ(all.fixtureHits, 1);
    EXPECT_EQ(all.hits.size(), 1u);
}

TEST(PhysicsParticlesDraw, DrawsEachNonEmptySystemWithRadiusAndColours)
{
    auto world = makeWorld();
    ParticleDraw draw;
    draw.SetFlags(b2Draw::e_particleBit);
    world->SetDebugDraw(&draw);

    world->DrawDebugData();
    EXPECT_TRUE(draw.calls.empty());

    b2ParticleSystem* empty = makeSystem(world.get(), 0.5);
    b2ParticleSystem* plain = makeSystem(world.get(), 0.1);
    addBlock(plain, 0.0, 0.0, 2, 0.2);
    world->DrawDebugData();
    // Two systems exist, but the one without particles gets no call.
    ASSERT_EQ(draw.calls.size(), 1u);
    EXPECT_EQ(draw.calls[0].count, 4);
    EXPECT_EQ(draw.calls[0].radius, fx(0.1));
    // No particle has been given a colour, so null is passed in place of a colour buffer.
    EXPECT_EQ(draw.calls[0].colors, nullptr);
    // The same pointer, so the positions are passed on without a copy.
    EXPECT_EQ(draw.calls[0].centers, plain->GetPositionBuffer());

    b2ParticleDef pd;
    pd.color = b2ParticleColor(255, 0, 0, 255);
    empty->CreateParticle(pd);
    draw.calls.clear();
    world->DrawDebugData();
    ASSERT_EQ(draw.calls.size(), 2u);
    // The list runs from newest to oldest, so the system created first is drawn second.
    EXPECT_EQ(draw.calls[1].radius, fx(0.5));
    ASSERT_NE(draw.calls[1].colors, nullptr);
    EXPECT_EQ(draw.calls[1].colors[0].r, 255);

    draw.calls.clear();
    // With the particle bit cleared, the particles must not be drawn, although both systems now
    // hold some.
    draw.SetFlags(b2Draw::e_shapeBit);
    world->DrawDebugData();
    EXPECT_TRUE(draw.calls.empty());
}

TEST(PhysicsParticlesMemory, GrowthAndDestructionFreeEverything)
{
    auto world = makeWorld();
    addGround(world.get());
    b2ParticleSystem* kept = makeSystem(world.get(), 0.05);
    b2ParticleSystem* dropped = makeSystem(world.get(), 0.05);
    addBlock(kept, -1.0, 0.5, 20, 0.09);  // 400: buffers regrow past 256
    addBlock(dropped, 2.0, 0.5, 10, 0.09);
    kept->ParticleApplyForce(3, vec(0.0, 1.0));
    kept->GetColorBuffer();
    for (int32_t i = 0; i < 400; i += 7)
        kept->DestroyParticle(i);
    step(world.get(), 3);
    // The indices 0, 7, … 399 are 58 particles, and they are gone once a step has run.
    EXPECT_EQ(kept->GetParticleCount(), 400 - 58);
    // Destroyed after it has been stepped, with its particles still in it, while the other system
    // goes on.
    world->DestroyParticleSystem(dropped);
    step(world.get());
    // The world destructor frees `kept`; ASan reports any leak.
}

TEST(PhysicsParticlesWorld, PushesDynamicBodies)
{
    auto world = makeWorld();
    addGround(world.get());
    b2Body* box = addBox(world.get(), 0.0, 0.3, 0.3, 0.3);
    step(world.get(), 60);  // settle
    b2ParticleSystem* system = makeSystem(world.get(), 0.05);
    addBlock(system, -0.5, 0.05, 3, 0.1);  // to the left of the box
    // Velocities can be written straight into the buffer between steps.
    for (int32_t i = 0; i < system->GetParticleCount(); ++i)
        system->GetVelocityBuffer()[i] = vec(4.0, 0.0);
    // Taken after the settling steps, so that only the push of the particles counts as movement.
    const double x0 = toDouble(box->GetPosition().x);
    step(world.get(), 20);
    EXPECT_GT(toDouble(box->GetPosition().x), x0);
}

TEST(PhysicsDigestParticles, PoolSceneDigestIsPinned)
{
    auto world = makeWorld();
    addBox(world.get(), 0.0, 0.0, 1.0, 0.1, 0.0, b2_staticBody);
    addBox(world.get(), -1.0, 0.6, 0.1, 0.6, 0.0, b2_staticBody);
    addBox(world.get(), 1.0, 0.6, 0.1, 0.6, 0.0, b2_staticBody);
    addCircle(world.get(), 0.3, 1.4, 0.15);
    b2ParticleSystem* system = makeSystem(world.get(), 0.05);
    addBlock(system, -0.6, 0.3, 7, 0.1);
    // One row above the block; every fifth particle, at i = 0, 5 and 10, is a wall particle that
    // stays in place for the others to hit.
    for (int32_t i = 0; i < 14; ++i)
        addParticle(system, -0.7 + 0.1 * i, 1.0, 0.5, -1.0, i % 5 == 0 ? b2_wallParticle : b2_waterParticle);

    uint64_t h = 0;
    for (int32_t s = 0; s < 120; ++s)
    {
        // Called directly with two particle iterations, since the digest depends on the exact step
        // settings.
        world->Step(kDt, 8, 1, 2);
        // Taken after steps 40, 80 and 120. Each digest starts from the one before mixed with the
        // body digest, so an early difference carries through to the end.
        if (s % 40 == 39)
            h = digestParticles(system, h ^ digestBodies(world.get()));
    }
    // 7 × 7 from the block and 14 from the row, and none may be lost.
    ASSERT_EQ(system->GetParticleCount(), 63);
    for (int32_t i = 0; i < 63; ++i)
    {
        const b2Vec2 p = system->GetPositionBuffer()[i];
        // Top of the floor; the walls' inner faces are at ±0.9. These bounds show that the pinned
        // scene is a sensible one.
        EXPECT_GT(toDouble(p.y), 0.1) << i;
        EXPECT_LT(std::abs(toDouble(p.x)), 0.9) << i;
    }
    // Depends on every raw bit of the positions and velocities hashed, so any change to the order
    // or rounding of the solver's arithmetic can alter it.
    EXPECT_EQ(h, 17982194617281509024ull);
}
