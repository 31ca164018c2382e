/*
 * Spawns units from an owner object on a timer, either in periodic volleys or as a spray at random
 * angles. Each tick advances a counter; while a tracking emitter waits, it also searches for or
 * follows an enemy and, as a turret, turns its body. When the counter is full, one routine works
 * out heading, recoil and launch velocity and creates the units. Settings live as floats in the
 * component's live words and become 16.16 fixed point for the calculations. The followed target is
 * a plain pointer, so a tracking emitter must be registered with the match's trackers to have it
 * cleared when that unit leaves.
 */
#include "battle/components/types/CompUnitEmitter.h"

#include "battle/common/FixedConvert.h"
#include "battle/common/FixedSteps.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/types/CompHomingLinear.h"
#include "battle/components/types/CompLeader.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitSystem.h"
#include "battle/match/SlingLaunch.h"
#include "battle/objects/GameObject.h"
#include "battle/units/AttackQueue.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "battle/world/BodyHelpers.h"
#include "battle/world/GameWorld.h"
#include "battle/world/GameWorldListener.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2World.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr float kEmitterPi = 3.14159265f;
// Bows belong to no player: the side the level gives them.
constexpr int kBowSide = -6;

// The spray's random angle, -2 pi x r, as the float the live word holds.
float emitterSprayAngle(float r)
{
    // With r = 0.25 this gives about -1.571, a quarter turn.
    return -2.0f * kEmitterPi * r;
}

// The leader of the half the bow stands in has just been hit.
bool emitterBowLeaderHit(const Match& match, const GameObject* bow)
{
    // The half comes from where the bow was placed, not where it is now, and x = 0 counts as half
    // 1.
    const int half = bow->initialTransform.position[0] >= 0.0f ? 1 : 0;
    const GameObject* leader = match.teams[half].leaders.leader;
    const auto* c = leader != nullptr ? static_cast<const CompLeader*>(leader->getComponent(CompLeader::TYPE)) : nullptr;
    return c != nullptr && c->state() == CompLeader::HIT;
}

// What a freshly spawned unit takes over from its emitter beyond its launch.
void emitterHandOver(Match& match, GameObject* owner, GameObject* unit, GameObject* target)
{
    // Only a tracking homing hears of its target leaving; any other would
    // keep a pointer to a unit that may be freed.
    if (auto* homing = static_cast<CompHomingLinear*>(unit->getComponent(CompHomingLinear::TYPE))) {
        if ((homing->liveWord(CompHomingLinear::FLAGS) & CompHomingLinear::FLAG_TRACKING) != 0) {
            homing->setTarget(target);
        }
    }
    // A slippery owner passes on the time it has left rather than a full effect: 40 ticks left
    // become 40 on the unit, while 5 or fewer are not passed on.
    if ((owner->flags & GameObject::FLAG_SLIPPERY) != 0) {
        const int32_t left = match.world->getSlipperyTicksLeft(owner);
        if (left > 5) {
            unit->flags |= GameObject::FLAG_SLIPPERY;
            match.world->addTimedEffect(unit, false, left);
        }
    }
}


} // namespace

void giveFreshCollisionGroup(GameWorld* world, GameObject* owner)
{
    // A group value of zero stands for no group, so an owner that already has one keeps it and the
    // world's counter does not advance.
    auto* physical = static_cast<CompPhysical*>(owner->physical);
    if (world == nullptr || physical == nullptr || physical->live().groupValue != 0.0f) {
        return;
    }
    physical->live().groupValue = static_cast<float>(world->nextCollisionGroup());
    physical->applyValue(8, 0);
}

void joinCollisionGroup(GameObject* unit, const GameObject* source)
{
    auto* physical = static_cast<CompPhysical*>(unit->physical);
    const auto* from = static_cast<const CompPhysical*>(source->physical);
    if (physical == nullptr || from == nullptr) {
        return;
    }
    physical->live().groupValue = from->live().groupValue;
    physical->live().flags |= CompPhysical::FLAG_TEMPORARY_GROUP;
    physical->applyValue(8, 0);
    // The group is marked temporary, so the tick count restarts from zero at the moment of
    // joining.
    unit->ticksAlive = 0;
}

