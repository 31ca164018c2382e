#pragma once

// The digest the physics tests pin: 64-bit FNV-1a over the raw words of
// fixed-point values, low byte first unless built for high byte first.

#include "foundation/util/Fnv1a.h"
#include "physics/collision/b2Collision.h"
#include "physics/common/b2Math.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2World.h"

#include <cstdint>
#include <cstring>

namespace physics_test {

class Digest
{
public:
    enum ByteOrder
    {
        LowByteFirst,
        HighByteFirst
    };

    explicit Digest(ByteOrder order = LowByteFirst) : m_order(order) {}

    void addByte(uint8_t b) { m_hash.addByte(b); }
    void add(int32_t v)
    {
        if (m_order == LowByteFirst)
            m_hash.addInt32(v);
        else
            m_hash.addInt32BigEndian(v);
    }
    void add(bool b) { add(b ? 1 : 0); }
    void add(b2Fixed f) { add(f.raw()); }
    // The IEEE-754 bits.
    void add(float f)
    {
        int32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        add(bits);
    }
    void add(const b2Vec2& v)
    {
        add(v.x);
        add(v.y);
    }
    void add(const b2Vec3& v)
    {
        add(v.x);
        add(v.y);
        add(v.z);
    }
    void add(const b2Rot& q)
    {
        add(q.s);
        add(q.c);
    }
    void add(const b2AABB& b)
    {
        add(b.lowerBound.x);
        add(b.lowerBound.y);
        add(b.upperBound.x);
        add(b.upperBound.y);
    }
    // Position, angle and both velocities.
    void addBody(const b2Body* b)
    {
        add(b->GetPosition());
        add(b->GetAngle());
        add(b->GetLinearVelocity());
        add(b->GetAngularVelocity());
    }
    // addBody for every non-static body, in list order.
    void addBodies(const b2World& world)
    {
        for (const b2Body* b = world.GetBodyList(); b != nullptr; b = b->GetNext())
            addBody(b);
    }

    uint64_t value() const { return m_hash.value(); }

private:
    Fnv1a64 m_hash;
    ByteOrder m_order;
};

}  // namespace physics_test
