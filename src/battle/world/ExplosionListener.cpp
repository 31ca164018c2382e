/*
 * Turns each fixture a blast reaches into game effects. Slippery mode only flags objects of other
 * sides and starts a timed effect; otherwise the impulse is scaled, capped and added to the body's
 * velocity, and area damage may follow. hitSet carries the roots already damaged from one report
 * to the next, while the push applies per fixture.
 */
#include "battle/world/ExplosionListener.h"

#include "battle/common/BattleStats.h"
#include "battle/common/FixedConvert.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "battle/world/WorldMatch.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"

namespace kv {

namespace {

int32_t blastRarity(int32_t unitType)
{
    return unitType < 0 ? 0 : BattleConfig::getUnit(unitType).m_rarity;
}

int32_t blastSquare(b2Fixed v)
{
    // Squares 16.16 into 16.16: 2.0 is raw 131072 and gives 262144, which is 4.0.
    return static_cast<int32_t>((static_cast<int64_t>(v.raw()) * v.raw()) >> 16);
}

} // namespace

ExplosionListener::~ExplosionListener() = default;

int32_t ExplosionListener::slipperyTicks(int32_t unitType, int32_t level)
{
    const int32_t extra = level == BattleConfig::NO_LEVEL ? 0 : level;
    // At level 5 type 26 gives 210 ticks, the others 390.
    return unitType == 26 ? 150 + 12 * extra : 360 + 6 * extra;
}

void ExplosionListener::ReportImpulse(b2Fixture* fixture, b2Fixed&, b2Vec2& impulse, b2Vec2& point)
{
    b2Body* hit = fixture->GetBody();
    if (hit == body || exploder == nullptr) {
        return;
    }
    GameObject* target = toGameObject(fixture->GetUserData());
    if (target != nullptr && skipNeutral != 0 && target->side < 0) {
        return;
    }
    if (mode == MODE_SLIPPERY) {
        if (target != nullptr && target->side >= -1 && target->side != exploder->side) {
            target->flags |= GameObject::FLAG_SLIPPERY;
            if (world != nullptr) {
                world->addTimedEffect(target, false, slipperyTicks(exploder->unitType, exploder->level));
            }
        }
        return;
    }
    if (target != nullptr) {
        const b2Fixed factor = b2Fixed::fromRaw(getLevelDamageFactor(
            blastRarity(exploder->root->unitType), exploder->level, blastRarity(target->unitType), target->root->level));
        impulse.x = impulse.x * factor;
        impulse.y = impulse.y * factor;
    }
    // The sum is 64-bit because two 32-bit squares can overflow together.
    const int64_t length2 = static_cast<int64_t>(blastSquare(impulse.x)) + blastSquare(impulse.y);
    if (length2 > blastSquare(maxImpulse)) {
        impulse.Normalize();
        impulse.x = impulse.x * maxImpulse;
        impulse.y = impulse.y * maxImpulse;
    }
    if (target != nullptr && target->unitType >= 0) {
        // Applied after the cap, so resistance still counts on the strongest blasts: a capped 10
        // at factor 0.5 pushes with 5.
        const b2Fixed resist = b2Fixed::fromRaw(fixed(BattleConfig::getUnit(target->unitType).m_shockwaveResist));
        impulse.x = impulse.x * resist;
        impulse.y = impulse.y * resist;
    }
    if (hit->GetType() == b2_dynamicBody) {
        // The velocities are written directly, so the body must be woken by hand or a sleeping one
        // would not move.
        hit->m_flags |= b2Body::e_awakeFlag;
        hit->m_sleepTime = b2Fixed();
        const b2Vec2 j(impulse.x * b2Fixed::fromInt(60), impulse.y * b2Fixed::fromInt(60));
        const b2Vec2 c = hit->GetWorldCenter();
        hit->m_linearVelocity += j;
        hit->m_angularVelocity += j.y * (point.x - c.x) - j.x * (point.y - c.y);
    }
    if (noDamage != 0 || exploder->unitType < 1) {
        return;
    }
    const int32_t damage = BattleConfig::getUnitLevelStats(exploder->unitType, exploder->level).m_damageArea;
    if (damage == 0 || target == nullptr || target->side == exploder->side || hitSet.count(target->root) != 0) {
        return;
    }
    // Damage does not need a match; only the kill report does.
    if (target->applyDamage(match != nullptr ? match->getMatch() : nullptr, damage, 0, true) && match != nullptr) {
        match->onUnitKilled(target, exploder);
    }
    // Further fixtures or parts with this root take no more damage while it stays in the set.
    hitSet.insert(target->root);
}

} // namespace kv