CompUnitEmitter::CompUnitEmitter(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    // The values follow the order of the Word enum, and withDefaults affects the flag word alone.
    // Mode 0 is neither of the modes tick handles, so such an emitter does nothing on its own
    // until a mode is set. An emit limit of 0 means no limit and an effect of -1 means none.
    setDefaults({fileFlag(withDefaults), 0, 0.0f, 1.0f, 0.0f, 3.14159265f, 0.5f, 1.57079633f, 1.0f, 10.0f, 0.0f,
                 0.0f, 0.0f, 20.0f, -1.0f});
}

void CompUnitEmitter::resetData(GameWorld* world)
{
    // The live words come back first; then the running state is cleared, with the aim angle
    // pointing straight up. A collision group is drawn last, and just when the restored group
    // value is zero.
    copySavedToLive();
    m_target = nullptr;
    m_emitCounter = 0;
    m_targetSpeedX = 0;
    m_emitted = 0.0f;
    m_aimAngle = kEmitterPi;
    giveFreshCollisionGroup(world, getOwner());
}

void CompUnitEmitter::attachToMatch(Match* match)
{
    // Registration depends on the live tracking flag, and detachFromMatch tests the same flag, so
    // it has to be in place before attaching and stay unchanged until detaching.
    AttackQueue* trackers = match != nullptr ? match->unitSystem().attackQueue() : nullptr;
    if (trackers != nullptr && (m_live[EMIT_FLAGS] & FLAG_TRACK) != 0) {
        trackers->addListener(this);
    }
}

void CompUnitEmitter::detachFromMatch(Match* match)
{
    // The target goes first because no notice of its removal arrives once the listener is gone.
    m_target = nullptr;
    m_targetSpeedX = 0;
    AttackQueue* trackers = match != nullptr ? match->unitSystem().attackQueue() : nullptr;
    if (trackers != nullptr && (m_live[EMIT_FLAGS] & FLAG_TRACK) != 0) {
        trackers->removeListener(this);
    }
}

void CompUnitEmitter::onUnitRemoved(GameObject* unit)
{
    if (unit == m_target) {
        m_target = nullptr;
        m_targetSpeedX = 0;
    }
}

int32_t CompUnitEmitter::aimAngleTowards(int32_t dx, int32_t up)
{
    // Negating in unsigned arithmetic wraps for INT32_MIN, where a signed negation would be
    // undefined.
    return sling::velocityAngle(static_cast<int32_t>(0u - static_cast<uint32_t>(up)), dx);
}

int32_t CompUnitEmitter::riseSpeed(int32_t height, int32_t gravityY)
{
    if (height <= 0) {
        return 0;
    }
    // Multiplying by 9 and shifting by 15 is about 1/3641, close to the 1/3600 that turns gravity
    // per second squared into gravity per tick squared at 60 Hz. Gravity of -10 gives g = 180 in
    // 16.16.
    const int32_t g = fixedAbs(static_cast<int32_t>((static_cast<int64_t>(gravityY) * 9) >> 15));
    if (g == 0) {
        return 0;
    }
    // Solves the stepped rise, v = g * (1/2 + sqrt(1/4 + 2h/g)), where 16384 is 1/4 and 32768 is
    // 1/2 in 16.16; the final 60 turns speed per tick into speed per second. A height of 8 under
    // gravity -10 gives about 12.66, near the 12.65 of the continuous formula.
    const int64_t ratio = (static_cast<int64_t>(2) * height * 65536) / g;
    const int64_t root = static_cast<int64_t>(integerSqrt(static_cast<uint64_t>(16384 + ratio) << 16));
    return static_cast<int32_t>(((static_cast<int64_t>(g) * (32768 + root)) >> 16) * 60);
}

