/*
 * Keeps the nearest fixture a hover ray may rest on.
 */
#include "battle/world/HoverRayCastClosestCallback.h"

#include "physics/dynamics/b2Fixture.h"

b2Fixed HoverRayCastClosestCallback::ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                                                   b2Fixed fraction)
{
    if (fixture->IsSensor() || fixture->GetFilterData().groupIndex == -1 || fixture->GetUserData() != nullptr) {
        // -65536 is -1.0 in 16.16, Box2D's sign to ignore this fixture and go on.
        return b2Fixed::fromRaw(-65536);
    }
    m_hit = true;
    m_point = point;
    m_normal = normal;
    // Clips the ray here, so later hits are nearer.
    return fraction;
}
