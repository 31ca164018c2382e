#include "battle/match/MatchUnitList.h"

#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"

namespace kv {

void MatchUnitList::create()
{
    m_nextUnitId = 1;
    m_units.clear();
    m_units.reserve(128);
    for (float& v : intensity) {
        v = 0.0f;
    }
    introSound = SoundHandle();
}

int MatchUnitList::countSide(int side) const
{
    int count = 0;
    for (const GameObject* unit : m_units) {
        if (unit->side == side) {
            ++count;
        }
    }
    return count;
}

void MatchUnitList::releaseAll(GameWorld* world)
{
    for (GameObject* unit : m_units) {
        if (world != nullptr) {
            world->destroyObject(unit);
        }
    }
    m_units.clear();
    m_units.shrink_to_fit();
    m_pendingRemovals.clear();
    m_nextUnitId = 0;
}

void MatchUnitList::destroy()
{
    m_pendingRemovals.clear();
    m_pendingRemovals.shrink_to_fit();
    m_units.clear();
    m_units.shrink_to_fit();
}

bool MatchUnitList::removeUnit(GameWorld* world, GameObject* object)
{
    for (size_t i = 0; i < m_units.size(); ++i) {
        if (m_units[i] != object) {
            continue;
        }
        m_units[i] = m_units.back();
        m_units.pop_back();
        if (world != nullptr) {
            world->destroyObject(object);
        }
        return true;
    }
    return false;
}

} // namespace kv
