/*
 * Holds a body above the ground with a damped spring measured by a downward ray, in 16.16 fixed
 * point. tick fades the spring in, applies it, then lets the flags add gravity, sideways pushes
 * and a new hover height. Because the spring runs before the height is chosen, a new height takes
 * effect on the next tick. The live words hold both the tuning and the running ramp, so several
 * steps communicate through them.
 */
#include "battle/components/types/CompHover.h"

#include "battle/common/FixedConvert.h"
#include "battle/common/FixedSteps.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/types/CompUnitEmitter.h"
#include "battle/match/Match.h"
#include "battle/objects/GameObject.h"
#include "battle/world/BodyHelpers.h"
#include "battle/world/GameWorld.h"
#include "battle/world/HoverRayCastClosestCallback.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"

#include <algorithm>

namespace kv {

namespace {



void hoverPush(b2Body* body, int32_t fx, int32_t fy)
{
    // Bodies that are not dynamic ignore forces, so they are left asleep as well.
    if (body->GetType() != b2_dynamicBody) {
        return;
    }
    body->SetAwake(true);
    body->ApplyForceToCenter(b2Vec2(b2Fixed::fromRaw(fx), b2Fixed::fromRaw(fy)), true);
}

// Towers of the side still standing.
int hoverStandingTowers(const Match& match, int side)
{
    int n = 0;
    for (const MatchTeam::TowerSlot& slot : match.teams[side & 1].towerSlots) {
        n += physicalBodyOf(slot.object) != nullptr ? 1 : 0;
    }
    return n;
}

} // namespace

CompHover::CompHover(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 2.0f, 50.0f, 0.15f, 100.0f});
}

void CompHover::resetData(GameWorld*)
{
    copySavedToLive();
    m_live[RAMP] = 0;
}

void CompHover::setHeight(int32_t height)
{
    // A fixed height ignores later requests. Otherwise the raw value becomes float bits, so 163840
    // is stored as 2.5.
    if ((m_live[FLAGS] & FLAG_FIXED_HEIGHT) == 0) {
        m_live[HEIGHT] = floatBits(static_cast<float>(height) / 65536.0f);
    }
}

void CompHover::setLevelHeight(float y)
{
    if ((m_live[FLAGS] & FLAG_FIXED_HEIGHT) == 0) {
        m_live[HEIGHT] = floatBits(y + 0.5f);
    }
}

// Blends two lane heights by the distance to the target, capped at 9.0. With lane heights of 4 and
// 6 above ground and a distance of 4.5, t is 0.5 and the result is 0.5 * 5.5 + 0.5 * 7 = 6.25.
int32_t CompHover::laneBlend(const Match& match, int otherSide, int32_t x)
{
    const MatchTeam& enemy = match.teams[otherSide & 1];
    int lane = 0;
    // The near lane depends on which tower slots still have a body: slot 0 alone selects lane 2,
    // slots 1 and 2 together select lane 1, and anything less selects lane 0.
    if (physicalBodyOf(enemy.towerSlots[0].object) != nullptr) {
        lane = 2;
    } else if (physicalBodyOf(enemy.towerSlots[1].object) != nullptr && physicalBodyOf(enemy.towerSlots[2].object) != nullptr) {
        lane = 1;
    }
    const Match::TowerLane r = match.getTowerLane(lane);
    const Match::TowerLane s = match.getTowerLane(3);
    const Match::Position target = match.getTeamTargetPosition(otherSide);
    const int32_t t = fixedDiv(std::min(fixedAbs(target.x - x), 9 * 65536), 9 * 65536);
    return fixedMul(65536 - t, r.aboveGround + 98304) + fixedMul(t, s.aboveGround + 65536);
}

