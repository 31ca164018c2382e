/*
 * Defines the plain data used to describe particles: behaviour bits, group bits, a colour and the
 * creation record. Bits combine by OR in one 32-bit word, and the particle system tests them to
 * choose which solver stages apply.
 */
#pragma once

#include "physics/common/b2Math.h"

#include <cstdint>

// Behaviour bits of one particle.
enum b2ParticleFlag : uint32_t
{
    // Zero is the absence of other behaviour, so it cannot be tested with a mask.
    b2_waterParticle = 0,
    // A particle with this bit stays in the buffers until the next Solve compacts them.
    b2_zombieParticle = 0x2,
    b2_wallParticle = 0x4,
    b2_springParticle = 0x8,
    b2_elasticParticle = 0x10,
    b2_viscousParticle = 0x20,
    b2_powderParticle = 0x40,
    b2_tensileParticle = 0x80,
    b2_colorMixingParticle = 0x100,
    b2_destructionListenerParticle = 0x200,
    b2_barrierParticle = 0x400,
    b2_staticPressureParticle = 0x800,
    b2_reactiveParticle = 0x1000,
    b2_repulsiveParticle = 0x2000,
    b2_fixtureContactListenerParticle = 0x4000,
    b2_particleContactListenerParticle = 0x8000,
    b2_fixtureContactFilterParticle = 0x10000,
    b2_particleContactFilterParticle = 0x20000,
};

// Behaviour bits of a particle group.
enum b2ParticleGroupFlag : uint32_t
{
    b2_solidParticleGroup = 0x1,
    b2_rigidParticleGroup = 0x2,
    b2_particleGroupCanBeEmpty = 0x4,
    b2_particleGroupWillBeDestroyed = 0x8,
    b2_particleGroupNeedsUpdateDepth = 0x10,
};

// Byte colour of a particle; only drawing reads it.
struct b2ParticleColor
{
    constexpr b2ParticleColor() = default;
    constexpr b2ParticleColor(uint8_t rIn, uint8_t gIn, uint8_t bIn, uint8_t aIn) : r(rIn), g(gIn), b(bIn), a(aIn) {}

    // CreateParticle treats an all-zero colour as no colour and does not allocate a colour buffer
    // for it.
    bool IsZero() const { return r == 0 && g == 0 && b == 0 && a == 0; }

    uint8_t r = 0, g = 0, b = 0, a = 0;
};

// What CreateParticle needs.
inline constexpr int32_t b2_invalidParticleIndex = -1;

struct b2ParticleDef
{
    uint32_t flags = b2_waterParticle;
    b2Vec2 position;
    b2Vec2 velocity;
    b2ParticleColor color;
    void* userData = nullptr;
};
