/*
 * Pushes a body along x up to a walking speed, then steers it vertically towards the nearest
 * enemy's height. Walking and the gravity update come first in tick, so they still happen when
 * there is no enemy body to steer by.
 */
#include "battle/components/types/CompMinion.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/types/ComponentMath.h"
#include "battle/match/Match.h"
#include "battle/world/GameWorld.h"
#include "physics/common/b2StateStream.h"

namespace kv {

CompMinion::CompMinion(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1, 0, 2.0f, 0.01f, 20.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f});
}

void CompMinion::tick(Match* match)
{
    GameObject* owner = getOwner();
    b2Body* body = cm::bodyOf(owner);
    if ((m_live[FLAGS] & FLAG_ENABLED) == 0 || cm::isInactive(owner) || body == nullptr || match == nullptr ||
        match->world == nullptr) {
        return;
    }
    const int side = owner->side;
    int64_t d2 = 0;
    GameObject* q = match->world->findNearestEnemy(side, body->GetPosition(), true, -1, d2);
    const int32_t vx = body->GetLinearVelocity().x.raw();
    if (side == 1) {
        // Same limit as the other side, mirrored: -0x3FFFF is the last raw value slower than -4.0,
        // so neither side is pushed at exactly 4.0.
        if (vx >= -0x3FFFF && cm::wakeDynamic(body)) {
            cm::addForce(body, -WALK_FORCE, 0);
        }
    } else if (vx < WALK_SPEED && cm::wakeDynamic(body)) {
        cm::addForce(body, WALK_FORCE, 0);
    }
    match->updateWalkGravity(body, 1 - side);
    b2Body* qb = cm::bodyOf(q);
    if (qb == nullptr) {
        return;
    }
    // With x at 0, normalising keeps only up or down, so the steering force does not grow with the
    // height difference.
    b2Vec2 d = cm::vec(0, WrapInt::sub(qb->GetPosition().y.raw(), body->GetPosition().y.raw()));
    d.Normalize();
    if (!cm::wakeDynamic(body)) {
        return;
    }
    const int32_t f = fixed(liveValue(STEER_FORCE));
    const int32_t g = fixed(liveValue(STEER_DAMPING));
    const int32_t m = body->GetMass().raw();
    const int32_t vy = body->GetLinearVelocity().y.raw();
    // Scaling by mass gives light and heavy bodies the same acceleration. With the defaults, mass
    // 1, an enemy above and vy = 1.0, the force is about 2.0 - 0.01 = 1.99.
    cm::addForce(body, fixedMul(m, fixedMul(d.x.raw(), f)), fixedMul(m, WrapInt::sub(fixedMul(d.y.raw(), f), fixedMul(vy, g))));
}

void CompMinion::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[FLAGS]);
    stream.WriteUInt32(m_live[MINION_MODE]);
    stream.WriteFloat(liveValue(STEER_FORCE));
    stream.WriteFloat(liveValue(STEER_DAMPING));
}

void CompMinion::readState(b2StateStream& stream)
{
    m_live[FLAGS] = stream.ReadUInt32();
    m_live[MINION_MODE] = stream.ReadUInt32();
    m_live[STEER_FORCE] = floatBits(stream.ReadFloat());
    m_live[STEER_DAMPING] = floatBits(stream.ReadFloat());
}

} // namespace kv
