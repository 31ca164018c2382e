/*
 * Turns each impulse a blast reports into force and torque on the struck body. ReportImpulse
 * points the impulse along the attacker's facing, scales it by level, limits it, and only then
 * adds it to the body, so the limit also holds back a level bonus. The public fields must be set
 * before the blast runs.
 */
#include "battle/units/FightShockWaveListener.h"

#include "battle/common/BattleStats.h"
#include "battle/objects/GameObject.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/util/WrapInt.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"

namespace kv {

namespace {

// Unit type 0 attacking counts as rarity 0 whatever its table says; as a
// victim it keeps its own.
int32_t shockSourceRarity(int32_t unitType)
{
    return unitType == 0 ? 0 : BattleConfig::getUnit(unitType).m_rarity;
}

int32_t shockTargetRarity(int32_t unitType)
{
    return unitType < 0 ? 0 : BattleConfig::getUnit(unitType).m_rarity;
}

} // namespace

FightShockWaveListener::~FightShockWaveListener() = default;

void FightShockWaveListener::ReportImpulse(b2Fixture* fixture, b2Fixed&, b2Vec2& impulse, b2Vec2& point)
{
    b2Body* body = fixture->GetBody();
    if (body == excludedBody) {
        return;
    }
    const GameObject* victim = toGameObject(fixture->GetUserData());
    // Dropping the sign first means a victim behind the attacker is pushed the same way as one in
    // front.
    impulse.x = b2Abs(impulse.x) * direction;
    // A body without an object has no level: no advantage either way.
    int32_t factor = b2Fixed::kOne;
    if (victim != nullptr && source != nullptr) {
        // The victim's type comes from the struck object itself but its level from its root; for
        // the attacker it is the other way round.
        factor = getLevelDamageFactor(shockSourceRarity(source->root->unitType), source->level,
                                      shockTargetRarity(victim->unitType), victim->root->level);
    }
    impulse.x = impulse.x * b2Fixed::fromRaw(factor);
    impulse.y = impulse.y * b2Fixed::fromRaw(factor);

    const b2Fixed mass = body->GetMass();
    const b2Fixed cap = mass * impulseLimit;
    const b2Fixed squared = impulse.x * impulse.x + impulse.y * impulse.y;
    if (squared / mass > cap * cap) {
        // At unit length, multiplying by cap sets the size and keeps the direction.
        impulse.Normalize();
        impulse.x = cap * impulse.x;
        impulse.y = cap * impulse.y;
    }
    if (body->GetType() != b2_dynamicBody) {
        return;
    }
    // Box2D doesn't integrate forces on sleeping bodies, so the push would be lost without this.
    if ((body->m_flags & b2Body::e_awakeFlag) == 0) {
        body->m_flags |= b2Body::e_awakeFlag;
        body->m_sleepTime = b2Fixed();
    }
    constexpr b2Fixed kPerTick = b2Fixed::fromRaw(3932160);  // 60.0: the impulse spread over one tick
    // An impulse of 2.0 adds a force of 120.0, which over 1/60 second gives 2.0 back.
    body->m_force.x += impulse.x * kPerTick;
    body->m_force.y += impulse.y * kPerTick;
    const b2Vec2 c = body->GetWorldCenter();
    const b2Fixed jy60 = b2Fixed::fromRaw(WrapInt::mul(impulse.y.raw(), 60));
    const b2Fixed jx60 = b2Fixed::fromRaw(WrapInt::mul(impulse.x.raw(), 60));
    // Lever arm cross force: a push to the right above the centre gives a negative, clockwise
    // torque.
    body->m_torque += jy60 * (point.x - c.x) - jx60 * (point.y - c.y);
}

} // namespace kv
