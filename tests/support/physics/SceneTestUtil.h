#pragma once

// Worlds, bodies, fixtures and the standard scenes of the physics tests.

#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/collision/shapes/b2EdgeShape.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Explosion.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/contacts/b2Contact.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"
#include "support/physics/FixedTestUtil.h"
#include "support/physics/PhysicsDigest.h"

#include <cstdint>
#include <memory>

namespace physics_test {

// The battle's step: 8 velocity and 1 position iteration.
inline void step(b2World& world, int32_t count = 1)
{
    for (int32_t i = 0; i < count; ++i)
        world.Step(kDt, 8, 1, 1);
}

inline void step(b2World* world, int32_t count = 1)
{
    step(*world, count);
}

// Three position iterations, as the joint solver tests were tuned with.
inline void stepPrecise(b2World& world, int32_t count = 1)
{
    for (int32_t i = 0; i < count; ++i)
        world.Step(kDt, 8, 3, 1);
}

inline std::unique_ptr<b2World> makeWorld()
{
    return std::make_unique<b2World>(b2Vec2(b2Fixed(), b2Fixed::fromInt(-10)));
}

inline b2Body* createBody(b2World& world, b2BodyType type, const b2Vec2& position, b2Fixed angle = b2Fixed())
{
    b2BodyDef bd;
    bd.type = type;
    bd.position = position;
    bd.angle = angle;
    return world.CreateBody(&bd);
}

inline b2Body* makeStatic(b2World& world, const b2Vec2& position)
{
    return createBody(world, b2_staticBody, position);
}

// Fixtures on an existing body.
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

// Fixtures of group -1 never touch each other, so a scene tests its joints
// alone and not the contact solver.
inline b2Fixture* addGhostFixture(b2Body* body, const b2Shape& shape, b2Fixed density)
{
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.density = density;
    fd.filter.groupIndex = -1;
    return body->CreateFixture(&fd);
}

inline b2Body* makeGhostBox(b2World& world, const b2Vec2& position, b2Fixed hx, b2Fixed hy,
                            b2Fixed density = b2Fixed::fromInt(1), b2Fixed angle = b2Fixed())
{
    b2Body* body = createBody(world, b2_dynamicBody, position, angle);
    b2PolygonShape box;
    box.SetAsBox(hx, hy);
    addGhostFixture(body, box, density);
    return body;
}

inline b2Body* makeGhostCircle(b2World& world, const b2Vec2& position, b2Fixed radius,
                               b2Fixed density = b2Fixed::fromInt(1))
{
    b2Body* body = createBody(world, b2_dynamicBody, position);
    b2CircleShape circle;
    circle.m_radius = radius;
    addGhostFixture(body, circle, density);
    return body;
}

// Bodies of the standard scenes: density 1, friction 0.6 for boxes and
// 0.4 for circles.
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
    b2Body* body = createBody(*world, type, vec(x, y), fx(angle));
    addBox(body, hx, hy, 1.0, 0.6);
    return body;
}

inline b2Body* addCircle(b2World* world, double x, double y, double radius, b2BodyType type = b2_dynamicBody)
{
    b2Body* body = createBody(*world, type, vec(x, y));
    addCircle(body, fx(radius), 1.0, 0.4);
    return body;
}

// The pyramid: rows of 0.5 x 0.5 boxes on a ground edge, the bottom row
// `rows` wide.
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

// A ball of radius 0.1 at (-0.75, 0.1) flying at 34 units a second
// (0.57 a step) towards a thin dynamic plank 0.1 wide at the origin, in a
// world without gravity: one step brings it close enough for a contact
// without touching, the next carries it through the plank unless swept.
struct BallAndPlank
{
    b2Body* ball;
    b2Body* plank;
};

inline BallAndPlank buildBallAndPlank(b2World* world)
{
    BallAndPlank scene;
    scene.plank = addBox(world, 0.0, 0.0, 0.05, 2.0);
    scene.ball = addCircle(world, -0.75, 0.1, 0.1);
    scene.ball->SetLinearVelocity(vec(34.0, 0.0));
    return scene;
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

// Positions, angles, velocities and the awake flag of every body, static
// list first, in list order.
inline uint64_t digestBodies(const b2World* world)
{
    Digest d;
    for (const b2Body* head : {world->GetStaticBodyList(), world->GetBodyList()})
    {
        for (const b2Body* b = head; b; b = b->GetNext())
        {
            d.addBody(b);
            d.add(b->IsAwake());
        }
    }
    return d.value();
}

// A world with a static ground body at the origin and, optionally, a static
// floor whose top is at y = 0; steps with three position iterations.
struct Scene
{
    b2World world;
    b2Body* ground = nullptr;
    b2Body* floor = nullptr;

    explicit Scene(const b2Vec2& gravity, bool withFloor = false) : world(gravity)
    {
        ground = body(b2_staticBody, b2Vec2());
        if (withFloor)
        {
            floor = body(b2_staticBody, vec(0, -0.5));
            box(floor, 30, 0.5, 0.0, 0.8);
        }
    }

    b2Body* body(b2BodyType type, const b2Vec2& at, double angle = 0.0)
    {
        return createBody(world, type, at, fx(angle));
    }

    static void box(b2Body* b, double hx, double hy, double density = 1.0, double friction = 0.4)
    {
        addBox(b, hx, hy, density, friction);
    }

    static void ball(b2Body* b, double radius, double density = 1.0, double friction = 0.9)
    {
        addCircle(b, fx(radius), density, friction);
    }

    b2Body* dynamicBox(const b2Vec2& at, double hx, double hy, double density = 1.0)
    {
        b2Body* b = body(b2_dynamicBody, at);
        box(b, hx, hy, density);
        return b;
    }

    b2Body* dynamicBall(const b2Vec2& at, double radius, double density = 1.0)
    {
        b2Body* b = body(b2_dynamicBody, at);
        ball(b, radius, density);
        return b;
    }

    void run(int32_t steps) { stepPrecise(world, steps); }
};

}  // namespace physics_test
