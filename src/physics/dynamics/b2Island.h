#pragma once

#include "physics/common/b2Math.h"
#include "physics/dynamics/b2TimeStep.h"

#include <cstdint>

class b2Body;
class b2Contact;
class b2ContactListener;
class b2Joint;
class b2StackAllocator;
class b2Timer;
struct b2ContactVelocityConstraint;

// Bodies connected by touching contacts and joints, solved together. All
// arrays come from the world's stack allocator for the duration of a step.
class b2Island
{
public:
    b2Island(int32_t bodyCapacity, int32_t contactCapacity, int32_t jointCapacity,
             b2StackAllocator* allocator, b2ContactListener* listener);
    ~b2Island();

    b2Island(const b2Island&) = delete;
    b2Island& operator=(const b2Island&) = delete;

    void Clear()
    {
        m_bodyCount = 0;
        m_contactCount = 0;
        m_jointCount = 0;
    }

    // A null profile skips the timings.
    void Solve(b2Profile* profile, const b2TimeStep& step, const b2Vec2& gravity, bool allowSleep);
    void SolveTOI(const b2TimeStep& subStep, int32_t toiIndexA, int32_t toiIndexB);

    void Add(b2Body* body);
    void Add(b2Contact* contact) { m_contacts[m_contactCount++] = contact; }
    void Add(b2Joint* joint) { m_joints[m_jointCount++] = joint; }

    // Hands the solved impulses of every island contact to the listener.
    void Report(const b2ContactVelocityConstraint* constraints);
    // The constraint part of Solve: velocity and position passes of the
    // contacts and joints, bodies written back, impulses reported. Returns
    // whether the position passes converged.
    bool SolveConstraints(b2Profile* profile, const b2TimeStep& step, b2Timer* timer);

    b2StackAllocator* m_allocator;
    b2ContactListener* m_listener;

    b2Body** m_bodies;
    b2Contact** m_contacts;
    b2Joint** m_joints;

    b2Position* m_positions;
    b2Velocity* m_velocities;

    int32_t m_bodyCount;
    int32_t m_jointCount;
    int32_t m_contactCount;

    int32_t m_bodyCapacity;
    int32_t m_contactCapacity;
    int32_t m_jointCapacity;
};
