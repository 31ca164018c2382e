// The comparison scenes on Debian's float Box2D (libbox2d-dev, 2.4 series),
// used through its public interface only, with the same iterations as ours
// (8 velocity, 1 position at 60 Hz). Nothing of it enters our library.

#include "CompareScenes.h"

#include <box2d/box2d.h>

#include <cmath>

namespace {

// Adapts Box2D's float world to the static functions that compare::Scenes takes through its
// template argument, so main can run the shared scenes on it. Numbers arrive as double and are
// narrowed to float at each call; forEachDynamic and forEachJoint hand results back through a
// callback. A scene makes a world first, then bodies, then fixtures and joints on those bodies.
// The world owns everything made in it, so destroy is the only release, and body pointers are dead
// after it.
struct Ops
{
    using World = b2World;
    using Body = b2Body;
    // forEachDynamic fills this by position, so the field order must match its initialiser.
    // Widening float to double is exact, so no digits are lost here.
    struct State
    {
        double x, y, vx, vy, w, mass, inertia;
    };

    static World* create() { return new b2World(b2Vec2(0.0f, -10.0f)); }
    static void destroy(World* w) { delete w; }
    static void step(World* w) { w->Step(1.0f / 60.0f, 8, 1); }
    // Counts pairs whose broad-phase boxes overlap, whether or not the shapes touch.
    static int contactCount(World* w) { return w->GetContactCount(); }

    static Body* staticBodyAt(World* w, double x, double y)
    {
        // A b2BodyDef is static unless its type is set, so only the position is needed.
        b2BodyDef bd;
        bd.position.Set(static_cast<float>(x), static_cast<float>(y));
        return w->CreateBody(&bd);
    }
    static Body* staticBody(World* w) { return staticBodyAt(w, 0.0, 0.0); }

    static void edge(Body* b, double x1, double y1, double x2, double y2)
    {
        b2EdgeShape e;
        // Two-sided edges collide from both sides, so the order of the end points does not matter.
        e.SetTwoSided(b2Vec2(static_cast<float>(x1), static_cast<float>(y1)),
                      b2Vec2(static_cast<float>(x2), static_cast<float>(y2)));
        // This overload keeps Box2D's default friction of 0.2. Contacts mix friction as the root
        // of the product, so a box of 0.6 on an edge gets sqrt(0.6 x 0.2), about 0.35.
        b->CreateFixture(&e, 0.0f);
    }

    // CreateFixture clones the shape, so callers may pass a local one. With density 1 the mass
    // equals the shape's area.
    static Body* dynamicWith(World* w, double x, double y, const b2Shape* shape, float friction)
    {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position.Set(static_cast<float>(x), static_cast<float>(y));
        Body* body = w->CreateBody(&bd);
        b2FixtureDef fd;
        fd.shape = shape;
        fd.density = 1.0f;
        fd.friction = friction;
        body->CreateFixture(&fd);
        return body;
    }

    // hx and hy are half extents: 0.5 and 0.5 give a 1 x 1 box of mass 1.
    static Body* box(World* w, double x, double y, double hx, double hy)
    {
        b2PolygonShape p;
        p.SetAsBox(static_cast<float>(hx), static_cast<float>(hy));
        return dynamicWith(w, x, y, &p, 0.6f);
    }

    static Body* circle(World* w, double x, double y, double r)
    {
        b2CircleShape c;
        c.m_radius = static_cast<float>(r);
        return dynamicWith(w, x, y, &c, 0.4f);
    }

    // The anchor is a world point. Initialize turns it into local anchors from the bodies' present
    // transforms, so both bodies must already be in place.
    static void revolute(World* w, Body* a, Body* b, double x, double y)
    {
        b2RevoluteJointDef rd;
        rd.Initialize(a, b, b2Vec2(static_cast<float>(x), static_cast<float>(y)));
        w->CreateJoint(&rd);
    }

    // A kinematic body moves by its set velocity alone; forces and contacts do not push it.
    static Body* kinematicBodyAt(World* w, double x, double y)
    {
        b2BodyDef bd;
        bd.type = b2_kinematicBody;
        bd.position.Set(static_cast<float>(x), static_cast<float>(y));
        return w->CreateBody(&bd);
    }

    static Body* dynamicBodyAt(World* w, double x, double y)
    {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position.Set(static_cast<float>(x), static_cast<float>(y));
        return w->CreateBody(&bd);
    }

    // xy holds count pairs laid out x0, y0, x1, y1. count must be from 3 to b2_maxPolygonVertices,
    // the size of the local array.
    static void polygonFixture(Body* b, const double* xy, int count, double density, double friction)
    {
        b2Vec2 points[b2_maxPolygonVertices];
        for (int i = 0; i < count; ++i)
            points[i].Set(static_cast<float>(xy[2 * i]), static_cast<float>(xy[2 * i + 1]));
        b2PolygonShape p;
        // Set builds the convex hull, so the winding of xy does not matter, but a concave outline
        // would lose its dents.
        p.Set(points, count);
        b2FixtureDef fd;
        fd.shape = &p;
        fd.density = static_cast<float>(density);
        fd.friction = static_cast<float>(friction);
        b->CreateFixture(&fd);
    }