void CompHover::tick(Match* match)
{
    GameObject* owner = getOwner();
    const uint32_t flags = m_live[FLAGS];
    if ((flags & FLAG_ENABLED) == 0 || (owner->flags & (0x800u | 0x4000u)) != 0) {
        // Starting again from zero lets the spring fade in when hovering resumes, rather than kick
        // the body.
        m_live[RAMP] = 0;
        return;
    }
    b2Body* body = physicalBodyOf(owner);
    if (body == nullptr || match == nullptr || match->world == nullptr) {
        return;
    }
    const b2Vec2 p = body->GetPosition();
    if ((flags & FLAG_SPEED_CAP) != 0) {
        capSpeed(body, b2Fixed::fromRaw(81920), b2Fixed::fromRaw(64716));
    }
    if ((flags & FLAG_DROP_OVER_ENEMY) != 0 && static_cast<uint32_t>(owner->age) >= 60u) {
        int64_t measure = 0;
        const b2Body* other = physicalBodyOf(match->world->findNearestEnemy(owner->side, p, true, -1, measure));
        if (other != nullptr) {
            // Estimates the fall time from the height above -8.4, divided by 8. At height 3.6 that
            // is 1.5 seconds, so an enemy 3 to the right moving at -2 will be right below.
            const int32_t lead = static_cast<int32_t>((static_cast<int64_t>(p.y.raw()) + 550502) / 8);
            const int32_t e = other->GetPosition().x.raw() - p.x.raw() + fixedMul(lead, other->GetLinearVelocity().x.raw());
            if (other->GetPosition().y.raw() - p.y.raw() < -65536 && fixedAbs(e) < 131072) {
                owner->destroyJoints(match->world);
                // Cleared in the live word only, so the drop happens once until a reset copies the
                // saved flags back.
                m_live[FLAGS] &= ~FLAG_DROP_OVER_ENEMY;
            }
        }
    }
    // Adds about 0.005 a tick and reaches full strength on the 201st tick; a fixed height skips
    // the fade.
    m_live[RAMP] = (flags & FLAG_FIXED_HEIGHT) != 0 ? 65536u : static_cast<uint32_t>(std::min(static_cast<int32_t>(m_live[RAMP]) + 327, 65536));
    spring(*match, body);

    const int own = owner->side;
    const int other = 1 - own;
    const int32_t x = p.x.raw();
    const int32_t y = p.y.raw();
    const int32_t vx = body->GetLinearVelocity().x.raw();
    const int32_t mass = body->GetMass().raw();
    if ((flags & FLAG_SINK) != 0) {
        const Match::Position target = match->getTeamTargetPosition(other);
        const int32_t dx = fixedAbs(x - target.x);
        int32_t m = 281804;
        if (dx < 16 * 65536) {
            // The height kept above the target shrinks from 4.3 at a distance of 16 to a floor of
            // 1.0. At a distance of 8 it is 4.3 - 2 = 2.3.
            m = std::max(65536, 281804 - (16 * 65536 - dx) / 4);
        }
        int32_t gravity = 0;
        if (y > target.y + m) {
            // Gravity rises with the excess height: 4 above the limit gives 1.2, and a first
            // fixture of density 2.0 or less scales that to about 0.36. At or below the limit it
            // stays 0.
            const int32_t g = std::clamp(fixedMul(y - target.y - m, 19660), 32768, 131072);
            const b2Fixture* first = body->GetFixtureList();
            const int32_t c = first != nullptr && first->GetDensity().raw() <= 131072 ? 19660 : 39321;
            gravity = fixedMul(c, g);
        }
        const GameObject* leader = (own == 0 || own == 1) ? match->teams[own].leaders.leader : nullptr;
        if (y >= target.y && leader != nullptr) {
            const int32_t lx = fixed(leader->transform.position[0]);
            // A body behind its leader, seen in its side's direction of travel, does not sink
            // while it is at or above the target's height.
            if ((own == 0 && x < lx) || (own == 1 && x > lx)) {
                gravity = 0;
            }
        }
        body->SetGravityScale(b2Fixed::fromRaw(gravity));
    }
    if ((flags & FLAG_STAY_IN_ARENA) != 0) {
        if (own == 0 && x < -12 * 65536 && vx < 32768) {
            // A force equal to the mass accelerates any body by 1.0, and the speed test stops the
            // push once it is moving back inwards at 0.5.
            hoverPush(body, mass, 0);
        } else if (own == 1 && x > 12 * 65536 && vx >= -32768) {
            hoverPush(body, -mass, 0);
        }
    }
    if ((flags & FLAG_PUSH) != 0) {
        if (own == 0 ? vx < 65536 : vx > -65536) {
            hoverPush(body, own == 0 ? mass : -mass, 0);
        }
    }
    if ((flags & FLAG_LANE_HEIGHT) != 0) {
        setHeight(laneBlend(*match, other, x) + 32768);
        // Returns early so that followLanes cannot replace the blended height.
        return;
    }
    followLanes(*match, body, other);
}