int CompUnitEmitter::emitterSide(const b2Body* body) const
{
    const int side = getOwner()->side;
    if (side == -6 && body != nullptr) {
        // A bow has no side of its own, so it takes that of the half its body is in now; x = 0
        // counts as side 1.
        return body->GetPosition().x.raw() >= 0 ? 1 : 0;
    }
    return side;
}

// Fills aim with the nearest enemy that fits the limits or, when there is none and the emitter is
// no turret, with the opposing front tower. The body must not be null. The result is false when
// there is nothing in range, and m_target is left for the caller to change.
bool CompUnitEmitter::searchTarget(Match& match, const b2Body* body, Aim& aim) const
{
    const uint32_t flags = m_live[EMIT_FLAGS];
    const int side = emitterSide(body);
    const b2Vec2 p = body->GetPosition();
    int64_t measure = 0;
    GameObject* unit = match.world->findNearestEnemyInRange(
        side, p, (flags & FLAG_AHEAD_ONLY) != 0, -1, b2Fixed::fromRaw(fixed(liveValue(MIN_TARGET_DISTANCE))),
        b2Fixed::fromRaw(fixed(liveValue(MAX_TARGET_SPEED))), measure);
    const int32_t range = fixed(liveValue(TARGET_RANGE));
    const b2Body* unitBody = physicalBodyOf(unit);
    int32_t raise = 0;
    if (unitBody != nullptr) {
        // Both sides are squared distances, which saves a root. A unit beyond the range ends the
        // search without trying the tower.
        if (fixedSquare64(range) < measure) {
            return false;
        }
        aim.unit = unit;
        aim.x = unitBody->GetPosition().x.raw();
        aim.y = unitBody->GetPosition().y.raw();
        aim.vx = unitBody->GetLinearVelocity().x.raw();
        // Aims above the unit by about a hundredth of the squared distance (655 / 65536), so at a
        // distance of 10 the raise is about 1. The clamp keeps a large 64-bit distance from
        // overflowing when narrowed.
        raise = fixedMul(static_cast<int32_t>(std::min<int64_t>(measure, INT32_MAX)), 655);
    } else {
        if ((flags & FLAG_TURRET) != 0) {
            return false;
        }
        const Match::Position front = match.getTeamTargetPosition(1 - (side & 1));
        // The sign is forced by side, so side 1 aims towards negative x and the other side towards
        // positive x.
        aim.x = side == 1 ? -fixedAbs(front.x) : fixedAbs(front.x);
        aim.y = match.getTowerLane(match.getFrontTowerLane(1 - (side & 1))).height;
        aim.vx = 0;
        // For the tower the range is checked across only, without the height.
        if (fixedAbs(aim.x - p.x.raw()) > range) {
            return false;
        }
    }
    aim.angle = CompUnitEmitter::aimAngleTowards(aim.x - p.x.raw(), aim.y + raise - p.y.raw());
    return true;
}

void CompUnitEmitter::turnBody(b2Body* body, int32_t angle) const
{
    // Each call covers about a tenth of the remaining angle (6553 / 65536), so the turn slows as
    // it nears its goal: from 0 towards 102943 the first step is 10293.
    const int32_t a = body->GetAngle().raw();
    body->SetTransform(body->GetPosition(), b2Fixed::fromRaw(a + fixedMul(angle - a, 6553)));
}

