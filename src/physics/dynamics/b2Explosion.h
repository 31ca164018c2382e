#pragma once

#include "physics/common/b2Math.h"
#include "physics/dynamics/b2WorldCallbacks.h"

class b2Fixture;
class b2World;

// Radial impulse query: finds the dynamic bodies around a point and, for
// each of their fixtures in range, hands an impulse falling off with the
// square root of the distance left to the edge to a listener. It applies
// nothing itself.
class b2Explosion : public b2QueryCallback
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Values by reference so that the listener may read and change them.
        virtual void ReportImpulse(b2Fixture* fixture, b2Fixed& magnitude, b2Vec2& impulse,
                                   b2Vec2& point) = 0;
    };

    void Explode(b2World* world, const b2Fixed& centerX, const b2Fixed& centerY, const b2Fixed& radius,
                 const b2Fixed& strength, Listener* listener);

    bool ReportFixture(b2Fixture* fixture) override;

    b2Vec2 m_center;
    b2Fixed m_radius;
    b2Fixed m_strength;
    Listener* m_listener = nullptr;
};
