/*
 * Decides whether one unit's contact with another is a stomp, and pushes the target of a melee
 * hit. isStompHit only tests; checkStomp adds a caller-owned list of recent hits, which it prunes
 * and extends. applyHitImpulse writes straight into the force of the target's body, so the push
 * shows once the physics step integrates it. Quantities are 16.16 integers multiplied in 64 bits.
 */
#include "battle/units/MeleeHits.h"

#include "battle/common/BattleStats.h"
#include "battle/common/FixedConvert.h"
#include "battle/objects/GameObject.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "physics/dynamics/b2Body.h"

namespace kv {

namespace {

int32_t meleeSquare(int32_t v)
{
    return static_cast<int32_t>((static_cast<int64_t>(v) * v) >> 16);
}

// One axis of the knockback: ((a * b) >> 32) * 60.0 >> 16, in 64 bits,
// arithmetic shifts, low 32 bits kept.
int32_t knockbackForce(int64_t a, int64_t b)
{
    // A 32.32 fraction times a 16.16 value has 48 fraction bits, so the shift by 32 brings it back
    // to 16.16. For 0.3 and 1.0 this gives 0x4CCC, and times 60 about 18.0.
    const int64_t impulse = (a * b) >> 32;
    return static_cast<int32_t>((impulse * 0x3C0000) >> 16);
}

} // namespace

b2Body* meleeBodyOf(const GameObject* object)
{
    return object != nullptr && object->physical != nullptr ? static_cast<CompPhysical*>(object->physical)->getBody()
                                                            : nullptr;
}

bool isStompHit(const b2Vec2& contactPoint, const b2Vec2& bodyPosition, const int32_t velocity[2])
{
    const uint32_t speed2 = static_cast<uint32_t>(meleeSquare(velocity[1])) +
                            static_cast<uint32_t>(meleeSquare(velocity[0]));
    // Exactly 8.0 passes: 0x80000 squares to 0x400000, one above the bound.
    return contactPoint.y < bodyPosition.y && velocity[1] < 0x10000 && static_cast<int32_t>(speed2) > 0x3FFFFF;
}

bool checkStomp(int32_t tick, const b2Vec2& contactPoint, const b2Vec2& bodyPosition, const int32_t velocity[2],
                std::vector<CompPhysical::RecentHit>& hits, int16_t unitId)
{
    const bool ok = isStompHit(contactPoint, bodyPosition, velocity);
    for (size_t i = 0; i < hits.size();) {
        const uint32_t age = static_cast<uint32_t>(tick) - static_cast<uint16_t>(hits[i].tick);
        // An age of 60 still blocks the id, 61 drops the entry.
        if (age >= 61u) {
            hits.erase(hits.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // The entry found keeps its old tick, so a refused contact does not lengthen the wait.
        if (hits[i].unitId == unitId) {
            return false;
        }
        ++i;
    }
    if (!ok) {
        return false;
    }
    hits.push_back({unitId, static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(tick)))});
    return true;
}

void applyHitImpulse(const GameObject& attacker, const GameObject& target, int32_t scale)
{
    const UnitConfig& unit = BattleConfig::getUnit(attacker.root->unitType);
    if (unit.m_hitDamageImpulse == 0.0f) {
        return;
    }
    b2Body* body = meleeBodyOf(&target);
    if (body == nullptr || body->GetType() != b2_dynamicBody) {
        return;
    }
    const int32_t factor = getLevelDamageFactor(unit.m_rarity, attacker.level,
                                                BattleConfig::getUnit(target.root->unitType).m_rarity, target.level);
    // A sleeping body is not integrated, so it is woken first, or the force would do nothing.
    body->m_flags |= b2Body::e_awakeFlag;
    body->m_sleepTime = b2Fixed();
    const int32_t impulse =
        static_cast<int32_t>((static_cast<int64_t>(scale) * fixed(unit.m_hitDamageImpulse)) >> 16);
    const int64_t f = static_cast<int32_t>((static_cast<int64_t>(impulse) * factor) >> 16);
    constexpr int64_t kThreeTenths = 0x4CCC0000;  // 0.3 in 32.32
    const int64_t away = attacker.side == 1 ? -kThreeTenths : kThreeTenths;
    // Added rather than set, so hits in the same tick add up.
    body->m_force.x += b2Fixed::fromRaw(knockbackForce(away, f));
    body->m_force.y += b2Fixed::fromRaw(knockbackForce(f, kThreeTenths));
}

} // namespace kv
