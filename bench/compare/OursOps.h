/*
 * Implements the adapter functions that the scene templates call, on top of the fixed-point world.
 * Scenes speak doubles: values are rounded to 16.16 on the way in and converted back when states
 * and anchors are read out. The adapter holds no state of its own. A caller creates a world, adds
 * bodies, fixtures and joints, steps it and finally destroys it, which also ends the bodies and
 * joints it handed out.
 */
#pragma once

// Our fixed-point world behind the adapter of CompareScenes.h (8 velocity,
// 1 position and 1 particle iteration at 60 Hz, the battle's step). The
// comparison program and the tests that play the scenes with the vector
// units on and off build the same bodies through it.

#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/collision/shapes/b2EdgeShape.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Explosion.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"

#include <cmath>
#include <cstdint>

namespace compare_ours {

// Rounds to the nearest raw step: 0.6 becomes 39322, where truncation would give 39321. The result
// has to fit 32 bits, so v must stay within about 32768 either way.
inline b2Fixed fx(double v)
{
    return b2Fixed::fromRaw(static_cast<int32_t>(std::llround(v * 65536.0)));
}

// Exact, since a double holds any 32-bit integer and the divisor is a power of two. real(fx(0.6))
// therefore gives about 0.600006, the value the engine really uses.
inline double real(b2Fixed f)
{
    return f.raw() / 65536.0;
}

struct Ops
{
    using World = b2World;
    using Body = b2Body;
    // Snapshot of one body in doubles; w is the angular velocity, not a width. forEachDynamic
    // fills it by position, so the order of the fields matters.
    struct State
    {
        double x, y, vx, vy, w, mass, inertia;
    };

    // Gravity is 10 downwards, the same figure the scenes' potential energy assumes.
    static World* create() { return new b2World(b2Vec2(b2Fixed(), b2Fixed::fromInt(-10))); }
    static void destroy(World* w) { delete w; }
    // 1/60 of a second is 1092.27 raw, so a step is slightly short: 600 steps cover about 9.998
    // seconds.
    static void step(World* w) { w->Step(b2Fixed::fromRaw(1092), 8, 1, 1); }
    static int contactCount(World* w) { return w->GetContactCount(); }

    static Body* staticBodyAt(World* w, double x, double y)
    {
        // The body type is left alone because Box2D's default is static.
        b2BodyDef bd;
        bd.position = b2Vec2(fx(x), fx(y));
        return w->CreateBody(&bd);
    }
    static Body* staticBody(World* w) { return staticBodyAt(w, 0.0, 0.0); }

    static void edge(Body* b, double x1, double y1, double x2, double y2)
    {
        b2EdgeShape e;
        e.Set(b2Vec2(fx(x1), fx(y1)), b2Vec2(fx(x2), fx(y2)));
        b->CreateFixture(&e, b2Fixed());
    }

    // Shared by box and circle, with density fixed at 1. CreateFixture clones the shape, so
    // callers may pass one from their stack.
    static Body* dynamicWith(World* w, double x, double y, const b2Shape* shape, double friction)
    {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position = b2Vec2(fx(x), fx(y));
        Body* body = w->CreateBody(&bd);
        b2FixtureDef fd;
        fd.shape = shape;
        fd.density = fx(1.0);
        fd.friction = fx(friction);
        body->CreateFixture(&fd);
        return body;
    }

    static Body* box(World* w, double x, double y, double hx, double hy)
    {
        b2PolygonShape p;
        p.SetAsBox(fx(hx), fx(hy));
        return dynamicWith(w, x, y, &p, 0.6);
    }

    static Body* circle(World* w, double x, double y, double r)
    {
        b2CircleShape c;
        c.m_radius = fx(r);
        return dynamicWith(w, x, y, &c, 0.4);
    }

    static void revolute(World* w, Body* a, Body* b, double x, double y)
    {
        b2RevoluteJointDef rd;
        // The anchor is in world coordinates and is turned into local anchors from the current
        // poses, so both bodies must already be in place. The joint then starts with no gap beyond
        // rounding.
        rd.Initialize(a, b, b2Vec2(fx(x), fx(y)));
        w->CreateJoint(&rd);
    }

