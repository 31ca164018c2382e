#include "battle/components/types/CompCollectable.h"

#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/match/MatchUnitSystem.h"
#include "battle/objects/GameObject.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/contacts/b2Contact.h"

namespace kv {

CompCollectable::CompCollectable(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1, 0});
}

void CompCollectable::onPreSolve(Match* match, GameObject* other, b2Contact* contact, const b2Manifold*)
{
    if (match == nullptr || other == nullptr || (m_live[FLAGS] & FLAG_ARMED) == 0) {
        return;
    }
    // Neutral objects and scenery never collect.
    const int side = other->side;
    if (side < 0) {
        return;
    }
    contact->SetEnabled(false);
    // What the file authored counts, not a live word changed since.
    match->applyItem(side, static_cast<int32_t>(m_saved[ITEM]));
    m_live[FLAGS] &= ~FLAG_ARMED;
    match->unitSystem().onTetherCollected(*match);
    if (match->units != nullptr) {
        match->units->scheduleRemoval(getOwner(), 0);
    }
}

void CompCollectable::writeState(b2StateStream& s) const
{
    s.WriteUInt32(m_live[FLAGS]);
    s.WriteUInt32(m_live[ITEM]);
}

void CompCollectable::readState(b2StateStream& s)
{
    m_live[FLAGS] = s.ReadUInt32();
    m_live[ITEM] = s.ReadUInt32();
}

} // namespace kv
