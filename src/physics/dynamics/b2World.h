#pragma once

#include "physics/common/b2BlockAllocator.h"
#include "physics/dynamics/b2ContactManager.h"
#include "physics/common/b2Math.h"
#include "physics/common/b2RecyclingAllocator.h"
#include "physics/common/b2StackAllocator.h"
#include "physics/dynamics/b2TimeStep.h"

#include <cstdint>

class b2Body;
class b2Contact;
class b2DestructionListener;
class b2Draw;
class b2Fixture;
class b2Joint;
class b2ParticleSystem;
class b2QueryCallback;
class b2RayCastCallback;
class b2Shape;
struct b2BodyDef;
struct b2Color;
struct b2JointDef;
struct b2ParticleSystemDef;
struct b2Transform;

// One physics simulation: allocators, contact manager with the broad phase,
// bodies (static ones in a list of their own), joints, listeners and the
// step settings. Everything it creates lives in its block allocator and
// dies with it.
class b2World
{
public:
    enum : uint32_t
    {
        e_newFixture = 0x1,
        e_locked = 0x2,
        e_clearForces = 0x4,
    };

    explicit b2World(const b2Vec2& gravity);
    // Frees everything at once; no listener is told. Must not run in a step.
    ~b2World();

    b2World(const b2World&) = delete;
    b2World& operator=(const b2World&) = delete;

    void SetDestructionListener(b2DestructionListener* listener) { m_destructionListener = listener; }
    void SetContactListener(b2ContactListener* listener);
    b2ContactListener* GetContactListener() const { return m_contactManager.m_contactListener; }
    void SetDebugDraw(b2Draw* debugDraw) { m_debugDraw = debugDraw; }

    // Creation and destruction are refused while the world is locked (the
    // creators then return null).
    b2Body* CreateBody(const b2BodyDef* def);
    void DestroyBody(b2Body* body);
    b2Joint* CreateJoint(const b2JointDef* def);
    void DestroyJoint(b2Joint* joint);
    // Null while locked or for a radius or density that is not positive.
    b2ParticleSystem* CreateParticleSystem(const b2ParticleSystemDef* def);
    void DestroyParticleSystem(b2ParticleSystem* system);

    // List plumbing, also used to relink objects of a restored world.
    void LinkJoint(b2Joint* joint);
    static void UnlinkBody(b2Body* body, b2Body** head, int32_t* count);
    static void LinkBody(b2Body* body, b2Body** head, int32_t* count);

    // Advances the world by dt.
    void Step(const b2Fixed& dt, int32_t velocityIterations, int32_t positionIterations,
              int32_t particleIterations);

    // Every fixture whose fat box overlaps the box, in tree order, until the
    // callback answers false.
    void QueryAABB(b2QueryCallback* callback, const b2AABB& aabb) const;
    void RayCast(b2RayCastCallback* callback, const b2Vec2& point1, const b2Vec2& point2) const;

    void DrawDebugData();

    // The non-static bodies; static ones are under GetStaticBodyList.
    b2Body* GetBodyList() { return m_bodyList; }
    const b2Body* GetBodyList() const { return m_bodyList; }
    b2Body* GetStaticBodyList() { return m_staticBodyList; }
    const b2Body* GetStaticBodyList() const { return m_staticBodyList; }
    b2Joint* GetJointList() { return m_jointList; }
    b2ParticleSystem* GetParticleSystemList() { return m_particleSystemList; }
    const b2Joint* GetJointList() const { return m_jointList; }
    b2Contact* GetContactList() { return m_contactManager.m_contactList; }
    const b2Contact* GetContactList() const { return m_contactManager.m_contactList; }

    int32_t GetBodyCount() const { return m_bodyCount; }
    int32_t GetStaticBodyCount() const { return m_staticBodyCount; }
    int32_t GetJointCount() const { return m_jointCount; }
    int32_t GetContactCount() const { return m_contactManager.m_contactCount; }
    int32_t GetProxyCount() const { return m_contactManager.m_broadPhase.GetProxyCount(); }

    void SetGravity(const b2Vec2& gravity) { m_gravity = gravity; }
    b2Vec2 GetGravity() const { return m_gravity; }
    bool IsLocked() const { return (m_flags & e_locked) != 0; }

    void SetAllowSleeping(bool flag);
    bool GetAllowSleeping() const { return m_allowSleep; }
    void SetWarmStarting(bool flag) { m_warmStarting = flag; }
    bool GetWarmStarting() const { return m_warmStarting; }
    void SetContinuousPhysics(bool flag) { m_continuousPhysics = flag; }
    bool GetContinuousPhysics() const { return m_continuousPhysics; }
    void SetSubStepping(bool flag) { m_subStepping = flag; }
    bool GetSubStepping() const { return m_subStepping; }
    void SetAutoClearForces(bool flag)
    {
        if (flag)
            m_flags |= e_clearForces;
        else
            m_flags &= ~static_cast<uint32_t>(e_clearForces);
    }
    bool GetAutoClearForces() const { return (m_flags & e_clearForces) != 0; }
    // Zeroes force and torque of every non-static body.
    void ClearForces();

    const b2ContactManager& GetContactManager() const { return m_contactManager; }
    b2ContactManager& GetContactManager() { return m_contactManager; }
    // Step timings are measured only while profiling is on (off by default);
    // off, the profile stays zero and no step reads the clock.
    void SetProfiling(bool flag) { m_profiling = flag; }
    bool GetProfiling() const { return m_profiling; }
    const b2Profile& GetProfile() const { return m_profile; }

    // ---- step internals ----

    void Solve(const b2TimeStep& step);
    void SolveTOI(const b2TimeStep& step);
    void RebuildSweepList();

    b2BlockAllocator m_blockAllocator;
    // Scratch beyond the fixed stack, kept between steps; outlives the stack.
    b2RecyclingAllocator m_scratchBlocks;
    b2StackAllocator m_stackAllocator;

    uint32_t m_flags;

    b2ContactManager m_contactManager;

    b2Body* m_bodyList;  // kinematic and dynamic bodies
    b2Joint* m_jointList;
    b2ParticleSystem* m_particleSystemList;  // the game itself never creates one

    int32_t m_bodyCount;
    int32_t m_jointCount;

    b2Body* m_staticBodyList;
    int32_t m_staticBodyCount;

    b2Vec2 m_gravity;
    bool m_allowSleep;

    b2DestructionListener* m_destructionListener;
    b2Draw* m_debugDraw;

    b2Fixed m_inv_dt0;  // last positive inverse time step, scales warm starting

    bool m_warmStarting;
    bool m_continuousPhysics;
    bool m_subStepping;
    bool m_stepComplete;

    bool m_profiling = false;
    b2Profile m_profile;

    // The contacts that the continuous pass can sweep (no sensor, a bullet or
    // a non-dynamic body on one side) or that hold a cached time of impact,
    // in contact-list order: the pass scans these instead of every contact.
    b2Contact** m_sweepList = nullptr;
    int32_t m_sweepCount = 0;
    int32_t m_sweepCapacity = 0;

private:
    void DrawShape(b2Fixture* fixture, const b2Transform& xf, const b2Color& color);
    void DrawJoint(b2Joint* joint);
};
