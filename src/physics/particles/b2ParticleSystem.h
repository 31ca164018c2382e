#pragma once

#include "physics/particles/b2Particle.h"

#include <cstdint>

class b2Body;
class b2Fixture;
class b2RayCastCallback;
class b2World;
struct b2TimeStep;

// Tunables of one particle system. Strengths of passes this build does not
// run are kept so definitions stay source compatible.
struct b2ParticleSystemDef
{
    bool strictContactCheck = false;
    b2Fixed density = b2Fixed::fromInt(1);
    b2Fixed gravityScale = b2Fixed::fromInt(1);
    b2Fixed radius = b2Fixed::fromInt(1);
    int32_t maxCount = 0;  // 0: bounded only by the system's hard limit
    b2Fixed pressureStrength = b2Fixed::fromRaw(3277);  // 0.05
    b2Fixed dampingStrength = b2Fixed::fromInt(1);
    b2Fixed elasticStrength = b2Fixed::fromRaw(16384);
    b2Fixed springStrength = b2Fixed::fromRaw(16384);
    b2Fixed viscousStrength = b2Fixed::fromRaw(16384);
    b2Fixed surfaceTensionPressureStrength = b2Fixed::fromRaw(13107);
    b2Fixed surfaceTensionNormalStrength = b2Fixed::fromRaw(13107);
    b2Fixed repulsiveStrength = b2Fixed::fromInt(1);
    b2Fixed powderStrength = b2Fixed::fromRaw(32768);
    b2Fixed ejectionStrength = b2Fixed::fromRaw(32768);
    b2Fixed staticPressureStrength = b2Fixed::fromRaw(13107);
    b2Fixed staticPressureRelaxation = b2Fixed::fromRaw(13107);
    int32_t staticPressureIterations = 8;
    b2Fixed colorMixingStrength = b2Fixed::fromRaw(32768);
    bool destroyByAge = true;
    b2Fixed lifetimeGranularity = b2Fixed::fromRaw(1092);  // 1/60 s
};

// Particle near particle, found by the tag sweep each sub-step.
struct b2ParticleContact
{
    int32_t indexA;
    int32_t indexB;
    b2Fixed weight;  // 1 when the centres meet, 0 at one diameter
    b2Vec2 normal;   // from A towards B
    uint32_t flags;
};

// Particle near a fixture.
struct b2ParticleBodyContact
{
    int32_t index;
    b2Body* body;
    b2Fixture* fixture;
    b2Fixed weight;
    b2Vec2 normal;  // from the particle into the fixture
    b2Fixed mass;   // effective mass of particle against body
};

// Particle index with its spatial tag; kept sorted by tag.
struct b2ParticleProxy
{
    int32_t index;
    uint32_t tag;
};

// Many small circles in a world: they push each other apart by pressure,
// are damped along their contacts and collide with the world's fixtures.
// Created and destroyed through b2World; every buffer lives in the world's
// block allocator.
class b2ParticleSystem
{
public:
    // Hard bound on particles per system, whatever maxCount says.
    static constexpr int32_t kMaxParticleCount = 1 << 18;

    b2ParticleSystem(const b2ParticleSystemDef* def, b2World* world);
    ~b2ParticleSystem();

    b2ParticleSystem(const b2ParticleSystem&) = delete;
    b2ParticleSystem& operator=(const b2ParticleSystem&) = delete;

    // b2_invalidParticleIndex when the world is locked or the system full.
    int32_t CreateParticle(const b2ParticleDef& def);
    // Marks the particle; it leaves the buffers at the next step.
    void DestroyParticle(int32_t index, bool callDestructionListener = false);
    // Pushes a force into the particle at the next sub-step.
    void ParticleApplyForce(int32_t index, const b2Vec2& force);

    void Solve(const b2TimeStep& step);
    void RayCast(b2RayCastCallback* callback, const b2Vec2& point1, const b2Vec2& point2) const;

    int32_t GetParticleCount() const { return m_count; }
    int32_t GetMaxParticleCount() const { return m_def.maxCount; }
    int32_t GetContactCount() const { return m_contactCount; }
    const b2ParticleContact* GetContacts() const { return m_contactBuffer; }
    int32_t GetBodyContactCount() const { return m_bodyContactCount; }
    const b2ParticleBodyContact* GetBodyContacts() const { return m_bodyContactBuffer; }

