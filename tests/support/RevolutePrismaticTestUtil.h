#pragma once

// Small scene builders shared by the revolute and prismatic joint tests.

#include "physics/dynamics/b2Body.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/joints/b2Joint.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2World.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace joints_test {

// The battle's step: 1/60 s, 8 velocity and 1 position iteration.
inline constexpr b2Fixed kDt = b2Fixed::fromRaw(1092);
inline constexpr int32_t kVelocityIterations = 8;
inline constexpr int32_t kPositionIterations = 1;

inline constexpr b2Fixed raw(int32_t r)
{
    return b2Fixed::fromRaw(r);
}

inline b2Fixed fx(double v)
{
    return b2Fixed::fromRaw(static_cast<int32_t>(std::llround(v * 65536.0)));
}

inline b2Vec2 vec(double x, double y)
{
    return b2Vec2(fx(x), fx(y));
}

inline double toDouble(b2Fixed f)
{
    return static_cast<double>(f.raw()) / 65536.0;
}

inline void step(b2World& world, int32_t count = 1)
{
    for (int32_t i = 0; i < count; ++i)
        world.Step(kDt, kVelocityIterations, kPositionIterations, 1);
}

inline b2Body* makeStatic(b2World& world, const b2Vec2& position)
{
    b2BodyDef def;
    def.position = position;
    return world.CreateBody(&def);
}

// Fixtures of group -1 never touch each other, so the scenes test the
// joints alone and not the contact solver.
inline b2Fixture* addFixture(b2Body* body, const b2Shape& shape, b2Fixed density)
{
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.density = density;
    fd.filter.groupIndex = -1;
    return body->CreateFixture(&fd);
}

inline b2Body* makeBox(b2World& world, const b2Vec2& position, b2Fixed hx, b2Fixed hy,
                       b2Fixed density = b2Fixed::fromInt(1), b2Fixed angle = b2Fixed())
{
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = position;
    def.angle = angle;
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(hx, hy);
    addFixture(body, box, density);
    return body;
}

inline b2Body* makeCircle(b2World& world, const b2Vec2& position, b2Fixed radius,
                          b2Fixed density = b2Fixed::fromInt(1))
{
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = position;
    b2Body* body = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = radius;
    addFixture(body, circle, density);
    return body;
}

// The joint's record; empty when it does not fit in `capacity` bytes.
inline std::vector<uint8_t> writeRecord(const b2Joint& joint, int64_t capacity = 256)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(capacity));
    b2StateStream out(bytes.data(), capacity);
    joint.Write(&out);
    bytes.resize(out.HasFailed() ? 0 : static_cast<size_t>(out.GetPosition()));
    return bytes;
}

inline std::vector<uint8_t> writeBody(const b2Body& body)
{
    std::vector<uint8_t> bytes(b2Body::e_recordSize);
    b2StateStream out(bytes.data(), b2Body::e_recordSize);
    body.Write(&out);
    return bytes;
}

inline bool readBody(b2Body* body, const std::vector<uint8_t>& bytes)
{
    b2StateStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
    body->Read(&in);
    return !in.HasFailed();
}

// Every non-static body's record, in list order, concatenated.
inline std::vector<uint8_t> bodyState(const b2World& world)
{
    std::vector<uint8_t> all;
    for (const b2Body* b = world.GetBodyList(); b != nullptr; b = b->GetNext())
    {
        const std::vector<uint8_t> one = writeBody(*b);
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

// Rebuilds `source`'s joints in `target`, whose bodies were created in the
// same order, as a snapshot reader does: body records copied, each joint made
// empty, given its bodies, read from its record, then linked. Joints come in
// world order (newest first) and are linked oldest first so every list ends
// up in the original order. False when a record fails.
inline bool restoreJoints(const b2World& source, b2World& target)
{
    std::vector<const b2Body*> from;
    std::vector<b2Body*> to;
    const b2Body* s = source.GetBodyList();
    for (b2Body* t = target.GetBodyList(); t != nullptr && s != nullptr; t = t->GetNext(), s = s->GetNext())
    {
        if (!readBody(t, writeBody(*s)))
            return false;
        from.push_back(s);
        to.push_back(t);
    }
    s = source.GetStaticBodyList();
    for (b2Body* t = target.GetStaticBodyList(); t != nullptr && s != nullptr; t = t->GetNext(), s = s->GetNext())
    {
        from.push_back(s);
        to.push_back(t);
    }
    auto map = [&](const b2Body* b) -> b2Body* {
        for (size_t i = 0; i < from.size(); ++i)
            if (from[i] == b)
                return to[i];
        return nullptr;
    };

    std::vector<b2Joint*> restored;
    for (const b2Joint* j = source.GetJointList(); j != nullptr; j = j->GetNext())
    {
        const std::vector<uint8_t> rec = writeRecord(*j);
        b2Joint* r = b2Joint::CreateEmpty(j->GetType(), &target.m_blockAllocator);
        if (r == nullptr)
            return false;
        r->m_bodyA = map(j->GetBodyA());
        r->m_bodyB = map(j->GetBodyB());
        b2StateStream in(rec.data(), static_cast<int64_t>(rec.size()));
        r->Read(&in);
        restored.push_back(r);
        if (in.HasFailed() || in.GetRemaining() != 0 || r->m_bodyA == nullptr || r->m_bodyB == nullptr)
        {
            for (b2Joint* x : restored)
                b2Joint::Destroy(x, &target.m_blockAllocator);
            return false;
        }
    }
    for (auto it = restored.rbegin(); it != restored.rend(); ++it)
        target.LinkJoint(*it);
    target.m_inv_dt0 = source.m_inv_dt0;
    return true;
}

// FNV-1a over raw 32-bit values, little-endian bytes.
class Digest
{
public:
    void addInt(int32_t v)
    {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i)
        {
            m_hash ^= static_cast<uint8_t>(u >> (8 * i));
            m_hash *= 0x100000001B3ull;
        }
    }
    void add(b2Fixed f) { addInt(f.raw()); }
    void add(const b2Vec2& v)
    {
        add(v.x);
        add(v.y);
    }
    // Position, angle and both velocities of every non-static body.
    void addBodies(const b2World& world)
    {
        for (const b2Body* b = world.GetBodyList(); b != nullptr; b = b->GetNext())
        {
            add(b->GetPosition());
            add(b->GetAngle());
            add(b->GetLinearVelocity());
            add(b->GetAngularVelocity());
        }
    }
    uint64_t value() const { return m_hash; }

private:
    uint64_t m_hash = 0xCBF29CE484222325ull;
};

}  // namespace joints_test
