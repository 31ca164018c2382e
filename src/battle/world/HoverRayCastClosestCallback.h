#pragma once

#include "physics/dynamics/b2WorldCallbacks.h"

// The closest solid hit of a hover ray: sensors, fixtures of group -1 and
// fixtures that belong to an object are passed through.
class HoverRayCastClosestCallback : public b2RayCastCallback {
public:
    b2Fixed ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, b2Fixed fraction) override;

    bool m_hit = false;
    b2Vec2 m_point;
    b2Vec2 m_normal;
};
