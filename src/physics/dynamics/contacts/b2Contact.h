#pragma once

#include "physics/collision/b2Collision.h"
#include "physics/common/b2Math.h"
#include "physics/collision/shapes/b2Shape.h"

#include <cstdint>

class b2Body;
class b2BlockAllocator;
class b2Contact;
class b2ContactListener;
class b2Fixture;
class b2StateStream;

using b2ContactCreateFcn = b2Contact* (*)(b2Fixture* fixtureA, int32_t indexA, b2Fixture* fixtureB,
                                          int32_t indexB, b2BlockAllocator* allocator);
using b2ContactDestroyFcn = void (*)(b2Contact* contact, b2BlockAllocator* allocator);

struct b2ContactRegister
{
    b2ContactCreateFcn createFcn = nullptr;
    b2ContactDestroyFcn destroyFcn = nullptr;
    bool primary = false;
};

// Node of a body's contact list: one contact seen from one of its bodies.
struct b2ContactEdge
{
    b2Body* other = nullptr;
    b2Contact* contact = nullptr;
    b2ContactEdge* prev = nullptr;
    b2ContactEdge* next = nullptr;
};

// Persistent record of two fixture children whose fat boxes overlap: the
// manifold, the impulses kept for warm starting and the time-of-impact
// cache. One subclass per pair of shape types supplies the collide routine.
class b2Contact
{
public:
    enum : uint32_t
    {
        e_islandFlag = 0x01,   // visited by island building
        e_touchingFlag = 0x02, // the manifold has points (sensors: the shapes overlap)
        e_enabledFlag = 0x04,  // solved this step; set again by every Update
        e_filterFlag = 0x08,   // filter to be evaluated again at the next Collide
        e_userFlag = 0x10,     // spare bit owned by the game's contact listener
        e_toiFlag = 0x20,      // m_toi is valid for this step
    };

    // Bytes of the state record without points, and per manifold point.
    static constexpr int32_t e_recordBaseSize = 53;
    static constexpr int32_t e_recordPointSize = 24;

    // Null when the two shape types never collide. The created contact's
    // fixture A has the first shape type of its class, so the fixtures may
    // come back swapped.
    static b2Contact* Create(b2Fixture* fixtureA, int32_t indexA, b2Fixture* fixtureB, int32_t indexB,
                             b2BlockAllocator* allocator);
    // Wakes both bodies when the contact had points (and no sensor).
    static void Destroy(b2Contact* contact, b2BlockAllocator* allocator);

    b2Manifold* GetManifold() { return &m_manifold; }
    const b2Manifold* GetManifold() const { return &m_manifold; }
    void GetWorldManifold(b2WorldManifold* worldManifold) const;

    bool IsTouching() const { return (m_flags & e_touchingFlag) != 0; }
    // Lasts for the current step only: Update enables the contact again.
    void SetEnabled(bool flag)
    {
        if (flag)
            m_flags |= e_enabledFlag;
        else
            m_flags &= ~static_cast<uint32_t>(e_enabledFlag);
    }
    bool IsEnabled() const { return (m_flags & e_enabledFlag) != 0; }
    void SetUserFlag(bool flag)
    {
        if (flag)
            m_flags |= e_userFlag;
        else
            m_flags &= ~static_cast<uint32_t>(e_userFlag);
    }
    bool HasUserFlag() const { return (m_flags & e_userFlag) != 0; }

    b2Contact* GetNext() { return m_next; }
    const b2Contact* GetNext() const { return m_next; }
    b2Fixture* GetFixtureA() { return m_fixtureA; }
    const b2Fixture* GetFixtureA() const { return m_fixtureA; }
    b2Fixture* GetFixtureB() { return m_fixtureB; }
    const b2Fixture* GetFixtureB() const { return m_fixtureB; }
    int32_t GetChildIndexA() const { return m_indexA; }
    int32_t GetChildIndexB() const { return m_indexB; }

    void SetFriction(b2Fixed friction) { m_friction = friction; }
    b2Fixed GetFriction() const { return m_friction; }
    void ResetFriction();
    void SetRestitution(b2Fixed restitution) { m_restitution = restitution; }
    b2Fixed GetRestitution() const { return m_restitution; }
    void ResetRestitution();
    void SetTangentSpeed(b2Fixed speed) { m_tangentSpeed = speed; }
    b2Fixed GetTangentSpeed() const { return m_tangentSpeed; }

    // Filter the contact again at the next step (after a filter change).
    void FlagForFiltering() { m_flags |= e_filterFlag; }

    // New manifold, warm-start impulses carried over by feature id, touching
    // flag, wake-ups and listener calls.
    void Update(b2ContactListener* listener);

    virtual void Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB) = 0;

    // Record of 53 + 24 × points bytes, big-endian. Read fills an existing
    // contact between the same fixtures; a record that is cut short or
    // holds a point count or manifold type out of range fails the stream and
    // leaves the contact as it was.
    void Write(b2StateStream* stream) const;
    void Read(b2StateStream* stream);

    // Mixing rules of the material values.
    static b2Fixed MixFriction(b2Fixed friction1, b2Fixed friction2);
    static b2Fixed MixRestitution(b2Fixed restitution1, b2Fixed restitution2);

    uint32_t m_flags;

    b2Contact* m_prev;  // world contact list
    b2Contact* m_next;

    b2ContactEdge m_nodeA;  // in body A's list, other = body B
    b2ContactEdge m_nodeB;  // in body B's list, other = body A

    b2Fixture* m_fixtureA;
    b2Fixture* m_fixtureB;
    int32_t m_indexA;
    int32_t m_indexB;

    b2Manifold m_manifold;

    int32_t m_toiCount;  // sub-steps taken with this contact in this step
    b2Fixed m_toi;

    b2Fixed m_friction;
    b2Fixed m_restitution;
    b2Fixed m_tangentSpeed;

protected:
    b2Contact(b2Fixture* fixtureA, int32_t indexA, b2Fixture* fixtureB, int32_t indexB);
    virtual ~b2Contact() = default;

    b2Contact(const b2Contact&) = delete;
    b2Contact& operator=(const b2Contact&) = delete;

    // Block size shared by every contact class (they add no members).
    static int32_t BlockSize();

    // Runs the destructor and frees the block; for the classes' Destroy.
    static void DestroyBlock(b2Contact* contact, b2BlockAllocator* allocator);

private:
    static void AddType(b2ContactCreateFcn createFcn, b2ContactDestroyFcn destroyFcn,
                        b2Shape::Type typeA, b2Shape::Type typeB);
    static void InitializeRegisters();

    static b2ContactRegister s_registers[b2Shape::e_typeCount][b2Shape::e_typeCount];
};
