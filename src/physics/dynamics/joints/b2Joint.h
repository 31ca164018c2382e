#pragma once

#include "physics/common/b2Math.h"

#include <cstdint>

class b2BlockAllocator;
class b2Body;
class b2Joint;
class b2StateStream;
struct b2SolverData;

// Stored in definitions and joints and written as one byte by the world
// snapshot, so the values are fixed.
enum b2JointType : int32_t
{
    e_unknownJoint = 0,
    e_revoluteJoint = 1,
    e_prismaticJoint = 2,
    e_distanceJoint = 3,
    e_pulleyJoint = 4,
    e_mouseJoint = 5,
    e_gearJoint = 6,
    e_wheelJoint = 7,
    e_weldJoint = 8,
    e_frictionJoint = 9,
    e_ropeJoint = 10,
    e_motorJoint = 11
};

enum b2LimitState : int32_t
{
    e_inactiveLimit = 0,
    e_atLowerLimit = 1,
    e_atUpperLimit = 2,
    e_equalLimits = 3
};

// Node of a body's joint list. Each joint owns two, one per body.
struct b2JointEdge
{
    b2Body* other = nullptr;
    b2Joint* joint = nullptr;
    b2JointEdge* prev = nullptr;
    b2JointEdge* next = nullptr;
};

// Head of every joint definition. The derived definitions set `type` in their
// constructors and zero the rest; the caller fills in every field it needs.
struct b2JointDef
{
    b2JointType type = e_unknownJoint;
    void* userData = nullptr;
    b2Body* bodyA = nullptr;
    b2Body* bodyB = nullptr;
    bool collideConnected = false;
};

// Base of every joint class. Joints live in blocks of the world's block
// allocator: only Create / CreateEmpty make them and only Destroy ends them.
// The world, the island solver and the snapshot reader work on the members
// directly. Each class has a constructor from its definition
// (`explicit b2WeldJoint(const b2WeldJointDef* def)`) and a default
// constructor that leaves every member zero, used by CreateEmpty.
class b2Joint
{
public:
    // Size in bytes of the base state record.
    static constexpr int32_t e_baseRecordSize = 6;

    // A joint of the definition's class built from it, or null for a type
    // that has no class here (nothing is allocated then).
    static b2Joint* Create(const b2JointDef* def, b2BlockAllocator* allocator);
    // Runs the destructor and returns the block with the size of the class.
    static void Destroy(b2Joint* joint, b2BlockAllocator* allocator);
    // A joint of the class for `type` with every member zero (type set), for
    // the snapshot reader, which sets the bodies and calls Read. Null for a
    // type that has no class here.
    static b2Joint* CreateEmpty(b2JointType type, b2BlockAllocator* allocator);
    // Block size of the class for `type`; 0 when there is none.
    static int32_t GetClassSize(b2JointType type);

    b2JointType GetType() const { return m_type; }
    b2Body* GetBodyA() const { return m_bodyA; }
    b2Body* GetBodyB() const { return m_bodyB; }
    b2Joint* GetNext() { return m_next; }
    const b2Joint* GetNext() const { return m_next; }
    void* GetUserData() const { return m_userData; }
    void SetUserData(void* data) { m_userData = data; }
    bool GetCollideConnected() const { return m_collideConnected; }
    bool IsActive() const;

    // World anchor points.
    virtual b2Vec2 GetAnchorA() const = 0;
    virtual b2Vec2 GetAnchorB() const = 0;
    // Accumulated impulses scaled by the inverse time step.
    virtual b2Vec2 GetReactionForce(b2Fixed inv_dt) const = 0;
    virtual b2Fixed GetReactionTorque(b2Fixed inv_dt) const = 0;

    virtual void Dump();
    virtual void ShiftOrigin(const b2Vec2& newOrigin);

    // Base record: index (4 bytes), collideConnected, islandFlag (1 byte
    // each). Overrides append their own fields after it.
    virtual void Write(b2StateStream* stream) const;
    // Reads what Write wrote and clears userData. A record that is cut short
    // fails the stream and leaves the joint as it was.
    virtual void Read(b2StateStream* stream);

    virtual ~b2Joint() = default;

    virtual void InitVelocityConstraints(const b2SolverData& data) = 0;
    virtual void SolveVelocityConstraints(const b2SolverData& data) = 0;
    // True when the joint is within tolerance.
    virtual bool SolvePositionConstraints(const b2SolverData& data) = 0;

    b2JointType m_type = e_unknownJoint;
    b2Joint* m_prev = nullptr;
    b2Joint* m_next = nullptr;
    b2JointEdge m_edgeA;
    b2JointEdge m_edgeB;
    b2Body* m_bodyA = nullptr;
    b2Body* m_bodyB = nullptr;
    int32_t m_index = 0;
    bool m_islandFlag = false;
    bool m_collideConnected = false;
    void* m_userData = nullptr;

protected:
    // Everything zero, for CreateEmpty.
    b2Joint() = default;
    explicit b2Joint(const b2JointDef* def);

    b2Joint(const b2Joint&) = delete;
    b2Joint& operator=(const b2Joint&) = delete;

    // Reads the base record into locals; the caller commits them together
    // with its own fields once the stream has not failed.
    struct BaseRecord
    {
        int32_t index;
        bool collideConnected;
        bool islandFlag;
    };
    static BaseRecord ReadBase(b2StateStream* stream);
    void ApplyBase(const BaseRecord& record);

    // Copies the island index, local centre, inverse mass and inverse
    // inertia of both bodies into the joint's own solver cache.
    void CacheBodyData(int32_t* indexA, int32_t* indexB, b2Vec2* localCenterA, b2Vec2* localCenterB,
                       b2Fixed* invMassA, b2Fixed* invMassB, b2Fixed* invIA, b2Fixed* invIB) const;

    // Soft-constraint terms of a spring of effective mass m, position error
    // C and time step h: *gamma (already inverted, 0 for 0) and *bias.
    static void ComputeSpring(b2Fixed m, b2Fixed C, b2Fixed frequencyHz, b2Fixed dampingRatio, b2Fixed h,
                              b2Fixed* gamma, b2Fixed* bias);
};
