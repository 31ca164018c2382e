#pragma once

// Scene builders and digests shared by the world, island, explosion and
// world-state tests.

#include "physics/dynamics/b2Body.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/dynamics/contacts/b2Contact.h"
#include "physics/collision/shapes/b2EdgeShape.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2Explosion.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"
#include "physics/dynamics/b2World.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace world_test {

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
    return f.raw() / 65536.0;
}

// The battle's step: 1/60 s, 8 velocity, 1 position and 1 particle iteration.
inline constexpr b2Fixed kDt = b2Fixed::fromRaw(1092);

inline void step(b2World* world, int32_t count = 1)
{
    for (int32_t i = 0; i < count; ++i)
        world->Step(kDt, 8, 1, 1);
}

inline std::unique_ptr<b2World> makeWorld()
{
    return std::make_unique<b2World>(b2Vec2(b2Fixed(), b2Fixed::fromInt(-10)));
}

inline b2Body* addGround(b2World* world, double halfWidth = 40.0)
{
    b2BodyDef bd;
    b2Body* ground = world->CreateBody(&bd);
    b2EdgeShape edge;
    edge.Set(vec(-halfWidth, 0.0), vec(halfWidth, 0.0));
    ground->CreateFixture(&edge, b2Fixed());
    return ground;
}

inline b2Body* addBox(b2World* world, double x, double y, double hx, double hy, double angle = 0.0,
                      b2BodyType type = b2_dynamicBody)
{
    b2BodyDef bd;
    bd.type = type;
    bd.position = vec(x, y);
    bd.angle = fx(angle);
    b2Body* body = world->CreateBody(&bd);
    b2PolygonShape box;
    box.SetAsBox(fx(hx), fx(hy));
    b2FixtureDef fd;
    fd.shape = &box;
    fd.density = fx(1.0);
    fd.friction = fx(0.6);
    body->CreateFixture(&fd);
    return body;
}

inline b2Body* addCircle(b2World* world, double x, double y, double radius, b2BodyType type = b2_dynamicBody)
{
    b2BodyDef bd;
    bd.type = type;
    bd.position = vec(x, y);
    b2Body* body = world->CreateBody(&bd);
    b2CircleShape circle;
    circle.m_radius = fx(radius);
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.density = fx(1.0);
    fd.friction = fx(0.4);
    body->CreateFixture(&fd);
    return body;
}

// The standard pyramid: rows of 0.5 x 0.5 boxes on a ground edge, the
// bottom row `rows` wide.
inline void buildPyramid(b2World* world, int32_t rows)
{
    addGround(world);
    const double size = 0.5;
    for (int32_t row = 0; row < rows; ++row)
    {
        const int32_t count = rows - row;
        const double y = size + row * (2.0 * size);
        const double x0 = -(count - 1) * size;
        for (int32_t i = 0; i < count; ++i)
            addBox(world, x0 + i * 2.0 * size, y, size, size);
    }
}

// The rain: `count` circles of radius 0.25 dropped in a grid into an open
// box 10 wide.
inline void buildRain(b2World* world, int32_t count)
{
    b2BodyDef bd;
    b2Body* box = world->CreateBody(&bd);
    b2EdgeShape edge;
    edge.Set(vec(-5.0, 0.0), vec(5.0, 0.0));
    box->CreateFixture(&edge, b2Fixed());
    edge.Set(vec(-5.0, 0.0), vec(-5.0, 30.0));
    box->CreateFixture(&edge, b2Fixed());
    edge.Set(vec(5.0, 0.0), vec(5.0, 30.0));
    box->CreateFixture(&edge, b2Fixed());

    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t column = i % 16;
        const int32_t row = i / 16;
        // Rows are staggered so that the pile does not stack in columns.
        addCircle(world, -4.5 + column * 0.6 + (row % 2) * 0.15, 1.0 + row * 0.6, 0.25);
    }
}

// The chain: `links` boards 1.0 long on revolute joints, hanging from a
// static anchor and starting horizontal.
inline void buildChain(b2World* world, int32_t links)
{
    b2BodyDef bd;
    bd.position = vec(0.0, 30.0);
    b2Body* anchor = world->CreateBody(&bd);
    b2Body* previous = anchor;
    for (int32_t i = 0; i < links; ++i)
    {
        b2Body* link = addBox(world, 0.5 + i * 1.0, 30.0, 0.5, 0.125);
        b2RevoluteJointDef rd;
        rd.Initialize(previous, link, vec(i * 1.0, 30.0));
        world->CreateJoint(&rd);
        previous = link;
    }
}

// Applies every reported impulse at its point.
class ApplyingExplosionListener : public b2Explosion::Listener
{
public:
    void ReportImpulse(b2Fixture* fixture, b2Fixed&, b2Vec2& impulse, b2Vec2& point) override
    {
        fixture->GetBody()->ApplyLinearImpulse(impulse, point, true);
        ++reports;
    }
    int32_t reports = 0;
};

// The scatter: a 10 × 10 grid of boxes and circles on the ground; call
// explodeScatter once they have settled a little.
inline void buildScatter(b2World* world)
{
    addGround(world, 60.0);
    for (int32_t i = 0; i < 100; ++i)
    {
        const double x = -4.5 + (i % 10) * 1.0;
        const double y = 0.5 + (i / 10) * 1.0;
        if ((i + i / 10) % 2 == 0)
            addBox(world, x, y, 0.45, 0.45);
        else
            addCircle(world, x, y, 0.45);
    }
}

inline int32_t explodeScatter(b2World* world)
{
    ApplyingExplosionListener listener;
    b2Explosion explosion;
    explosion.Explode(world, b2Fixed(), fx(2.0), fx(8.0), fx(6.0), &listener);
    return listener.reports;
}

// FNV-1a (64 bit) over raw words.
class Digest
{
public:
    void add(int32_t v)
    {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i)
        {
            m_hash ^= static_cast<uint8_t>(u >> (8 * i));
            m_hash *= 0x100000001B3ull;
        }
    }
    void add(b2Fixed f) { add(f.raw()); }
    void add(const b2Vec2& v)
    {
        add(v.x);
        add(v.y);
    }
    uint64_t value() const { return m_hash; }

private:
    uint64_t m_hash = 0xCBF29CE484222325ull;
};

// Positions, angles, velocities and the awake flag of every body, static
// list first, in list order.
inline uint64_t digestBodies(const b2World* world)
{
    Digest d;
    for (const b2Body* head : {world->GetStaticBodyList(), world->GetBodyList()})
    {
        for (const b2Body* b = head; b; b = b->GetNext())
        {
            d.add(b->GetPosition());
            d.add(b->GetAngle());
            d.add(b->GetLinearVelocity());
            d.add(b->GetAngularVelocity());
            d.add(b->IsAwake() ? 1 : 0);
        }
    }
    return d.value();
}

}  // namespace world_test