    b2Vec2* GetPositionBuffer() { return m_positionBuffer; }
    const b2Vec2* GetPositionBuffer() const { return m_positionBuffer; }
    b2Vec2* GetVelocityBuffer() { return m_velocityBuffer; }
    const b2Vec2* GetVelocityBuffer() const { return m_velocityBuffer; }
    const b2Vec2* GetPreviousPositionBuffer() const { return m_prevPositionBuffer; }
    const uint32_t* GetFlagsBuffer() const { return m_flagsBuffer; }
    const b2Fixed* GetWeightBuffer() const { return m_weightBuffer; }
    void** GetUserDataBuffer() { return m_userDataBuffer; }
    // Allocated on first request at the current capacity.
    b2ParticleColor* GetColorBuffer();
    // Null until someone asked for colours.
    const b2ParticleColor* GetColorBufferIfAny() const { return m_colorBuffer; }

    void SetParticleFlags(int32_t index, uint32_t flags);
    uint32_t GetParticleFlags(int32_t index) const { return m_flagsBuffer[index]; }

    void SetPaused(bool paused) { m_paused = paused; }
    bool GetPaused() const { return m_paused; }
    b2Fixed GetRadius() const { return b2Fixed::fromRaw(m_particleDiameter.raw() >> 1); }
    b2Fixed GetDensity() const { return m_def.density; }
    b2Fixed GetGravityScale() const { return m_def.gravityScale; }
    // 0.75 diameter squared times density.
    b2Fixed GetParticleMass() const;
    b2Fixed GetParticleInvMass() const;

    b2ParticleSystem* GetNext() { return m_next; }
    const b2ParticleSystem* GetNext() const { return m_next; }
    b2World* GetWorld() { return m_world; }

    // World list links.
    b2ParticleSystem* m_prev = nullptr;
    b2ParticleSystem* m_next = nullptr;

private:
    template <typename T>
    T* Reallocate(T* old, int32_t oldCapacity, int32_t newCapacity);
    template <typename T>
    void Free(T* p, int32_t capacity);
    bool EnsureCapacity(int32_t wanted);

    void RemoveZombies();
    void UpdateContacts();
    void AddContact(int32_t a, int32_t b);
    void UpdateBodyContacts();
    void ComputeWeights();
    void ApplyForces(const b2TimeStep& step);
    void SolveGravity(const b2TimeStep& step);
    void SolvePressure(const b2TimeStep& step);
    void SolveDamping(const b2TimeStep& step);
    void LimitVelocity(const b2TimeStep& step);
    void SolveCollision(const b2TimeStep& step);
    void SolveWall();
    void Integrate(const b2TimeStep& step);
    void ComputeParticleBounds(b2Vec2* lower, b2Vec2* upper, const b2TimeStep* step) const;

    b2World* m_world;
    b2ParticleSystemDef m_def;

    bool m_paused = false;
    int32_t m_timestamp = 0;
    uint32_t m_allParticleFlags = 0;
    bool m_needsUpdateAllParticleFlags = false;
    uint32_t m_allGroupFlags = 0;
    bool m_needsUpdateAllGroupFlags = false;
    bool m_hasForce = false;
    int32_t m_iterationIndex = 0;

    b2Fixed m_inverseDensity;
    b2Fixed m_particleDiameter;
    b2Fixed m_inverseDiameter;
    b2Fixed m_squaredDiameter;

    int32_t m_count = 0;
    int32_t m_capacity = 0;

    uint32_t* m_flagsBuffer = nullptr;
    b2Vec2* m_positionBuffer = nullptr;
    b2Vec2* m_prevPositionBuffer = nullptr;
    b2Vec2* m_velocityBuffer = nullptr;
    b2Vec2* m_forceBuffer = nullptr;
    b2Fixed* m_weightBuffer = nullptr;
    b2Fixed* m_accumulationBuffer = nullptr;
    b2ParticleColor* m_colorBuffer = nullptr;
    void** m_userDataBuffer = nullptr;

    b2ParticleProxy* m_proxyBuffer = nullptr;  // m_count entries, same capacity

    b2ParticleContact* m_contactBuffer = nullptr;
    int32_t m_contactCount = 0;
    int32_t m_contactCapacity = 0;

    b2ParticleBodyContact* m_bodyContactBuffer = nullptr;
    int32_t m_bodyContactCount = 0;
    int32_t m_bodyContactCapacity = 0;
};
