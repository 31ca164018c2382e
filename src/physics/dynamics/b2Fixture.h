#pragma once

#include "physics/common/b2Math.h"
#include "physics/collision/shapes/b2Shape.h"

#include <cstdint>

class b2BlockAllocator;
class b2Body;
class b2BroadPhase;
class b2Fixture;
class b2StateStream;

// Collision filtering: two fixtures of the same non-zero group always
// (positive) or never (negative) collide; otherwise the category of each must
// be in the mask of the other.
struct b2Filter
{
    uint16_t categoryBits = 0x0001;
    uint16_t maskBits = 0xFFFF;
    int16_t groupIndex = 0;
};

// Everything needed to create a fixture; the shape is cloned.
struct b2FixtureDef
{
    const b2Shape* shape = nullptr;
    void* userData = nullptr;
    b2Fixed friction = b2Fixed::fromRaw(13107);  // 0.2
    b2Fixed restitution;
    b2Fixed density;
    bool isSensor = false;
    b2Filter filter;
};

// One broad-phase entry: a fixture's shape child.
struct b2FixtureProxy
{
    b2AABB aabb;
    b2Fixture* fixture;
    int32_t childIndex;
    int32_t proxyId;  // -1 while not in the broad phase
};

// A shape attached to a body with its material and filter. Lives in a block
// of the world's allocator; create it through b2Body::CreateFixture.
class b2Fixture
{
public:
    // Size of the fixture's state record in bytes.
    static constexpr int32_t e_recordSize = 24;

    b2Fixture();
    ~b2Fixture() = default;

    b2Fixture(const b2Fixture&) = delete;
    b2Fixture& operator=(const b2Fixture&) = delete;

    b2Shape::Type GetType() const { return m_shape->GetType(); }
    b2Shape* GetShape() { return m_shape; }
    const b2Shape* GetShape() const { return m_shape; }

    void SetSensor(bool sensor);
    bool IsSensor() const { return m_isSensor; }

    void SetFilterData(const b2Filter& filter);
    const b2Filter& GetFilterData() const { return m_filter; }
    // Has the fixture's contacts filtered again at the next step.
    void Refilter();

    b2Body* GetBody() { return m_body; }
    const b2Body* GetBody() const { return m_body; }
    b2Fixture* GetNext() { return m_next; }
    const b2Fixture* GetNext() const { return m_next; }
    void* GetUserData() const { return m_userData; }
    void SetUserData(void* data) { m_userData = data; }
    uint8_t GetUserTag() const { return m_userTag; }
    void SetUserTag(uint8_t tag) { m_userTag = tag; }

    void SetDensity(b2Fixed density) { m_density = density; }
    b2Fixed GetDensity() const { return m_density; }
    b2Fixed GetFriction() const { return m_friction; }
    void SetFriction(b2Fixed friction) { m_friction = friction; }
    b2Fixed GetRestitution() const { return m_restitution; }
    void SetRestitution(b2Fixed restitution) { m_restitution = restitution; }

    // Fat box of a child as held by the broad phase.
    const b2AABB& GetAABB(int32_t childIndex) const { return m_proxies[childIndex].aabb; }

    // ---- used by the body and the world ----

    void Create(b2BlockAllocator* allocator, b2Body* body, const b2FixtureDef* def);
    void Destroy(b2BlockAllocator* allocator);
    void CreateProxies(b2BroadPhase* broadPhase, const b2Transform& xf);
    void DestroyProxies(b2BroadPhase* broadPhase);
    void Synchronize(b2BroadPhase* broadPhase, const b2Transform& xf1, const b2Transform& xf2);

    // Record: density, friction, restitution, sensor byte, tag byte, the
    // three filter fields and the proxy count (24 bytes, big-endian). Read
    // clears the user data; a record cut short fails the stream and changes
    // nothing.
    void Write(b2StateStream* stream) const;
    void Read(b2StateStream* stream);

    b2Fixed m_density;
    b2Fixture* m_next;
    b2Body* m_body;
    b2Shape* m_shape;
    b2Fixed m_friction;
    b2Fixed m_restitution;
    b2FixtureProxy* m_proxies;  // one per shape child, allocator block
    int32_t m_proxyCount;       // how many are in the broad phase
    b2Filter m_filter;
    bool m_isSensor;
    void* m_userData;
    uint8_t m_userTag;  // the game's own kind of fixture; never read here
};
