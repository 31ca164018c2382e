/*
 * Gives each hook of the unit layer a neutral answer, so a match can call them at any point
 * without a derived system: actions do nothing, queries return null, 0 or -1, and the mana rate is
 * read from the match.
 */
#include "battle/match/MatchUnitSystem.h"

#include "battle/match/Match.h"
#include "physics/common/b2StateStream.h"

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

void MatchUnitSystem::writeItemState(b2StateStream& stream, ObjectIndexOf, void*) const
{
    // An idle record has the same layout as a filled one: two bytes, eight words, then the object
    // index. readItemState must consume exactly this much, or whatever follows in the snapshot
    // would be read from the wrong place.
    stream.WriteByte(0);
    stream.WriteByte(0);
    for (int i = 0; i < 8; ++i) {
        stream.WriteInt32(0);
    }
    stream.WriteInt32(-1);
}

void MatchUnitSystem::readItemState(b2StateStream& stream, ObjectAt, void*)
{
    stream.ReadByte();
    stream.ReadByte();
    // Nine reads cover the eight words and the object index; the values are dropped.
    for (int i = 0; i < 9; ++i) {
        stream.ReadInt32();
    }
}

int32_t MatchUnitSystem::itemAnchorIndex(const b2World&) const
{
    return -1;
}

void MatchUnitSystem::restoreItemAnchor(b2World&, int32_t) {}

} // namespace kv
