#pragma once

#include "physics/common/b2Math.h"
#include "physics/collision/shapes/b2Shape.h"

#include <cstdint>

class b2Fixture;
class b2World;
class b2StateStream;
struct b2FixtureDef;
struct b2JointEdge;
struct b2ContactEdge;

// Static bodies never move, kinematic ones move by their velocity only,
// dynamic ones respond to forces and contacts.
enum b2BodyType : int32_t
{
    b2_staticBody = 0,
    b2_kinematicBody = 1,
    b2_dynamicBody = 2
};

// Everything needed to create a body; fill it and pass it to the world.
struct b2BodyDef
{
    b2BodyType type = b2_staticBody;
    b2Vec2 position;
    b2Fixed angle;
    b2Vec2 linearVelocity;
    b2Fixed angularVelocity;
    b2Fixed linearDamping;
    b2Fixed angularDamping;
    bool allowSleep = true;
    bool awake = true;
    bool fixedRotation = false;
    bool bullet = false;
    bool active = true;
    void* userData = nullptr;
    b2Fixed gravityScale = b2Fixed::fromRaw(b2Fixed::kOne);
};

// Rigid body. Lives in a block of its world's allocator; create and destroy
// it through the world. Members are public because the battle code and its
// snapshot reader read and write them directly.
class b2Body
{
public:
    enum : uint16_t
    {
        e_islandFlag = 0x0001,
        e_awakeFlag = 0x0002,
        e_autoSleepFlag = 0x0004,
        e_bulletFlag = 0x0008,
        e_fixedRotationFlag = 0x0010,
        e_activeFlag = 0x0020,
    };

    // Size of the body's state record in bytes.
    static constexpr int32_t e_recordSize = 115;

    // Only the world (and the snapshot reader) constructs bodies.
    b2Body(const b2BodyDef* bd, b2World* world);
    ~b2Body() = default;

    b2Body(const b2Body&) = delete;
    b2Body& operator=(const b2Body&) = delete;

    // Null while the world is locked.
    b2Fixture* CreateFixture(const b2FixtureDef* def);
    // Shortcut with default friction 0.2 and the given density.
    b2Fixture* CreateFixture(const b2Shape* shape, b2Fixed density);
    // Refused while the world is locked; `fixture` must belong to this body.
    void DestroyFixture(b2Fixture* fixture);
    // Rebuilds the fixture's broad-phase proxies at the current transform.
    void RefreshFixtureProxies(b2Fixture* fixture);

    void SetTransform(const b2Vec2& position, b2Fixed angle);
    const b2Transform& GetTransform() const { return m_xf; }
    const b2Vec2& GetPosition() const { return m_xf.p; }
    b2Fixed GetAngle() const { return m_sweep.a; }
    const b2Vec2& GetWorldCenter() const { return m_sweep.c; }
    const b2Vec2& GetLocalCenter() const { return m_sweep.localCenter; }

    void SetLinearVelocity(const b2Vec2& v)
    {
        if (m_type == b2_staticBody)
            return;
        if (b2Dot(v, v).raw() > 0)
            SetAwake(true);
        m_linearVelocity = v;
    }
    const b2Vec2& GetLinearVelocity() const { return m_linearVelocity; }
    void SetAngularVelocity(b2Fixed w)
    {
        if (m_type == b2_staticBody)
            return;
        if ((w * w).raw() > 0)
            SetAwake(true);
        m_angularVelocity = w;
    }
    b2Fixed GetAngularVelocity() const { return m_angularVelocity; }

    void ApplyForce(const b2Vec2& force, const b2Vec2& point, bool wake)
    {
        if (m_type != b2_dynamicBody)
            return;
        if (wake && (m_flags & e_awakeFlag) == 0)
            SetAwake(true);
        if (m_flags & e_awakeFlag)
        {
            m_force += force;
            m_torque += b2Cross(point - m_sweep.c, force);
        }
    }
    void ApplyForceToCenter(const b2Vec2& force, bool wake)
    {
        if (m_type != b2_dynamicBody)
            return;
        if (wake && (m_flags & e_awakeFlag) == 0)
            SetAwake(true);
        if (m_flags & e_awakeFlag)
            m_force += force;
    }
    void ApplyTorque(b2Fixed torque, bool wake)
    {
        if (m_type != b2_dynamicBody)
            return;
        if (wake && (m_flags & e_awakeFlag) == 0)
            SetAwake(true);
        if (m_flags & e_awakeFlag)
            m_torque += torque;
    }
    void ApplyLinearImpulse(const b2Vec2& impulse, const b2Vec2& point, bool wake)
    {
        if (m_type != b2_dynamicBody)
            return;
        if (wake && (m_flags & e_awakeFlag) == 0)
            SetAwake(true);
        if (m_flags & e_awakeFlag)
        {
            m_linearVelocity += m_invMass * impulse;
            m_angularVelocity += m_invI * b2Cross(point - m_sweep.c, impulse);
        }
    }
    void ApplyAngularImpulse(b2Fixed impulse, bool wake)
    {
        if (m_type != b2_dynamicBody)
            return;
        if (wake && (m_flags & e_awakeFlag) == 0)
            SetAwake(true);
        if (m_flags & e_awakeFlag)
            m_angularVelocity += m_invI * impulse;
    }

