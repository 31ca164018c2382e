/*
 * Passes the match's calls and events on to the spawner, the attack queue and the item effect,
 * which hold the state, and to UnitUpdate and the match's unit list for the rest. createUnit leads
 * to the spawner, impacts go to the queue that resolvePendingHits ticks, and tickManaState
 * advances the item. The removal of an object has to be told here, so that the item effect does
 * not keep pointing at it.
 */
#include "battle/units/UnitLayer.h"

#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/units/UnitUpdate.h"
#include "foundation/battleconfig/BattleConfig.h"

namespace kv {

// m_itemEffect is built from m_spawner, which must therefore stay declared before it.
UnitLayer::UnitLayer(const PrototypeCatalogue* catalogue) : m_spawner(catalogue), m_itemEffect(m_spawner) {}

GameObject* UnitLayer::createUnit(Match& match, int side, int unitType, int level, int32_t x, int32_t y, int32_t vx,
                                  int32_t vy, int32_t angle)
{
    return m_spawner.spawnUnitType(match, side, unitType, level, x, y, vx, vy, angle);
}

void UnitLayer::resolvePendingHits(Match& match)
{
    m_attacks.tick(match);
}

void UnitLayer::clearPendingHits(Match&)
{
    m_attacks.clear();
}

void UnitLayer::tickManaState(Match& match)
{
    m_itemEffect.tick(match);
}

int32_t UnitLayer::manaPerTick(const Match& match) const
{
    // Fury replaces the match's own rate instead of adding to it.
    return m_itemEffect.kind == ItemEffect::KIND_FURY ? BattleConfig::getManaFuryAddPerTick() : match.manaPerTick;
}

void UnitLayer::startItem(Match& match, int item, int parameter, int, int32_t strength)
{
    // The caller's fourth argument is not used; 0 goes on in its place.
    m_itemEffect.start(match, item, parameter, 0, strength);
}

void UnitLayer::forwardManaEvent(Match& match, GameObject* object, const b2Vec2& point, int kind, int32_t ground)
{
    if (match.units != nullptr) {
        match.units->groundShockWave(object, point, kind, ground);
    }
}

void UnitLayer::updateUnits(Match& match)
{
    UnitUpdate::tick(match);
}

int32_t UnitLayer::itemUnitLevel(const Match&) const
{
    return m_itemEffect.level;
}

void UnitLayer::takeBoxPosition(Match& match, GameObject* box, GameObject*)
{
    m_itemEffect.onBurstUnitKilled(match, box);
}

void UnitLayer::onTetherCollected(Match&)
{
    m_itemEffect.onTetherCollected();
}

void UnitLayer::onObjectRemoved(Match& match, GameObject* object)
{
    m_attacks.onObjectRemoved(match, object);
    // The burst box may go before it bursts; its record then names none.
    if (m_itemEffect.unit == object) {
        m_itemEffect.unit = nullptr;
    }
}

void UnitLayer::onImpact(Match& match, GameObject* object, GameObject* other, const ContactEvent& event)
{
    if (object != nullptr) {
        m_attacks.onImpact(match, *object, other, event);
    }
}

void UnitLayer::onMatchStop(Match&)
{
    m_attacks.clear();
    m_itemEffect.clear();
}

} // namespace kv