// Keeps a held target for as long as it has a body and stays ahead, and searches for a new one
// otherwise. The distance limits are not tested here for a held target; spawn does that when it
// fires.
void CompUnitEmitter::aimStep(Match& match, b2Body* body)
{
    const uint32_t flags = m_live[EMIT_FLAGS];
    if ((flags & FLAG_TRACK) == 0) {
        return;
    }
    const int side = emitterSide(body);
    const b2Vec2 p = body->GetPosition();
    if (m_target != nullptr) {
        const b2Body* t = physicalBodyOf(m_target);
        if (t == nullptr) {
            m_target = nullptr;
            m_targetSpeedX = 0;
            return;
        }
        // Averages the new speed with the old one to smooth sudden changes: from 0, a target
        // moving at 4 reads as 2, then 3, then 3.5.
        m_targetSpeedX = (t->GetLinearVelocity().x.raw() + m_targetSpeedX) >> 1;
        const int32_t tx = t->GetPosition().x.raw();
        // Side 1 faces negative x and the other side positive x, so a target that has passed the
        // emitter is dropped.
        if (side == 1 ? tx > p.x.raw() : tx <= p.x.raw()) {
            m_target = nullptr;
            m_targetSpeedX = 0;
            return;
        }
        if ((flags & FLAG_TURRET) != 0) {
            const int32_t dx = tx - p.x.raw();
            const int32_t dy = t->GetPosition().y.raw() - p.y.raw();
            const int64_t d2 = fixedSquare64(dx) + fixedSquare64(dy);
            const int32_t raise = fixedMul(static_cast<int32_t>(std::min<int64_t>(d2, INT32_MAX)), 655);
            turnBody(body, CompUnitEmitter::aimAngleTowards(dx, dy + raise));
        }
        return;
    }
    Aim aim;
    if (searchTarget(match, body, aim)) {
        const float angle = std::clamp(static_cast<float>(aim.angle) / 65536.0f, kEmitterPi / 2.0f, 1.5f * kEmitterPi);
        // Moves the stored angle a tenth of the way to the clamped goal per successful search. It
        // is for readers of aimAngle and the saved state; spawn works out its own heading.
        m_aimAngle += (angle - m_aimAngle) * 0.1f;
        if (aim.unit != m_target) {
            m_targetSpeedX = 0;
        }
        // An aim at the tower carries no unit, so m_target stays null and the next call searches
        // again.
        m_target = aim.unit;
        m_targetSpeedX = (aim.vx + m_targetSpeedX) >> 1;
        if ((flags & FLAG_TURRET) != 0) {
            turnBody(body, aim.angle);
        }
    } else {
        m_target = nullptr;
        if ((flags & FLAG_TURRET) != 0) {
            // With nothing to aim at, the turret drifts back to a quarter turn (102943 / 65536 is
            // about pi / 2) towards the side it faces.
            turnBody(body, side == 1 ? -102943 : 102943);
        }
    }
}

// Mode 1 fires a volley of UNIT_COUNT units per interval, up to MAX_EMITS volleys. Mode 2 is a
// spray of single units in which UNIT_COUNT is the total. Other modes do nothing here.
void CompUnitEmitter::tick(Match* match)
{
    GameObject* owner = getOwner();
    if (match == nullptr || match->world == nullptr || (owner->flags & (0x800u | 0x4000u)) != 0) {
        return;
    }
    const int32_t interval = tickCount(liveValue(EMIT_INTERVAL));
    const int32_t mode = static_cast<int32_t>(m_live[EMIT_MODE]);
    b2Body* body = physicalBodyOf(owner);
    if (mode == 1) {
        const float maxEmits = liveValue(MAX_EMITS);
        if ((m_live[EMIT_FLAGS] & FLAG_ENABLED) == 0 || (maxEmits > 0.0f && m_emitted >= maxEmits)) {
            // An idle emitter comes to rest at half its cycle.
            if (m_emitCounter != interval / 2) {
                ++m_emitCounter;
                if (m_emitCounter >= interval) {
                    m_emitCounter = 0;
                }
            }
            return;
        }
        ++m_emitCounter;
        if (owner->side == kBowSide && emitterBowLeaderHit(*match, owner)) {
            // A bow whose leader was hit fires twice as fast, alternating its angle.
            ++m_emitCounter;
            const bool even = std::fmod(std::round(m_emitted), 2.0f) == 0.0f;
            m_live[EMIT_ANGLE] = floatBits(even ? -0.4f : 0.4f);
        }
        // The counter keeps running while a tracking emitter has no unit to follow, so a long wait
        // is already paid off when one is found and it can fire on the next tick.
        if (((m_live[EMIT_FLAGS] & FLAG_TRACK) != 0 && m_target == nullptr) || m_emitCounter < interval) {
            if (body != nullptr) {
                aimStep(*match, body);
            }
            return;
        }
        // A failed spawn leaves the counter full, so the emitter tries again as soon as it has
        // another target instead of waiting out a new interval.
        if (spawn(*match, tickCount(liveValue(UNIT_COUNT)))) {
            m_emitCounter = 0;
            m_emitted += 1.0f;
        } else {
            m_target = nullptr;
            m_targetSpeedX = 0;
        }
        if (maxEmits != 0.0f && m_emitted >= maxEmits) {
            // Clearing the flag before the report means the emitter is already disabled when the
            // match hears that it is spent.
            m_live[EMIT_FLAGS] &= ~FLAG_ENABLED;
            match->groupSpawns.onEmitterSpent(*match, owner);
        }
    } else if (mode == 2) {
        if ((m_live[EMIT_FLAGS] & FLAG_ENABLED) == 0) {
            return;
        }
        if (++m_emitCounter < interval) {
            return;
        }
        // The first unit waits the full interval and the later ones come every 4 ticks: with an
        // interval of 60 the counter restarts at 56 and reaches 60 on the fourth tick. The unit is
        // counted whether or not its spawn succeeds.
        m_emitCounter = interval - 4;
        m_emitted += 1.0f;
        m_live[EMIT_ANGLE] = floatBits(emitterSprayAngle(match->random.randFloat()));
        spawn(*match, 1);
        if (m_emitted >= liveValue(UNIT_COUNT)) {
            m_live[EMIT_FLAGS] &= ~FLAG_ENABLED;
            match->groupSpawns.onEmitterSpent(*match, owner);
        }
    }
}

