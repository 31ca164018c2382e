#pragma once

// Circles and boxes of the collision tests, sized in metres.

#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "support/physics/FixedTestUtil.h"

namespace physics_test {

inline b2CircleShape circle(double radius, b2Vec2 p = b2Vec2())
{
    b2CircleShape c;
    c.m_radius = fx(radius);
    c.m_p = p;
    return c;
}

inline b2PolygonShape box(double hx, double hy)
{
    b2PolygonShape p;
    p.SetAsBox(fx(hx), fx(hy));
    return p;
}

} // namespace physics_test
