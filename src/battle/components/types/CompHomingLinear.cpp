/*
 * Steers a body each tick, in 16.16 fixed point, by one of several modes picked from the flags.
 * Wandering takes precedence over tracking, and tracking over the search for an enemy with its
 * lane or key object fallback. Tracking rewrites the velocity and ends the tick, while the other
 * modes choose a point and share one force calculation at the end. The tracked target is a raw
 * pointer set from outside, so removal, detaching and reset all clear it, and snapshots carry it
 * separately as an index.
 */
#include "battle/components/types/CompHomingLinear.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/SnapshotLinks.h"
#include "battle/components/types/ComponentMath.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitSystem.h"
#include "battle/units/AttackQueue.h"
#include "battle/world/BodyHelpers.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "physics/common/b2StateStream.h"

namespace kv {

CompHomingLinear::CompHomingLinear(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 10.0f, 0.5f});
}

void CompHomingLinear::resetData(GameWorld*)
{
    m_target = nullptr;
    copySavedToLive();
    m_reserved = 0;
}

void CompHomingLinear::onUnitRemoved(GameObject* unit)
{
    // Drops the pointer before it can outlive the unit; other units leave the target alone.
    if (unit == m_target) {
        m_target = nullptr;
    }
}

void CompHomingLinear::attachToMatch(Match* match)
{
    AttackQueue* queue = match != nullptr ? match->unitSystem().attackQueue() : nullptr;
    // Attaching and detaching both test the live flag, so it must hold the same value at both
    // calls for the listener to be removed again.
    if (queue != nullptr && (m_live[FLAGS] & FLAG_TRACKING) != 0) {
        queue->addListener(this);
    }
}

void CompHomingLinear::detachFromMatch(Match* match)
{
    m_target = nullptr;
    AttackQueue* queue = match != nullptr ? match->unitSystem().attackQueue() : nullptr;
    if (queue != nullptr && (m_live[FLAGS] & FLAG_TRACKING) != 0) {
        queue->removeListener(this);
    }
}

// Draws from the match's shared random sequence, so the number and order of draws affect whatever
// uses it next. Without a match the old point stays.
void CompHomingLinear::drawWanderPoint(Match* match)
{
    if (match == nullptr) {
        return;
    }
    // x in [-7.0, 7.0), y in (-7.5, -3.5]; x first.
    m_wander[0] = static_cast<int32_t>(match->random.rand(0xE0000)) - 0x70000;
    // A draw of 0 gives -3.5 and a draw of 0x20000 (2.0) gives -5.5.
    m_wander[1] = -0x38000 - static_cast<int32_t>(match->random.rand(0x40000));
}

int CompHomingLinear::onContact(Match* match, GameObject*, const ContactEvent&)
{
    // A contact replaces the wander point at once, without waiting for the periodic draw in tick.
    if ((m_live[FLAGS] & FLAG_WANDER) != 0) {
        drawWanderPoint(match);
    }
    return 0;
}

void CompHomingLinear::track(b2Body* body)
{
    b2Body* t = cm::bodyOf(m_target);
    if (t == nullptr) {
        m_target = nullptr;
        return;
    }
    const b2Vec2 v = body->GetLinearVelocity();
    const int32_t s = v.Length().raw();
    b2Vec2 d = t->GetPosition() - body->GetPosition();
    d.Normalize();
    const int64_t dx = fixedMul(d.x.raw(), s);
    const int64_t dy = fixedMul(d.y.raw(), s);
    if (body->GetType() == b2_staticBody) {
        return;
    }
    // Three quarters toward the target at full speed, a quarter of the old velocity.
    const int32_t wx = static_cast<int32_t>(((3 * dx) >> 2) + (v.x.raw() >> 2));
    // Moving at (4, 0) with the target straight above gives (1, 3), so a turn costs some speed,
    // while a target dead ahead keeps all 4. A body at rest stays at rest, because the pull is
    // scaled by the current speed.
    const int32_t wy = static_cast<int32_t>(((3 * dy) >> 2) + (v.y.raw() >> 2));
    // The velocity member is written directly below, so the static check and the waking that
    // Box2D's SetLinearVelocity would do are done by hand.
    if (WrapInt::add(fixedMul(wx, wx), fixedMul(wy, wy)) >= 1 && !body->IsAwake()) {
        body->SetAwake(true);
    }
    body->m_linearVelocity = cm::vec(wx, wy);
}