bool CompUnitEmitter::fire(Match& match)
{
    // Leaves the interval counter and the emitted count alone, so an emission asked for here does
    // not use up the limit or delay the next timed one.
    return spawn(match, tickCount(liveValue(UNIT_COUNT)));
}

// Returns false without a body, while disabled, or when a tracking emitter finds nothing in range.
// Otherwise it returns true, even if the unit system created no unit.
bool CompUnitEmitter::spawn(Match& match, int count)
{
    GameObject* owner = getOwner();
    b2Body* body = physicalBodyOf(owner);
    const uint32_t flags = m_live[EMIT_FLAGS];
    if (body == nullptr || (flags & FLAG_ENABLED) == 0) {
        return false;
    }
    const int unitType = tickCount(liveValue(UNIT_INDEX) + 0.5f);
    // An owner that is itself a unit looks up the spawned unit's level in the static data; any
    // other owner passes on its own level.
    const int level = owner->unitType >= 0 ? LogicStaticData::getUnitDisplayLevel(owner->unitType, owner->level, unitType)
                                           : owner->level;
    const int side = emitterSide(body);
    const b2Vec2 p = body->GetPosition();
    const int32_t bodyAngle = body->GetAngle().raw();
    int32_t a = fixed(liveValue(EMIT_ANGLE));
    Aim aim;
    bool haveAim = false;
    if ((flags & FLAG_TRACK) != 0) {
        if (const b2Body* t = physicalBodyOf(m_target)) {
            const int32_t dx = t->GetPosition().x.raw() - p.x.raw();
            const int32_t dy = t->GetPosition().y.raw() - p.y.raw();
            const int32_t range = fixed(liveValue(TARGET_RANGE));
            // The minimum distance is measured across only, while the range uses the full
            // distance. A held target outside either limit is released, and the caller sees a
            // failed emission.
            if (fixedAbs(dx) < fixed(liveValue(MIN_TARGET_DISTANCE)) ||
                fixedSquare64(dx) + fixedSquare64(dy) > fixedSquare64(range)) {
                m_target = nullptr;
                m_targetSpeedX = 0;
                return false;
            }
            aim.unit = m_target;
            aim.x = t->GetPosition().x.raw();
            aim.y = t->GetPosition().y.raw();
            haveAim = true;
        } else if (searchTarget(match, body, aim)) {
            haveAim = true;
        } else {
            return false;
        }
        // A turret fires along its turned body plus its own offset. Others aim above the target by
        // about a fifth of the distance across (13107 / 65536), so 10 across aims about 2 higher.
        a = (flags & FLAG_TURRET) != 0 ? bodyAngle + fixed(liveValue(EMIT_ANGLE))
                                        : CompUnitEmitter::aimAngleTowards(aim.x - p.x.raw(),
                                                          aim.y - p.y.raw() + fixedMul(fixedAbs(aim.x - p.x.raw()), 13107));
    }
    const int32_t spread = fixed(liveValue(SPREAD_ANGLE));
    // Several units fan out evenly over the spread: 3 units over 90 degrees step by 45 and leave
    // at -45, 0 and +45 around the heading. A single unit must skip the division, whose divisor
    // would be zero.
    const int32_t step = count >= 2 ? spread / (count - 1) : 0;
    int32_t h = a + ((flags & FLAG_RELATIVE) != 0 ? bodyAngle : 0) - spread / 2;
    const int32_t gravityY = match.world->physics().world()->GetGravity().y.raw();
    for (int i = 0; i < count; ++i) {
        int32_t sx = fixedSine(h);
        const int32_t sy = -fixedCosine(h);
        // An untracked angle is written for side 0 and is mirrored for side 1; a tracked heading
        // already points at a real position.
        if (side == 1 && (flags & FLAG_TRACK) == 0) {
            sx = -sx;
        }
        const int32_t recoil = fixed(liveValue(RECOIL_IMPULSE));
        if (recoil != 0 && (flags & FLAG_RECOIL_TO_ANIMATION) != 0) {
            if (owner->unitAnimation != nullptr) {
                static_cast<CompUnitAnimation*>(owner->unitAnimation)->pose().poseTriple[0] =
                    liveValue(RECOIL_IMPULSE);
            }
        } else if (recoil != 0 && body->GetType() == b2_dynamicBody) {
            body->SetAwake(true);
            // The owner is pushed against the launch direction by recoil over mass, once per unit
            // in the volley. A recoil of 4 on a mass of 2 takes 2 off its speed along that
            // direction.
            const int32_t inv = fixedDiv(65536, body->GetMass().raw());
            const b2Vec2 v = body->GetLinearVelocity();
            body->SetLinearVelocity(b2Vec2(b2Fixed::fromRaw(v.x.raw() + fixedMul(fixedMul(sx, -recoil), inv)),
                                           b2Fixed::fromRaw(v.y.raw() + fixedMul(fixedMul(sy, -recoil), inv))));
        }
        b2Vec2 at = p;
        int32_t vx = 0;
        int32_t vy = 0;
        if ((flags & FLAG_BALLISTIC) != 0) {
            const int32_t g = fixedAbs(static_cast<int32_t>((static_cast<int64_t>(gravityY) * 9) >> 15));
            int32_t targetX = haveAim ? aim.x : p.x.raw();
            const int32_t targetY = haveAim ? aim.y : p.y.raw();
            // The arc peaks 8 above the emitter, then falls to the target's height; a target 8 or
            // more above it leaves no fall. Multiplying by 1092 is about a division by 60, giving
            // speed per tick, and dividing by g gives ticks. Under gravity -10 and at equal height
            // this is about 153.6 ticks, or 151.6 after the two taken off below.
            vy = riseSpeed(8 * 65536, gravityY);
            const int32_t fall = riseSpeed(p.y.raw() - targetY + 8 * 65536, gravityY);
            const int32_t flight = fixedDiv(fixedMul(vy, 1092) + fixedMul(fall, 1092), g);
            // Fewer than three ticks of flight would divide by nothing: one tick is the least.
            const int32_t ticks = std::max(flight - 131072, 65536);
            if ((flags & FLAG_LEAD) != 0) {
                // Shifts the aim by the distance the target covers during the flight: a smoothed
                // speed of 1 over 151.6 ticks adds about 2.5.
                targetX += fixedMul(m_targetSpeedX / 60, ticks);
            }
            vx = fixedDiv(60 * (targetX - p.x.raw()), ticks);
            // Keeps the arc going forward at a speed of at least about 1, even when the target is
            // almost overhead or behind.
            if ((flags & FLAG_AHEAD_ONLY) != 0) {
                if (side == 0 && vx <= 0xFFFC) {
                    vx = 65536;
                } else if (side == 1 && vx > -0xFFFF) {
                    vx = -65536;
                }
            }
        } else {
            const int32_t distance = fixed(liveValue(SPAWN_DISTANCE));
            const int32_t speed = fixed(liveValue(LAUNCH_SPEED));
            // A straight launch starts away from the body's centre along the heading, whereas a
            // ballistic one starts at the centre.
            at = b2Vec2(b2Fixed::fromRaw(p.x.raw() + fixedMul(distance, sx)),
                        b2Fixed::fromRaw(p.y.raw() + fixedMul(distance, sy)));
            vx = fixedMul(speed, sx);
            vy = fixedMul(speed, sy);
        }
        if ((flags & FLAG_INHERIT_MOTION) != 0) {
            vx += body->GetLinearVelocity().x.raw();
            vy += body->GetLinearVelocity().y.raw();
        }
        GameObject* unit =
            match.unitSystem().createUnit(match, side, unitType, level, at.x.raw(), at.y.raw(), vx, vy, 0);
        if (unit != nullptr) {
            // Later units in a volley start with a little less health: at 500 health the first
            // three take 0, 5 and 10 damage.
            if ((flags & FLAG_STAGGER_DAMAGE) != 0 && i > 0) {
                unit->applyDamage(&match, i * (unit->health / 100), 1u, false);
            }
            unit->flags &= ~0x200u;
            if ((flags & FLAG_JOIN_GROUP) != 0) {
                joinCollisionGroup(unit, owner);
            }
            if (auto* physical = static_cast<CompPhysical*>(unit->physical)) {
                physical->live().flags |= 1u << 15;
                physical->applyCollisionFilter();
            }
            emitterHandOver(match, owner, unit, m_target);
            unit->age = owner->age;
            const float effect = liveValue(EMIT_EFFECT);
            if (effect >= 0.0f) {
                match.listener().onEffectAtObject(tickCount(effect), unit);
            }
        }
        h += step;
    }
    // The sound is reported once per emission, not once per unit.
    match.listener().onUnitSound(side, unitType, owner->unitType);
    return true;
}