void CompHover::spring(Match& match, b2Body* body)
{
    const b2Vec2 p = body->GetPosition();
    const int32_t h = fixed(liveValue(HEIGHT));
    HoverRayCastClosestCallback ray;
    const b2Vec2 end(p.x, b2Fixed::fromRaw(p.y.raw() - h - 65536));
    match.world->physics().world()->RayCast(&ray, p, end);
    // A miss counts as 32767.0, which lands in the early return below, so there is no force
    // without ground in reach.
    const int32_t d = ray.m_hit ? (p - ray.m_point).Length().raw() : 2147418112;
    if (d >= h) {
        return;
    }
    const int32_t ramped = fixedMul(fixed(liveValue(SPRING)), static_cast<int32_t>(m_live[RAMP]));
    const int32_t damped = fixedMul(fixed(liveValue(DAMPING)), body->GetLinearVelocity().y.raw());
    // With height 2, distance 1.5, falling speed 1, damping 0.15 and a full spring of 50, the
    // result is 50 * (0.5 + 0.15) = 32.5. Rising at 4 gives -5, which holds the body back. Only
    // the upward side is capped.
    const int32_t f = std::min(fixedMul(ramped, h - d - damped), fixed(liveValue(MAX_FORCE)));
    hoverPush(body, 0, fixedMul(f, body->GetMass().raw()));
}

void CompHover::followLanes(Match& match, b2Body* body, int other)
{
    const uint32_t flags = m_live[FLAGS];
    const int32_t x = body->GetPosition().x.raw();
    const int32_t y = body->GetPosition().y.raw();
    int n = 0;
    if ((flags & FLAG_FOLLOW_LANES) != 0) {
        const Match::Position target = match.getTeamTargetPosition(other);
        const bool near = fixedAbs(target.x - x) < 262144;
        if (auto* emitter = static_cast<CompUnitEmitter*>(getOwner()->getComponent(CompUnitEmitter::TYPE))) {
            uint32_t* live = static_cast<uint32_t*>(emitter->getData());
            // Bit 0 of the emitter's first live word is cleared within 4.0 of the target and set
            // beyond it.
            live[0] = near ? (live[0] & ~1u) : (live[0] | 1u);
        }
        // Near the target, n is the highest lane index still allowed, one less than the standing
        // towers. It can be -1, which is why the search below clamps it.
        n = near ? hoverStandingTowers(match, other) - 1 : 2;
        int lane = -1;
        if (near || (flags & FLAG_THIRD_LANE_FAR) == 0) {
            int32_t distance = 0;
            const int closest = match.findClosestLane(y, std::max(n, 0), &distance);
            // Far from the target a lane counts only within 0.3 of the lane spacing; otherwise
            // lane stays -1 and the height is unchanged.
            if (near || distance < fixedMul(match.laneSpacing, 19660)) {
                lane = closest;
            }
        } else {
            lane = 2;
        }
        if (lane >= 0) {
            setHeight(match.getTowerLane(lane).aboveGround + 32768);
            if (near && (flags & FLAG_DROP_NEAR_TARGET) != 0) {
                getOwner()->destroyJoints(match.world);
            }
        }
    }
    if (n != 0 && (flags & FLAG_SECOND_LANE_FLOOR) != 0 && (flags & FLAG_FIXED_HEIGHT) == 0) {
        const int32_t second = match.getTowerLane(1).aboveGround;
        // Heights under the second lane plus 0.5 are lifted to that lane plus 1.0: with the lane
        // at 3, a height of 3.2 becomes 4 and 3.5 stays. The n test skips this when lanes are not
        // followed or one tower is left near the target.
        if (fixed(liveValue(HEIGHT)) < second + 32768) {
            setHeight(second + 65536);
        }
    }
}

void CompHover::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[FLAGS]);
    for (int i = HEIGHT; i <= MAX_FORCE; ++i) {
        stream.WriteFloat(liveValue(i));
    }
    stream.WriteInt32(static_cast<int32_t>(m_live[RAMP]));
}

void CompHover::readState(b2StateStream& stream)
{
    m_live[FLAGS] = stream.ReadUInt32();
    for (int i = HEIGHT; i <= MAX_FORCE; ++i) {
        m_live[i] = floatBits(stream.ReadFloat());
    }
    // Restoring the ramp lets a spring caught halfway through its fade continue from there.
    m_live[RAMP] = static_cast<uint32_t>(stream.ReadInt32());
}

} // namespace kv