void CompHomingLinear::tick(Match* match)
{
    GameObject* owner = getOwner();
    const uint32_t flags = m_live[FLAGS];
    b2Body* body = cm::bodyOf(owner);
    if ((flags & FLAG_ENABLED) == 0 || cm::isInactive(owner) || body == nullptr || match == nullptr ||
        match->world == nullptr) {
        return;
    }
    if ((flags & FLAG_ONLY_TOUCHING) != 0 && !isTouchingSolid(body)) {
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    int32_t ex = 0;
    int32_t ey = 0;
    const b2Vec2 p = body->GetPosition();
    if ((flags & FLAG_WANDER) != 0) {
        // The point lasts 360 ticks of the owner's age unless a contact replaces it sooner.
        if (owner->age % WANDER_TICKS == 0) {
            drawWanderPoint(match);
        }
        x = m_wander[0];
        y = m_wander[1];
    } else if ((flags & FLAG_TRACKING) != 0) {
        track(body);
        return;
    } else {
        GameObject* q = nullptr;
        if ((flags & FLAG_NO_SEARCH) == 0) {
            int64_t d2 = 0;
            q = match->world->findNearestEnemy(owner->side, p, (flags & FLAG_AHEAD_ONLY) != 0, -1, d2);
        }
        if ((flags & FLAG_BOOST) != 0) {
            // Restored from the saved word each tick, because the branches below overwrite the
            // live speed with 4.0 after a recent hit or when no enemy is found.
            m_live[HOMING_SPEED] = m_saved[HOMING_SPEED];
            if (owner->ticksSinceHit < BattleConfig::getUnit(owner->unitType).m_hitInterval) {
                // Just hit: back to the lane at a steady speed.
                m_live[HOMING_SPEED] = floatBits(4.0f);
                q = nullptr;
            }
        }
        b2Body* qb = cm::bodyOf(q);
        if (qb != nullptr) {
            x = qb->GetPosition().x.raw();
            y = qb->GetPosition().y.raw();
            ex = qb->GetLinearVelocity().x.raw();
            ey = qb->GetLinearVelocity().y.raw();
        } else {
            if ((flags & FLAG_BOOST) != 0) {
                m_live[HOMING_SPEED] = floatBits(4.0f);
            }
            if ((flags & FLAG_KEY_OBJECT) != 0) {
                const Match::Position key = match->getTeamTargetPosition(1 - owner->side);
                int32_t level = WrapInt::add(key.y, 0x40000);
                // The aim is 4.0 above the key object but not below -2.0, and then not above the
                // body itself, so this branch never steers upwards. With the key at -8, a body at
                // 3 aims for -2 and a body at -5 stays level.
                level = level > -0x20000 ? level : -0x20000;
                y = level < p.y.raw() ? level : p.y.raw();
            } else {
                y = match->getTowerLane(match->findClosestLane(p.y.raw(), 2, nullptr)).height;
            }
            x = owner->side == 1 ? WrapInt::sub(0, match->attackLineX()) : match->attackLineX();
        }
    }
    int32_t ux = WrapInt::sub(x, p.x.raw());
    int32_t uy = WrapInt::sub(y, p.y.raw());
    // Adds one second of the enemy's motion: an enemy 6 to the right moving at -2 is aimed at 4 to
    // the right. The velocity is zero in the wander and fallback cases, so the flag changes
    // nothing there.
    if ((flags & FLAG_LEAD) != 0) {
        ux = WrapInt::add(ux, ex);
        uy = WrapInt::add(uy, ey);
    }
    // Clearing an axis before normalizing gives the other axis the full pull: (3, 4) becomes (0,
    // 1), not (0, 0.8).
    if ((flags & FLAG_NO_HORIZONTAL) != 0) {
        ux = 0;
    }
    if ((flags & FLAG_NO_VERTICAL) != 0) {
        uy = 0;
    }
    b2Vec2 u = cm::vec(ux, uy);
    u.Normalize();
    if (!cm::wakeDynamic(body)) {
        return;
    }
    const int32_t d = fixed(liveValue(HOMING_SPEED));
    const int32_t e = fixed(liveValue(HOMING_DAMPING));
    const int32_t m = body->GetMass().raw();
    const b2Vec2 v = body->GetLinearVelocity();
    // HOMING_SPEED acts as an acceleration, and multiplying by the mass makes it the same for
    // light and heavy bodies. With the defaults 10 and 0.5, the pull is 10 at rest and fades to
    // zero at speed 20, where damping cancels it.
    cm::addForce(body, fixedMul(m, WrapInt::sub(fixedMul(u.x.raw(), d), fixedMul(v.x.raw(), e))),
                 fixedMul(m, WrapInt::sub(fixedMul(u.y.raw(), d), fixedMul(v.y.raw(), e))));
}

void CompHomingLinear::writeLinks(b2StateStream& stream, const SnapshotLinkIndex& index) const
{
    // A pointer means nothing once the snapshot is loaded elsewhere, so an index stands for it.
    stream.WriteInt32(m_target != nullptr ? index.objectIndex(m_target) : -1);
}

void CompHomingLinear::readLinks(b2StateStream& stream, const SnapshotLinkTable& table)
{
    m_target = table.objectAt(stream.ReadInt32());
}

void CompHomingLinear::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[FLAGS]);
    stream.WriteFloat(liveValue(HOMING_SPEED));
    stream.WriteFloat(liveValue(HOMING_DAMPING));
    stream.WriteInt32(m_wander[0]);
    stream.WriteInt32(m_wander[1]);
    stream.WriteInt32(m_reserved);
    // The saved speed travels too, because boost mode copies it back into the live word each tick.
    stream.WriteFloat(savedValue(HOMING_SPEED));
}

// Does not touch the tracked target, which readLinks restores.
void CompHomingLinear::readState(b2StateStream& stream)
{
    m_live[FLAGS] = stream.ReadUInt32();
    m_live[HOMING_SPEED] = floatBits(stream.ReadFloat());
    m_live[HOMING_DAMPING] = floatBits(stream.ReadFloat());
    m_wander[0] = stream.ReadInt32();
    m_wander[1] = stream.ReadInt32();
    m_reserved = stream.ReadInt32();
    m_saved[HOMING_SPEED] = floatBits(stream.ReadFloat());
}

} // namespace kv