    static void circleFixture(Body* b, double r, double density, double friction)
    {
        b2CircleShape c;
        c.m_radius = static_cast<float>(r);
        b2FixtureDef fd;
        fd.shape = &c;
        fd.density = static_cast<float>(density);
        fd.friction = static_cast<float>(friction);
        b->CreateFixture(&fd);
    }

    static void setVelocity(Body* b, double vx, double vy, double w)
    {
        b->SetLinearVelocity(b2Vec2(static_cast<float>(vx), static_cast<float>(vy)));
        b->SetAngularVelocity(static_cast<float>(w));
    }
    // A bullet gets continuous collision against other dynamic bodies too, not just static ones.
    static void setBullet(Body* b) { b->SetBullet(true); }
    // Passing false also wakes every sleeping body.
    static void setAllowSleeping(World* w, bool flag) { w->SetAllowSleeping(flag); }
    // Bodies already asleep stay asleep under the new gravity until something wakes them.
    static void setGravity(World* w, double gx, double gy)
    {
        w->SetGravity(b2Vec2(static_cast<float>(gx), static_cast<float>(gy)));
    }

    // Box2D puts new bodies at the head of its list, so f sees the newest body first.
    template <class F>
    static void forEachDynamic(World* w, F f)
    {
        for (b2Body* b = w->GetBodyList(); b; b = b->GetNext())
        {
            if (b->GetType() != b2_dynamicBody)
                continue;
            f(State{b->GetPosition().x, b->GetPosition().y, b->GetLinearVelocity().x, b->GetLinearVelocity().y,
                    b->GetAngularVelocity(), b->GetMass(), b->GetInertia()});
        }
    }

    // Joints also come newest first, with both anchors in world coordinates.
    template <class F>
    static void forEachJoint(World* w, F f)
    {
        for (b2Joint* j = w->GetJointList(); j; j = j->GetNext())
        {
            const b2Vec2 a = j->GetAnchorA();
            const b2Vec2 b = j->GetAnchorB();
            f(a.x, a.y, b.x, b.y);
        }
    }

    // Our explosion's rule in floats: per fixture, a radial impulse of
    // sqrt(radius - distance) x strength shared over the body's fixtures,
    // applied at the near side of the shape.
    static void explode(World* w, double x, double y, double radius, double strength)
    {
        struct Query : b2QueryCallback
        {
            b2Vec2 center;
            float radius, strength;
            bool ReportFixture(b2Fixture* fixture) override
            {
                b2Body* body = fixture->GetBody();
                // Returning true keeps the query going to the next fixture; false would end it and
                // spare the remaining bodies.
                if (body->GetType() != b2_dynamicBody || body->GetFixtureList()->IsSensor())
                    return true;
                float reach = 0.0f;
                if (fixture->GetType() == b2Shape::e_circle)
                    reach = fixture->GetShape()->m_radius;
                else if (fixture->GetType() == b2Shape::e_polygon)
                {
                    const b2PolygonShape* p = static_cast<const b2PolygonShape*>(fixture->GetShape());
                    // Squared lengths are compared, so one root is enough. The start value of 256
                    // caps the reach at 16 units: a nearest vertex at (3, 4) gives 25 and a reach
                    // of 5, while vertices all 16 or more away give 0.
                    float best = 256.0f;
                    for (int i = 0; i < p->m_count; ++i)
                        best = std::fmin(best, p->m_vertices[i].LengthSquared());
                    reach = best < 256.0f ? std::sqrt(best) : 0.0f;
                }
                else
                    return true;
                // Normalize returns the length from before the call. For a nearly zero vector it
                // returns 0 and leaves the vector as it is, so a body at the centre gets almost no
                // push.
                b2Vec2 dir = body->GetWorldCenter() - center;
                const float distance = dir.Normalize();
                // The query area is a square, so its corners pass the query: with radius 5, an
                // offset of (4, 4) is 5.66 away and stops here. This also keeps the root below
                // from a negative argument.
                if (radius < distance)
                    return true;
                int n = 0;
                for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
                    ++n;
                // Each fixture is reported on its own, hence the share. Radius 5, distance 1,
                // strength 3 and two fixtures give sqrt(4) x 3 / 2 = 3 for each.
                const float magnitude = std::sqrt(radius - distance) * strength / static_cast<float>(n);
                // The point lies on the line through the centre of mass along dir, so the impulse
                // adds no spin beyond rounding.
                const b2Vec2 point = body->GetWorldCenter() - reach * dir;
                body->ApplyLinearImpulse(magnitude * dir, point, true);
                return true;
            }
        } query;
        query.center.Set(static_cast<float>(x), static_cast<float>(y));
        query.radius = static_cast<float>(radius);
        query.strength = static_cast<float>(strength);
        b2AABB box;
        box.lowerBound = query.center - b2Vec2(query.radius, query.radius);
        box.upperBound = query.center + b2Vec2(query.radius, query.radius);
        w->QueryAABB(&query, box);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    return compare::Scenes<Ops>::main(argc, argv);
}