void CompUnitEmitter::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[EMIT_FLAGS]);
    stream.WriteUInt32(m_live[EMIT_MODE]);
    // The loops depend on the enum's order: words 2 to 11 go here and words 12 to 14 after the
    // running state. Adding or moving a word changes the stream, and readState must change with
    // it.
    for (int i = UNIT_INDEX; i <= MAX_EMITS; ++i) {
        stream.WriteFloat(liveValue(i));
    }
    stream.WriteInt32(m_emitCounter);
    stream.WriteFloat(m_emitted);
    stream.WriteFloat(m_aimAngle);
    stream.WriteInt32(m_targetSpeedX);
    for (int i = MIN_TARGET_DISTANCE; i <= EMIT_EFFECT; ++i) {
        stream.WriteFloat(liveValue(i));
    }
}

// Restores the live words and leaves the saved ones as they are, so a later resetData replaces
// what was read here.
void CompUnitEmitter::readState(b2StateStream& stream)
{
    m_live[EMIT_FLAGS] = stream.ReadUInt32();
    m_live[EMIT_MODE] = stream.ReadUInt32();
    for (int i = UNIT_INDEX; i <= MAX_EMITS; ++i) {
        m_live[i] = floatBits(stream.ReadFloat());
    }
    m_emitCounter = stream.ReadInt32();
    m_emitted = stream.ReadFloat();
    m_aimAngle = stream.ReadFloat();
    m_targetSpeedX = stream.ReadInt32();
    for (int i = MIN_TARGET_DISTANCE; i <= EMIT_EFFECT; ++i) {
        m_live[i] = floatBits(stream.ReadFloat());
    }
}

} // namespace kv
