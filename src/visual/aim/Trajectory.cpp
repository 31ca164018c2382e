/*
 * Predicts a flight by stepping a point under gravity and damping in 16.16 fixed point and testing
 * the path with ray casts against the physics world. simulateTrajectory writes the path as float
 * points into one row, together with where, how fast and against what it lands, and sums up the
 * outcome in the path's flags. The callback filters the fixtures and keeps the closest accepted
 * one for each cast. A row's landing velocity and normal have meaning only while its landingIndex
 * is not -1, since resetting a row leaves them alone. The angle approximation stands apart from
 * the simulation.
 */
#include "visual/aim/Trajectory.h"

#include "battle/common/FixedConvert.h"
#include "battle/objects/GameObject.h"
#include "battle/units/MeleeHits.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"

#include <cstdlib>

namespace kv {

namespace {

// Keeps the low 32 bits, so an oversized value wraps instead of saturating: 0x100000001 becomes 1.
int32_t trajLow(int64_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

int32_t trajMul(int32_t a, int32_t b)
{
    return b2Fixed::mul(b2Fixed::fromRaw(a), b2Fixed::fromRaw(b)).raw();
}

// Raw 65536 is 1.0, so raw 98304 gives 1.5.
float trajFloat(b2Fixed v)
{
    return static_cast<float>(v.raw()) * (1.0f / 65536.0f);
}

void trajAppend(TrajectoryRow& row, b2Fixed x, b2Fixed y)
{
    row.points.push_back(trajFloat(x));
    row.points.push_back(trajFloat(y));
}

}  // namespace

// Reduces the vector to a ratio r between -1 and 1 and evaluates a cubic in r around the middle of
// the quadrant. With x = y the ratio is 0 and the result is 51471, which is pi/4 in 16.16; a
// negative x moves the centre to 3 pi/4. The zero vector also gives 51471.
int32_t fixedAtan2Approx(int32_t x, int32_t y)
{
    // The divisor is formed in 64 bits: x + |y| + 4 wraps for large vectors.
    const int64_t a = y < 0 ? -static_cast<int64_t>(y) : y;
    const int64_t num = x >= 0 ? static_cast<int64_t>(x) - a : static_cast<int64_t>(x) + a;
    // The extra 4 keeps the divisor above zero for a zero vector.
    const int64_t den = x >= 0 ? static_cast<int64_t>(x) + a + 4 : a - static_cast<int64_t>(x) + 4;
    const int32_t r = trajLow((num * 65536) / den);
    const int32_t r3 = trajMul(trajMul(r, r), r);
    const int32_t theta = trajLow(static_cast<int64_t>(51471) + (x < 0 ? 102944 : 0) + trajMul(r3, 12864) -
                                  trajMul(r, 64336));
    // The sums above use |y|, so the lower half plane is the mirrored upper one; y = 0 with
    // negative x gives about +pi.
    return y < 0 ? trajLow(-static_cast<int64_t>(theta)) : theta;
}

void TrajectoryPath::allocate()
{
    for (TrajectoryRow& row : rows) {
        row.points.clear();
        // Each point takes two floats, hence the doubling.
        row.points.reserve(INITIAL_POINTS * 2);
        row.landingIndex = -1;
        row.hitObject = nullptr;
    }
    flags = 0;
}

void TrajectoryPath::release()
{
    for (TrajectoryRow& row : rows) {
        // Swapping with an empty vector gives the memory back, which clear() would not do.
        std::vector<float>().swap(row.points);
        row.landingIndex = -1;
        row.hitObject = nullptr;
    }
    flags = 0;
}

// The hit point, normal and body position are left alone, so they may be read only while hit is
// true.
void TrajectoryRayCastClosestCallback::reset(const b2Body* ignore, bool restrictToCategory2)
{
    ignoreBody = ignore;
    hit = false;
    restrictCategory = restrictToCategory2;
    object = nullptr;
}

b2Fixed TrajectoryRayCastClosestCallback::ReportFixture(b2Fixture* fixture, const b2Vec2& point,
                                                        const b2Vec2& normal, b2Fixed fraction)
{
    const b2Filter& filter = fixture->GetFilterData();
    if (fixture->IsSensor() || (ignoreBody != nullptr && fixture->GetBody() == ignoreBody) ||
        (filter.maskBits & 0x0001u) == 0 || (restrictCategory && (filter.categoryBits & 0x0002u) == 0) ||
        (filter.categoryBits & 0x0008u) != 0) {
        // In Box2D, -1 makes the ray cast ignore this fixture and carry on at full length.
        return b2Fixed::fromInt(-1);
    }
    hit = true;
    hitPoint = point;
    hitNormal = normal;
    bodyPosition = fixture->GetBody()->GetPosition();
    object = toGameObject(fixture->GetUserData());
    // Returning the fraction shortens the ray to this hit, so any later report is nearer and
    // overwrites it. The last accepted fixture is therefore the closest.
    return fraction;
}

int32_t simulateTrajectory(TrajectoryPath& path, const TrajectoryScene& scene, const float anchor[2],
                           const float start[2], const float velocity[2], bool keepGoing, int rowIndex,
                           float damping, float gravityScale, float seconds)
{
    // Leaves before anything is cleared, so the row and the flags keep their earlier results.
    if ((velocity[0] == 0.0f && velocity[1] == 0.0f) || rowIndex < 0 || rowIndex >= TrajectoryPath::ROWS) {
        return 0;
    }
    TrajectoryRow& row = path.rows[rowIndex];
    row.points.clear();
    const float dx = start[0] - anchor[0];
    const float dy = start[1] - anchor[1];
    if (dx * dx + dy * dy > 0.0f) {
        row.points.push_back(anchor[0]);
        row.points.push_back(anchor[1]);
    }
    TrajectoryRayCastClosestCallback callback;
    // keepGoing doubles as the category 2 restriction.
    callback.reset(nullptr, keepGoing);
    row.landingIndex = -1;
    row.hitObject = nullptr;
    path.flags = 0;

    b2Vec2 p(b2Fixed::fromRaw(fixed(start[0])), b2Fixed::fromRaw(fixed(start[1])));
    b2Vec2 last = p;
    b2Vec2 v(b2Fixed::fromRaw(fixed(velocity[0])), b2Fixed::fromRaw(fixed(velocity[1])));
    // Half of 60 steps a second: 2 seconds give 120, halved to 60 steps.
    const int32_t steps = (fixed(seconds * 60.0f) / 2) >> 16;
    // The row is already cleared here, so it holds at most the anchor on this return.
    if (steps < 1 || scene.world == nullptr) {
        return 0;
    }
    // 2184 / 65536 is just under 1/30 s.
    const b2Fixed dt = b2Fixed::fromRaw(2184);
    const b2Fixed scale = b2Fixed::fromRaw(fixed(gravityScale));
    const b2Vec2 gravity = scene.world->GetGravity();
    const b2Vec2 g((scale * gravity.x) * dt, (scale * gravity.y) * dt);
    const b2Fixed one = b2Fixed::fromRaw(65536);
    // Implicit damping factor 1 / (1 + damping * dt): exactly 1 without damping, and shrinking
    // towards 0 without changing sign as damping grows.
    const b2Fixed k = one / (one + b2Fixed::fromRaw(fixed(damping)) * dt);
    int32_t casts = 0;

    for (int32_t i = 0; i < steps; ++i) {
        if ((i & 1) == 0) {
            const b2Vec2 d = p - last;
            const int32_t moved = trajLow(static_cast<int64_t>((d.x * d.x).raw()) + (d.y * d.y).raw());
            // Compares the squared distance, 6554 being 0.1 in 16.16. last moves only after a
            // cast, so short moves add up until they pass the limit. On the first step p equals
            // last, so start itself is never stored as a path point.
            if (moved >= 6554) {
                callback.hit = false;
                callback.object = nullptr;
                scene.world->RayCast(&callback, last, p);
                ++casts;
                if (callback.hit) {
                    trajAppend(row, callback.hitPoint.x, callback.hitPoint.y);
                    // After a crossing the landing stays at the zone line; this hit only ends the
                    // drawn path.
                    if ((path.flags & TrajectoryPath::CROSSED) != 0) {
                        return casts;
                    }
                    const int32_t hitIndex = row.pointCount() - 1;
                    row.landingIndex = hitIndex;
                    // This is the velocity of the current step, not one interpolated to the hit
                    // point.
                    row.landingVelocity[0] = v.x.raw();
                    row.landingVelocity[1] = v.y.raw();
                    row.landingNormal[0] = callback.hitNormal.x.raw();
                    row.landingNormal[1] = callback.hitNormal.y.raw();
                    row.hitObject = callback.object;
                    path.flags |= TrajectoryPath::HIT;
                    const GameObject* object = callback.object;
                    if (object == nullptr) {
                        path.flags |= TrajectoryPath::HIT | TrajectoryPath::HIT_BARE;
                    } else if (object->side < 0) {
                        if (object->side == -5) {
                            path.flags |= TrajectoryPath::HIT | TrajectoryPath::HIT_NEUTRAL;
                        }
                    } else if (object->side == scene.localPlayer) {
                        path.flags |= TrajectoryPath::HIT_OWN;
                    } else {
                        path.flags |= TrajectoryPath::HIT_ENEMY;
                        const int32_t n = row.pointCount();
                        // The hit was just appended as the last point, so n - 2 is the point
                        // before it.
                        const float* before = n >= 3 ? row.point(n - 2) : row.point(n - 1);
                        const b2Vec2 previous(b2Fixed::fromRaw(fixed(before[0])), b2Fixed::fromRaw(fixed(before[1])));
                        const int32_t vel[2] = {v.x.raw(), v.y.raw()};
                        if (isStompHit(callback.hitPoint, previous, vel)) {
                            path.flags |= TrajectoryPath::HIT_STOMP;
                        }
                    }
                    return casts;
                }
                const bool beyondRight = scene.localPlayer == 0 && p.x.raw() > scene.rightLimit;
                const bool beyondLeft = scene.localPlayer == 1 && p.x.raw() < scene.leftLimit;
                // The landingIndex test lets the crossing be recorded only once per flight.
                if (row.landingIndex == -1 && (beyondRight || beyondLeft)) {
                    // Interpolated on x against the line actually crossed
                    // (the same point as on |x| while the step stays on one
                    // side of the axis, and sound when it does not); a step
                    // without x movement lands on p.
                    const b2Fixed limit = b2Fixed::fromRaw(beyondRight ? scene.rightLimit : scene.leftLimit);
                    const b2Fixed span = p.x - last.x;
                    b2Vec2 cross = p;
                    if (span.raw() != 0) {
                        // rest is the share of the step before the line. From x 14 to 16 with the
                        // limit at 15.5, span is 2, rest is 1 - 0.25 = 0.75 and cross.x is 15.5.
                        const b2Fixed rest = one - (p.x - limit) / span;
                        cross.x = last.x + rest * span;
                        cross.y = last.y + rest * (p.y - last.y);
                    }
                    trajAppend(row, cross.x, cross.y);
                    row.landingIndex = row.pointCount() - 1;
                    row.landingVelocity[0] = v.x.raw();
                    row.landingVelocity[1] = v.y.raw();
                    // The normal points back into the zone: -1.0 on x at the right line, +1.0 at
                    // the left.
                    row.landingNormal[0] = beyondRight ? -65536 : 65536;
                    row.landingNormal[1] = 0;
                    path.flags |= TrajectoryPath::HIT | TrajectoryPath::CROSSED;
                    if (!keepGoing) {
                        return casts;
                    }
                }
                trajAppend(row, p.x, p.y);
                last = p;
            }
        }
        // Velocity is updated first and the position uses the new value; swapping the two lines
        // would change every predicted point.
        v = k * (v + g);
        p = p + v * dt;
    }
    // The steps ran out, so landingIndex is still -1 unless the zone line was crossed.
    return casts;
}

}  // namespace kv