    b2Fixed GetMass() const { return m_mass; }
    b2Fixed GetInvMass() const { return m_invMass; }
    // Inertia about the body origin.
    b2Fixed GetInertia() const { return m_I + m_mass * b2Dot(m_sweep.localCenter, m_sweep.localCenter); }
    void GetMassData(b2MassData* data) const
    {
        data->mass = m_mass;
        data->I = GetInertia();
        data->center = m_sweep.localCenter;
    }
    // Refused while locked; dynamic bodies only.
    void SetMassData(const b2MassData* data);
    // Mass, centre and inertia from the fixtures' densities.
    void ResetMassData();

    b2Vec2 GetWorldPoint(const b2Vec2& localPoint) const { return b2Mul(m_xf, localPoint); }
    b2Vec2 GetWorldVector(const b2Vec2& localVector) const { return b2Mul(m_xf.q, localVector); }
    b2Vec2 GetLocalPoint(const b2Vec2& worldPoint) const { return b2MulT(m_xf, worldPoint); }
    b2Vec2 GetLocalVector(const b2Vec2& worldVector) const { return b2MulT(m_xf.q, worldVector); }
    b2Vec2 GetLinearVelocityFromWorldPoint(const b2Vec2& worldPoint) const
    {
        return m_linearVelocity + b2Cross(m_angularVelocity, worldPoint - m_sweep.c);
    }
    b2Vec2 GetLinearVelocityFromLocalPoint(const b2Vec2& localPoint) const
    {
        return GetLinearVelocityFromWorldPoint(GetWorldPoint(localPoint));
    }

    b2Fixed GetLinearDamping() const { return m_linearDamping; }
    void SetLinearDamping(b2Fixed d) { m_linearDamping = d; }
    b2Fixed GetAngularDamping() const { return m_angularDamping; }
    void SetAngularDamping(b2Fixed d) { m_angularDamping = d; }
    b2Fixed GetGravityScale() const { return m_gravityScale; }
    void SetGravityScale(b2Fixed s) { m_gravityScale = s; }

    // Refused while locked. Moves the body between the world's two lists.
    void SetType(b2BodyType type);
    b2BodyType GetType() const { return m_type; }

    void SetBullet(bool flag);
    bool IsBullet() const { return (m_flags & e_bulletFlag) != 0; }
    void SetSleepingAllowed(bool flag)
    {
        if (flag)
        {
            m_flags |= e_autoSleepFlag;
        }
        else
        {
            m_flags &= static_cast<uint16_t>(~e_autoSleepFlag);
            SetAwake(true);
        }
    }
    bool IsSleepingAllowed() const { return (m_flags & e_autoSleepFlag) != 0; }
    void SetAwake(bool flag);
    bool IsAwake() const { return (m_flags & e_awakeFlag) != 0; }
    void SetActive(bool flag);
    bool IsActive() const { return (m_flags & e_activeFlag) != 0; }
    void SetFixedRotation(bool flag);
    bool IsFixedRotation() const { return (m_flags & e_fixedRotationFlag) != 0; }

    b2Fixture* GetFixtureList() { return m_fixtureList; }
    const b2Fixture* GetFixtureList() const { return m_fixtureList; }
    b2JointEdge* GetJointList() { return m_jointList; }
    b2ContactEdge* GetContactList() { return m_contactList; }
    b2Body* GetNext() { return m_next; }
    const b2Body* GetNext() const { return m_next; }
    void* GetUserData() const { return m_userData; }
    void SetUserData(void* data) { m_userData = data; }
    b2World* GetWorld() { return m_world; }
    const b2World* GetWorld() const { return m_world; }

    // False when neither body is dynamic or a joint between them forbids it.
    bool ShouldCollide(const b2Body* other) const;
    // Drops every contact of the body and has its proxies paired again.
    void ResetContacts();

    // Broad-phase boxes swept from the step's start to the current transform.
    void SynchronizeFixtures();
    // xf from the sweep's current centre and angle.
    void SynchronizeTransform();
    // Rewinds the body to time alpha of the step (continuous collision).
    void Advance(b2Fixed alpha);

    // State record: 115 bytes, big-endian. Read clears the user data; it
    // fails the stream (and leaves the body as it was) when the record is
    // cut short or its type byte is not a body type.
    void Write(b2StateStream* stream) const;
    void Read(b2StateStream* stream);

    // b2Rot(angle), remembered for the last angle asked of this body: the
    // transform at the end of a step asks for the angle the next step's
    // joint set-up asks for again, and a hit here is a read from the body
    // the caller is reading anyway, where the thread's table is a read from
    // a table larger than the nearest cache. Not part of the body's state.
    const b2Rot& RotationAt(b2Fixed angle)
    {
        if (angle.raw() != m_rotationAngle)
        {
            m_rotation.Set(angle);
            m_rotationAngle = angle.raw();
        }
        return m_rotation;
    }

    b2BodyType m_type;
    uint16_t m_flags;
    int32_t m_islandIndex;

    b2Transform m_xf;   // origin transform
    b2Transform m_xf0;  // transform at the start of the last solved step, for drawing
    b2Sweep m_sweep;
    int32_t m_rotationAngle;
    b2Rot m_rotation;

    b2Vec2 m_linearVelocity;
    b2Fixed m_angularVelocity;

    b2Vec2 m_force;
    b2Fixed m_torque;

    b2World* m_world;
    b2Body* m_prev;
    b2Body* m_next;

    b2Fixture* m_fixtureList;
    int32_t m_fixtureCount;

    b2JointEdge* m_jointList;
    b2ContactEdge* m_contactList;

    b2Fixed m_mass, m_invMass;
    b2Fixed m_I, m_invI;  // about the centre of mass

    b2Fixed m_linearDamping;
    b2Fixed m_angularDamping;
    b2Fixed m_gravityScale;
    b2Fixed m_sleepTime;

    void* m_userData;
};
