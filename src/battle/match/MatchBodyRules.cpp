/*
 * Adjusts physics bodies in 16.16 fixed point: lift off the ground, a brake on speed, and gravity
 * that depends on position. The hover height and the walk gravity both start from
 * getTeamTargetPosition, and getHoverHeight yields a value in the units applyHoverForce takes as
 * its height. Nothing in the match is changed; results go into the body's force, velocity, damping
 * or gravity scale.
 */
#include "battle/common/FixedSteps.h"
#include "battle/components/CompPhysical.h"
#include "battle/match/Match.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "battle/world/HoverRayCastClosestCallback.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"

namespace kv {

namespace {

// Negates in unsigned arithmetic, so INT32_MIN wraps to itself instead of overflowing.
int32_t bodyRuleAbs(int32_t v)
{
    return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
}

} // namespace

int32_t Match::getHoverHeight(int32_t x, int side) const
{
    const Position target = getTeamTargetPosition(side);
    int64_t gap = static_cast<int64_t>(target.x) - x;
    gap = gap < 0 ? -gap : gap;
    const int64_t capped = gap < 9 * 65536 ? gap : 9 * 65536;
    // The blend weight runs from 0 at the target to 65536 at 9 units or more; a gap of 4.5 units
    // gives 32768, half of each height.
    const int32_t c = static_cast<int32_t>(((capped << 32) / (9 * 65536)) >> 16);
    const MatchTeam& team = teams[side & 1];
    const int lane = team.towerSlots[0].object != nullptr ? 2 : (team.towerSlots[1].object != nullptr ? 1 : 0);
    const int32_t near = fixedMul(65536 - c, lanes[lane].aboveGround + 0x18000);
    const int32_t far = fixedMul(lanes[3].aboveGround + 65536, c);
    return static_cast<int32_t>(static_cast<uint32_t>(near) + static_cast<uint32_t>(far));
}

void Match::applyHoverForce(b2Body* body, int32_t height, int32_t damping, int32_t maxForce, int32_t gain) const
{
    if (body == nullptr || world == nullptr || world->physics().world() == nullptr) {
        return;
    }
    const b2Vec2 from = body->GetPosition();
    const b2Vec2 to(from.x, from.y - b2Fixed::fromRaw(height) - b2Fixed::fromInt(1));
    HoverRayCastClosestCallback ray;
    world->physics().world()->RayCast(&ray, from, to);
    // A miss counts as a huge distance, so the test below leaves the body alone.
    const int32_t d = ray.m_hit ? (from.y - ray.m_point.y).raw() : 0x7FFF0000;
    if (d >= height || body->GetType() != b2_dynamicBody) {
        return;
    }
    body->SetAwake(true);
    const int32_t vy = body->GetLinearVelocity().y.raw();
    // Upward speed shrinks the gap and downward speed widens it, which damps bouncing.
    const int32_t gap = static_cast<int32_t>(static_cast<uint32_t>(height) - static_cast<uint32_t>(d) -
                                             static_cast<uint32_t>(fixedMul(damping, vy)));
    int32_t f = fixedMul(gain, gap);
    f = f < maxForce ? f : maxForce;
    // Scaling by mass makes f an acceleration, so maxForce limits heavy and light bodies alike.
    body->m_force.y += b2Fixed::fromRaw(fixedMul(f, body->GetMass().raw()));
}

// With maxSpeed 2.0, a speed of 16 has root 4, so the factor is 0.5 and the speed drops to 8.
// Repeated calls approach 4, the square of maxSpeed, unless minFactor holds the factor higher.
void Match::limitSpeed(b2Body* body, int32_t maxSpeed, int32_t minFactor)
{
    if (body == nullptr) {
        return;
    }
    body->SetLinearDamping(b2Fixed());
    const b2Vec2 v = body->GetLinearVelocity();
    // The root of the speed, not the speed: kept as the rule has it.
    const int32_t s = b2Sqrt(v.Length()).raw();
    // Keeps a zero or tiny root out of the division below.
    if (s < 5) {
        return;
    }
    int32_t k = (b2Fixed::fromRaw(maxSpeed) / b2Fixed::fromRaw(s)).raw();
    k = k > minFactor ? k : minFactor;
    k = k < 65536 ? k : 65536;
    body->SetLinearVelocity(b2Vec2(b2Fixed::fromRaw(fixedMul(v.x.raw(), k)),
                                   b2Fixed::fromRaw(fixedMul(v.y.raw(), k))));
}

void Match::updateWalkGravity(b2Body* body, int team) const
{
    if (body == nullptr) {
        return;
    }
    const Position target = getTeamTargetPosition(team);
    const b2Vec2 p = body->GetPosition();
    // The line lies 4.3 units above the target from 16 units away, sinks by a quarter unit per
    // unit nearer, and stops at 1; at 8 units away it is 2.3.
    const int32_t a = static_cast<int32_t>(16 * 65536u - static_cast<uint32_t>(bodyRuleAbs(
                                                             static_cast<int32_t>(static_cast<uint32_t>(p.x.raw()) -
                                                                                  static_cast<uint32_t>(target.x)))));
    int32_t b = 281804;
    if (a > 0) {
        const int32_t lowered = static_cast<int32_t>(281804u - (static_cast<uint32_t>(a) >> 2));
        b = lowered > 65536 ? lowered : 65536;
    }
    const int32_t line = static_cast<int32_t>(static_cast<uint32_t>(b) + static_cast<uint32_t>(target.y));
    int32_t scale = 0;
    if (p.y.raw() > line) {
        const b2Fixture* first = body->GetFixtureList();
        const int32_t k = first != nullptr && first->GetDensity().raw() <= 0x20000 ? 19660 : 39321;
        const int32_t above = static_cast<int32_t>(static_cast<uint32_t>(p.y.raw()) - static_cast<uint32_t>(line));
        // Gravity grows with height over the line, from 0.5 to 2 before k: 5 units above gives
        // 1.5, and with k at 0.6 a scale of 0.9.
        int32_t g = 0x8000;
        if (above > 436924) {
            g = 0x20000;
        } else if (above > 109234) {
            g = fixedMul(above, 19660);
        }
        scale = fixedMul(k, g);
    }
    // At or above the target's height, a body already past the other team's leader in x gets no
    // gravity.
    if (p.y.raw() >= target.y) {
        const GameObject* leader = teams[(1 - team) & 1].leaders.leader;
        if (leader != nullptr) {
            const int32_t lx = b2Fixed::fromFloat(leader->transform.position[0]).raw();
            if ((team == 1 && p.x.raw() < lx) || (team == 0 && p.x.raw() > lx)) {
                scale = 0;
            }
        }
    }
    body->SetGravityScale(b2Fixed::fromRaw(scale));
}

} // namespace kv
