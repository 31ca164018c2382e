/*
 * Runs a melee swing as a strike line that crosses the circle around the unit, in 16.16 fixed
 * point where 65536 is 1.0. startSwing rewinds the phase and forgets earlier hits, tick advances
 * the phase and strikes what the line meets, and stopSwing ends it. The set of hit ids is shared
 * by these steps and limits an object to one strike per swing. The swing state also goes through
 * the snapshot, whose reader must follow the writer's order.
 */
#include "battle/components/types/CompFighter.h"

#include "battle/common/FixedConvert.h"
#include "battle/common/FixedSteps.h"
#include "battle/components/CompPhysical.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/objects/GameObject.h"
#include "battle/world/BodyHelpers.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/joints/b2Joint.h"

namespace kv {

CompFighter::CompFighter(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    // The values follow the order of Word: no offset, radius 2.5, strength 4 and shock value 10.
    setDefaults({fileFlag(withDefaults), 0.0f, 0.0f, 2.5f, 4.0f, 10.0f});
}

void CompFighter::resetData(GameWorld*)
{
    copySavedToLive();
    // The phase can keep its old value, because tick ignores it while no swing runs and startSwing
    // rewrites it.
    m_swinging = 0;
}

void CompFighter::startSwing()
{
    m_swinging = 1;
    m_swingPhase = -98304;  // -1.5: the wind-up before the sweep
    m_hitIds.clear();
}

void CompFighter::stopSwing()
{
    m_swinging = 0;
    m_swingPhase = 0;
    if ((m_live[FIGHT_FLAGS] & FLAG_SWING) != 0) {
        m_hitIds.clear();
    }
}

namespace {

bool fighterJoined(b2Body* a, const b2Body* b)
{
    // Box2D lists a joint with both of its bodies, so walking one body's edges is enough.
    for (b2JointEdge* e = a->GetJointList(); e != nullptr; e = e->next) {
        if (e->other == b) {
            return true;
        }
    }
    return false;
}

} // namespace

int CompFighter::onContact(Match*, GameObject*, const ContactEvent&)
{
    return 0;
}

void CompFighter::tick(Match* match)
{
    if (m_swinging == 0 || (m_live[FIGHT_FLAGS] & FLAG_SWING) == 0 || match == nullptr || match->world == nullptr) {
        return;
    }
    const int32_t p = m_swingPhase;
    // Advanced before the body check below, so a swing still runs out on time while the owner has
    // no body.
    m_swingPhase = p + 3932;
    // The phase gains about 0.06 a tick. Ticks 1 to 25 see -98304 up to -3936 and return here;
    // tick 26 sees -4 and is the first to strike.
    if (p < -3932) {
        return;
    }
    if (p > 61603) {
        stopSwing();
        return;
    }
    GameObject* owner = getOwner();
    auto* physical = static_cast<CompPhysical*>(owner->physical);
    b2Body* body = physicalBodyOf(owner);
    if (body == nullptr) {
        return;
    }
    const int32_t radius = fixed(liveValue(STRIKE_RADIUS));
    const int32_t px = body->GetPosition().x.raw() + fixed(liveValue(STRIKE_OFFSET_X));
    const int32_t py = body->GetPosition().y.raw() + fixed(liveValue(STRIKE_OFFSET_Y));
    // The strikes use the advanced phase, which runs from 3928 (0.06) to 62908 (0.96).
    const int32_t q = p + 3932;
    const bool left = physical->mirrored() == 1;
    // The line covers the full diameter. With radius 2.5 it starts 2.2 behind the centre and ends
    // 2.3 in front of it; a mirrored unit sweeps the other way.
    const int32_t sweep = fixedMul(2 * radius, q);
    const int32_t sweepX = left ? px + radius - sweep : px - radius + sweep;
    // Early hits push almost straight up and late ones close to 45 degrees forward.
    b2Vec2 push(b2Fixed::fromRaw(q), b2Fixed::fromRaw(65536));
    push.Normalize();
    if (left) {
        push.x = -push.x;
    }
    // The push grows with the phase, from about 65 to 1037. The largest raw value, 67940640, still
    // fits 32 bits.
    const int32_t strength = 1080 * q;
    const int32_t damage = BattleConfig::getUnitLevelStats(owner->unitType, owner->level).m_damageArea;
    auto strike = [&](GameObject* other) {
        b2Body* otherBody = physicalBodyOf(other);
        if (other == owner || otherBody == nullptr) {
            return;
        }
        const int32_t half = fixed(other->initialTransform.scale[0]) / 2;
        const int32_t ox = otherBody->GetPosition().x.raw();
        const int32_t oy = otherBody->GetPosition().y.raw();
        const int32_t dx = ox - sweepX;
        // A hit needs three things: the line lies within the object's half width, the object's top
        // is no more than 1.0 below the strike centre, and the two circles overlap. Comparing
        // squares avoids a root, and negating in 64 bits keeps the smallest int32 from
        // overflowing.
        if ((dx < 0 ? -static_cast<int64_t>(dx) : dx) > half || oy + half < py - 65536 ||
            fixedSquare64(radius + half) < fixedSquare64(oy - py) + fixedSquare64(ox - px)) {
            return;
        }
        const int16_t id = static_cast<int16_t>(other->id);
        if (m_hitIds.count(id) != 0) {
            return;
        }
        // Something jointed to the owner is not pushed, but the damage below still applies to it
        // if it is on another side. Objects of the owner's side are pushed without damage.
        if (!fighterJoined(body, otherBody) && otherBody->GetType() == b2_dynamicBody) {
            otherBody->SetAwake(true);
            otherBody->ApplyForceToCenter(b2Vec2(b2Fixed::fromRaw(fixedMul(strength, push.x.raw())),
                                                 b2Fixed::fromRaw(fixedMul(strength, push.y.raw()))),
                                          true);
        }
        if (other->side != owner->side && other->applyDamage(match, damage, 0u, true)) {
            match->onUnitKilled(other, owner);
        }
        m_hitIds.insert(id);
    };
    for (GameObject* other : match->world->objects()) {
        strike(other);
    }
    // An object present in both lists is struck once, because the first pass has already recorded
    // its id.
    if (match->units != nullptr) {
        for (GameObject* other : match->units->units()) {
            strike(other);
        }
    }
}

void CompFighter::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[FIGHT_FLAGS]);
    for (int i = STRIKE_OFFSET_X; i <= SHOCK_VALUE; ++i) {
        stream.WriteFloat(liveValue(i));
    }
    stream.WriteInt32(m_swinging);
    stream.WriteInt32(m_swingPhase);
    stream.WriteInt32(static_cast<int32_t>(m_hitIds.size()));
    // The set iterates in ascending order, so equal sets write equal bytes.
    for (int16_t id : m_hitIds) {
        stream.WriteInt16(id);
    }
}

void CompFighter::readState(b2StateStream& stream)
{
    m_live[FIGHT_FLAGS] = stream.ReadUInt32();
    for (int i = STRIKE_OFFSET_X; i <= SHOCK_VALUE; ++i) {
        m_live[i] = floatBits(stream.ReadFloat());
    }
    m_swinging = stream.ReadInt32();
    m_swingPhase = stream.ReadInt32();
    const int32_t n = stream.ReadInt32();
    // Two bytes an id: a count past the bytes left fails the record.
    if (n < 0 || static_cast<int64_t>(n) * 2 > stream.GetRemaining()) {
        // An empty set needs no bytes, so a count of 0 is not a failure.
        if (n != 0) {
            stream.SetFailed();
        }
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        m_hitIds.insert(stream.ReadInt16());
    }
}

} // namespace kv
