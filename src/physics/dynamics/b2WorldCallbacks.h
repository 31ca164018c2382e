#pragma once

#include "physics/common/b2Math.h"
#include "physics/common/b2Settings.h"

#include <cstdint>

class b2Contact;
class b2Fixture;
class b2Joint;
class b2ParticleGroup;
class b2ParticleSystem;
struct b2Manifold;
struct b2ParticleBodyContact;
struct b2ParticleContact;

// Told when the world destroys joints and fixtures implicitly, because
// their body went away. Contacts are never announced here.
class b2DestructionListener
{
public:
    virtual ~b2DestructionListener() = default;

    virtual void SayGoodbye(b2Joint* joint) = 0;
    virtual void SayGoodbye(b2Fixture* fixture) = 0;
    virtual void SayGoodbye(b2ParticleGroup* group) { (void)group; }
    virtual void SayGoodbye(b2ParticleSystem* system, int32_t index)
    {
        (void)system;
        (void)index;
    }
};

// Decides whether two fixtures may get a contact. The base class is the
// default rule on b2Filter (groups first, then category against mask).
class b2ContactFilter
{
public:
    virtual ~b2ContactFilter() = default;

    virtual bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB);
    virtual bool ShouldCollide(b2Fixture* fixture, b2ParticleSystem* system, int32_t index)
    {
        (void)fixture;
        (void)system;
        (void)index;
        return true;
    }
    virtual bool ShouldCollide(b2ParticleSystem* system, int32_t indexA, int32_t indexB)
    {
        (void)system;
        (void)indexA;
        (void)indexB;
        return true;
    }
};

// Impulses the solver applied at each manifold point of one contact.
struct b2ContactImpulse
{
    b2Fixed normalImpulses[b2_maxManifoldPoints];
    b2Fixed tangentImpulses[b2_maxManifoldPoints];
    int32_t count = 0;
};

// Contact events, reported during the step while the world is locked: no
// bodies, fixtures or joints may be created or destroyed from here.
// Classes that override only some of the overloads should bring the others
// into scope with a using-declaration.
class b2ContactListener
{
public:
    virtual ~b2ContactListener() = default;

    virtual void BeginContact(b2Contact* contact) { (void)contact; }
    virtual void EndContact(b2Contact* contact) { (void)contact; }
    virtual void BeginContact(b2ParticleSystem* system, b2ParticleBodyContact* contact)
    {
        (void)system;
        (void)contact;
    }
    virtual void EndContact(b2Fixture* fixture, b2ParticleSystem* system, int32_t index)
    {
        (void)fixture;
        (void)system;
        (void)index;
    }
    virtual void BeginContact(b2ParticleSystem* system, b2ParticleContact* contact)
    {
        (void)system;
        (void)contact;
    }
    virtual void EndContact(b2ParticleSystem* system, int32_t indexA, int32_t indexB)
    {
        (void)system;
        (void)indexA;
        (void)indexB;
    }
    // Before the solver sees a touching, non-sensor contact; may disable it
    // for this step.
    virtual void PreSolve(b2Contact* contact, const b2Manifold* oldManifold)
    {
        (void)contact;
        (void)oldManifold;
    }
    virtual void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse)
    {
        (void)contact;
        (void)impulse;
    }
};

// World box query; return false to stop.
class b2QueryCallback
{
public:
    virtual ~b2QueryCallback() = default;

    virtual bool ReportFixture(b2Fixture* fixture) = 0;
    virtual bool ReportParticle(const b2ParticleSystem* system, int32_t index)
    {
        (void)system;
        (void)index;
        return false;
    }
    virtual bool ShouldQueryParticleSystem(const b2ParticleSystem* system)
    {
        (void)system;
        return true;
    }
};

// World ray cast. The answer is the new maximum fraction: -1 ignores the
// fixture, 0 stops, the hit fraction clips the ray, 1.0 goes on.
class b2RayCastCallback
{
public:
    virtual ~b2RayCastCallback() = default;

    virtual b2Fixed ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                                  b2Fixed fraction) = 0;
    virtual b2Fixed ReportParticle(const b2ParticleSystem* system, int32_t index, const b2Vec2& point,
                                   const b2Vec2& normal, b2Fixed fraction)
    {
        (void)system;
        (void)index;
        (void)point;
        (void)normal;
        (void)fraction;
        return b2Fixed();
    }
    virtual bool ShouldQueryParticleSystem(const b2ParticleSystem* system)
    {
        (void)system;
        return true;
    }
};
