/*
 * Computes a radial impulse for the fixtures of dynamic bodies around a point and hands each
 * result to a listener; it applies nothing to the bodies itself. Explode stores the parameters as
 * members, then runs a box query that calls back ReportFixture, which reads them.
 */
#include "physics/dynamics/b2Explosion.h"

#include "physics/dynamics/b2Body.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/dynamics/b2World.h"

void b2Explosion::Explode(b2World* world, const b2Fixed& centerX, const b2Fixed& centerY, const b2Fixed& radius,
                          const b2Fixed& strength, Listener* listener)
{
    m_center = b2Vec2(centerX, centerY);
    m_radius = radius;
    m_strength = strength;
    m_listener = listener;

    b2AABB box;
    // The square only preselects: its corners lie beyond the radius, so ReportFixture tests the
    // distance again.
    box.lowerBound = b2Vec2(centerX - radius, centerY - radius);
    box.upperBound = b2Vec2(centerX + radius, centerY + radius);
    world->QueryAABB(this, box);
}

bool b2Explosion::ReportFixture(b2Fixture* fixture)
{
    b2Body* body = fixture->GetBody();
    if (body->GetType() != b2_dynamicBody)
        return true;
    // The body's main fixture decides whether it is a sensor-only object.
    if (body->GetFixtureList()->IsSensor())
        return true;

    b2Vec2 dir;
    b2Fixed distance;
    b2Vec2 point;

    switch (fixture->GetType())
    {
    case b2Shape::e_circle:
    {
        const b2Fixed r = fixture->GetShape()->m_radius;
        point = body->m_sweep.c;
        // Normalize leaves a unit direction pointing away from the blast and returns the former
        // length. With the blast at (0,0), the body's centre at (5,0) and r = 1, distance is 5 and
        // point becomes (4,0).
        dir = point - m_center;
        distance = dir.Normalize();
        // The near side of the circle, facing the centre.
        point += b2Vec2(r * (-dir.x), r * (-dir.y));
        break;
    }
    case b2Shape::e_polygon:
    {
        const b2PolygonShape* poly = static_cast<const b2PolygonShape*>(fixture->GetShape());
        b2Vec2 nearest;
        b2Fixed best = b2Fixed::fromInt(256);
        for (int32_t i = 0; i < poly->m_count; ++i)
        {
            const b2Vec2& v = poly->m_vertices[i];
            // Squared lengths suffice for comparing; the one root needed is taken by Length
            // afterwards.
            const b2Fixed d = v.x * v.x + v.y * v.y;
            if (d < best)
            {
                nearest = v;
                best = d;
            }
        }
        point = body->m_sweep.c;
        dir = point - m_center;
        distance = dir.Normalize();
        const b2Fixed r = nearest.Length();
        point += b2Vec2(r * (-dir.x), r * (-dir.y));
        break;
    }
    default:
        // Edges and chains get no direction and no application point.
        break;
    }

    // This also keeps the square root's argument from going negative.
    if (m_radius < distance)
        return true;

    // Falloff follows the root of the remaining distance: radius 9 and distance 5 give 2, so
    // strength 6 over two fixtures yields 6 each.
    const b2Fixed s = b2Sqrt(m_radius - distance);

    // Shared out over the body's fixtures; 64-bit so any count divides.
    const int64_t n = body->m_fixtureCount;
    const int64_t product = (s * m_strength).raw();
    // Shifting as unsigned avoids left-shifting a negative signed value when strength is negative.
    const int64_t numerator = static_cast<int64_t>(static_cast<uint64_t>(product) << 32);
    const int64_t q = b2Fixed::div64(numerator, n * b2Fixed::kOne);
    b2Fixed magnitude = b2Fixed::fromRaw(static_cast<int32_t>(q >> 16));

    b2Vec2 impulse(magnitude * dir.x, magnitude * dir.y);
    m_listener->ReportImpulse(fixture, magnitude, impulse, point);
    return true;
}