    static Body* kinematicBodyAt(World* w, double x, double y)
    {
        b2BodyDef bd;
        // Kinematic bodies follow their set velocity and aren't pushed by contacts, which suits
        // paddles and drums.
        bd.type = b2_kinematicBody;
        bd.position = b2Vec2(fx(x), fx(y));
        return w->CreateBody(&bd);
    }

    // The body comes back without a fixture; its mass follows from the density of those added
    // afterwards.
    static Body* dynamicBodyAt(World* w, double x, double y)
    {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position = b2Vec2(fx(x), fx(y));
        return w->CreateBody(&bd);
    }

    // A convex polygon of `count` points (x, y pairs in body coordinates).
    static void polygonFixture(Body* b, const double* xy, int count, double density, double friction)
    {
        // xy must hold 2 * count numbers, and count may not exceed b2_maxPolygonVertices.
        b2Vec2 points[b2_maxPolygonVertices];
        for (int i = 0; i < count; ++i)
            points[i] = b2Vec2(fx(xy[2 * i]), fx(xy[2 * i + 1]));
        b2PolygonShape p;
        p.Set(points, count);
        b2FixtureDef fd;
        fd.shape = &p;
        fd.density = fx(density);
        fd.friction = fx(friction);
        b->CreateFixture(&fd);
    }

    static void circleFixture(Body* b, double r, double density, double friction)
    {
        b2CircleShape c;
        c.m_radius = fx(r);
        b2FixtureDef fd;
        fd.shape = &c;
        fd.density = fx(density);
        fd.friction = fx(friction);
        b->CreateFixture(&fd);
    }

    static void setVelocity(Body* b, double vx, double vy, double w)
    {
        b->SetLinearVelocity(b2Vec2(fx(vx), fx(vy)));
        b->SetAngularVelocity(fx(w));
    }
    static void setBullet(Body* b) { b->SetBullet(true); }
    static void setAllowSleeping(World* w, bool flag) { w->SetAllowSleeping(flag); }
    static void setGravity(World* w, double gx, double gy) { w->SetGravity(b2Vec2(fx(gx), fx(gy))); }

    template <class F>
    static void forEachDynamic(World* w, F f)
    {
        for (b2Body* b = w->GetBodyList(); b; b = b->GetNext())
        {
            // Leaves out ground, walls and driven bodies, so a turning paddle adds nothing to
            // energy or mean height.
            if (b->GetType() != b2_dynamicBody)
                continue;
            f(State{real(b->GetPosition().x), real(b->GetPosition().y), real(b->GetLinearVelocity().x),
                    real(b->GetLinearVelocity().y), real(b->GetAngularVelocity()), real(b->GetMass()),
                    real(b->GetInertia())});
        }
    }

    template <class F>
    static void forEachJoint(World* w, F f)
    {
        for (b2Joint* j = w->GetJointList(); j; j = j->GetNext())
        {
            // Both anchors are world points. On a revolute joint they should coincide, so their
            // distance shows how far the solver let the joint drift.
            const b2Vec2 a = j->GetAnchorA();
            const b2Vec2 b = j->GetAnchorB();
            f(real(a.x), real(a.y), real(b.x), real(b.y));
        }
    }

    // The library's explosion, its impulses applied as the game applies them.
    static void explode(World* w, double x, double y, double radius, double strength)
    {
        struct Apply : b2Explosion::Listener
        {
            void ReportImpulse(b2Fixture* fixture, b2Fixed&, b2Vec2& impulse, b2Vec2& point) override
            {
                // The last argument wakes the body, so a pile that has fallen asleep still reacts
                // to the blast.
                fixture->GetBody()->ApplyLinearImpulse(impulse, point, true);
            }
        } apply;
        b2Explosion explosion;
        explosion.Explode(w, fx(x), fx(y), fx(radius), fx(strength), &apply);
    }
};

}  // namespace compare_ours
