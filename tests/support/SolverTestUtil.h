/*
 * Builds small physics scenes and reads their results back, with numbers held as fixed point at
 * 65536 raw units to one. A test puts bodies and fixtures into a world, then either steps that
 * world or wraps two bodies in SolverArrays and calls a joint's solver directly. Results can be
 * compared as doubles, or bit for bit through Digest and the bytes from record.
 */
#pragma once

// Small scene helpers shared by the contact-solver and joint tests.

#include "physics/dynamics/b2Body.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/joints/b2Joint.h"
#include "physics/common/b2Math.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2TimeStep.h"
#include "physics/dynamics/b2World.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace solver_test {

// Gives a test an exact bit pattern: raw(1) is 1/65536, the smallest step above zero.
inline constexpr b2Fixed raw(int32_t r)
{
    return b2Fixed::fromRaw(r);
}

// Exact for binary fractions, nearest raw value otherwise.
inline b2Fixed fx(double v)
{
    // llround picks the nearest raw value, halves away from zero: 0.1 gives 6553.6 and becomes
    // 6554. The result must fit int32_t, so v has to lie from -32768 to just under 32768.
    return b2Fixed::fromRaw(static_cast<int32_t>(std::llround(v * 65536.0)));
}

inline b2Vec2 vec(double x, double y)
{
    return b2Vec2(fx(x), fx(y));
}

inline double toDouble(b2Fixed f)
{
    // Exact, since a double holds any int32_t and the divisor is a power of two.
    return f.raw() / 65536.0;
}

// 1/60 s, the game's step.
inline constexpr b2Fixed kDt = b2Fixed::fromRaw(1092);

inline b2Body* createBody(b2World& world, b2BodyType type, const b2Vec2& position, b2Fixed angle = b2Fixed())
{
    b2BodyDef bd;
    bd.type = type;
    bd.position = position;
    bd.angle = angle;
    return world.CreateBody(&bd);
}

// hx and hy are half extents: 0.5 and 0.5 make a 1 x 1 box.
inline b2Fixture* addBox(b2Body* body, double hx, double hy, double density = 1.0, double friction = 0.5)
{
    b2PolygonShape shape;
    shape.SetAsBox(fx(hx), fx(hy));
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.density = fx(density);
    fd.friction = fx(friction);
    return body->CreateFixture(&fd);
}

inline b2Fixture* addCircle(b2Body* body, b2Fixed radius, double density = 1.0, double friction = 0.5,
                            double restitution = 0.0)
{
    b2CircleShape shape;
    shape.m_radius = radius;
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.density = fx(density);
    fd.friction = fx(friction);
    fd.restitution = fx(restitution);
    return body->CreateFixture(&fd);
}

inline void step(b2World& world, int32_t count, int32_t velocityIterations = 8, int32_t positionIterations = 3)
{
    for (int32_t i = 0; i < count; ++i)
        world.Step(kDt, velocityIterations, positionIterations, 1);
}

// Island arrays for two bodies (island indexes 0 and 1), so single joint
// solver calls can be checked without a world step.
struct SolverArrays
{
    b2Position positions[2];
    b2Velocity velocities[2];
    b2SolverData data;

    // Copies the state of both bodies, so solver results land in the arrays and are not written
    // back here. data points into this object, which must stay in place while a solver uses it.
    SolverArrays(b2Body* a, b2Body* b, bool warmStarting = false, b2Fixed dtRatio = fx(1))
    {
        b2Body* bodies[2] = {a, b};
        for (int i = 0; i < 2; ++i)
        {
            // A joint finds its slots through m_islandIndex, so the index must match the array
            // position.
            bodies[i]->m_islandIndex = i;
            positions[i].c = bodies[i]->m_sweep.c;
            positions[i].a = bodies[i]->m_sweep.a;
            velocities[i].v = bodies[i]->m_linearVelocity;
            velocities[i].w = bodies[i]->m_angularVelocity;
        }
        data.step.dt = kDt;
        data.step.inv_dt = kDt.reciprocal();
        data.step.dtRatio = dtRatio;
        data.step.velocityIterations = 8;
        data.step.positionIterations = 3;
        data.step.warmStarting = warmStarting;
        data.positions = positions;
        data.velocities = velocities;
    }
};

// FNV-1a, 64 bits, over the raw little-endian bytes of each value.
class Digest
{
public:
    void addInt(int32_t v)
    {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i)
        {
            // Low byte first on any host: 0x01020304 feeds 04, 03, 02, 01.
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
    void addBody(const b2Body* b)
    {
        add(b->GetPosition());
        add(b->GetAngle());
        add(b->GetLinearVelocity());
        add(b->GetAngularVelocity());
    }
    uint64_t value() const { return m_hash; }

private:
    uint64_t m_hash = 0xCBF29CE484222325ull;
};

// Bytes of a joint's state record.
inline std::vector<uint8_t> record(const b2Joint* joint, int32_t capacity = 256)
{
    std::vector<uint8_t> buffer(static_cast<size_t>(capacity));
    b2StateStream stream(buffer.data(), capacity);
    joint->Write(&stream);
    // A record that does not fit comes back empty, not cut short.
    if (stream.HasFailed())
        return {};
    buffer.resize(static_cast<size_t>(stream.GetPosition()));
    return buffer;
}

}  // namespace solver_test
