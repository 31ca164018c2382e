#include "battle/units/UnitLayer.h"

#include "battle/match/Match.h"
#include "battle/units/UnitUpdate.h"
#include "foundation/battleconfig/BattleConfig.h"

namespace kv {

UnitLayer::UnitLayer(const PrototypeCatalogue* catalogue) : m_spawner(catalogue), m_itemEffect(m_spawner) {}

GameObject* UnitLayer::createUnit(Match& match, int side, int unitType, int level, int32_t x, int32_t y, int32_t vx,
                                  int32_t vy, int32_t angle)
{
    return m_spawner.spawnUnitType(match, side, unitType, level, x, y, vx, vy, angle);
}

void UnitLayer::tickManaState(Match& match)
{
    m_itemEffect.tick(match);
}

int32_t UnitLayer::manaPerTick(const Match& match) const
{
    return m_itemEffect.kind == ItemEffect::KIND_FURY ? BattleConfig::getManaFuryAddPerTick() : match.manaPerTick;
}

void UnitLayer::startItem(Match& match, int item, int parameter, int, int32_t strength)
{
    m_itemEffect.start(match, item, parameter, 0, strength);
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

void UnitLayer::onObjectRemoved(Match&, GameObject* object)
{
    // The burst box may go before it bursts; its record then names none.
    if (m_itemEffect.unit == object) {
        m_itemEffect.unit = nullptr;
    }
}

void UnitLayer::onMatchStop(Match&)
{
    m_itemEffect.clear();
}

} // namespace kv
