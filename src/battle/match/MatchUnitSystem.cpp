#include "battle/match/MatchUnitSystem.h"

#include "battle/match/Match.h"

namespace kv {

MatchUnitSystem::~MatchUnitSystem() = default;

GameObject* MatchUnitSystem::createUnit(Match&, int, int, int, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    return nullptr;
}

void MatchUnitSystem::resolvePendingHits(Match&) {}
void MatchUnitSystem::clearPendingHits(Match&) {}
void MatchUnitSystem::tickManaState(Match&) {}

int32_t MatchUnitSystem::manaPerTick(const Match& match) const
{
    return match.manaPerTick;
}

void MatchUnitSystem::startItem(Match&, int, int, int, int32_t) {}
void MatchUnitSystem::forwardManaEvent(Match&, GameObject*, const b2Vec2&, int, int32_t) {}
void MatchUnitSystem::updateUnits(Match&) {}
void MatchUnitSystem::onTowerDestroyed(Match&, GameObject*) {}

int32_t MatchUnitSystem::itemUnitLevel(const Match&) const
{
    return 0;
}

void MatchUnitSystem::takeBoxPosition(Match&, GameObject*, GameObject*) {}
void MatchUnitSystem::onTetherCollected(Match&) {}
void MatchUnitSystem::onObjectRemoved(Match&, GameObject*) {}
void MatchUnitSystem::onImpact(Match&, GameObject*, GameObject*, const ContactEvent&) {}

AttackQueue* MatchUnitSystem::attackQueue()
{
    return nullptr;
}
void MatchUnitSystem::onMatchStop(Match&) {}

} // namespace kv
