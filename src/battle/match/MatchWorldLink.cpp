/*
 * Answers the battle world's questions from the match's own state and passes its events on.
 * Binding resets players and teams and records whether everything was found; later calls read
 * those teams, the unit list or the unit system.
 */
#include "battle/match/MatchWorldLink.h"

#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/match/MatchUnitSystem.h"
#include "battle/objects/GameObject.h"

namespace kv {

Match* MatchWorldLink::getMatch()
{
    return &m_match;
}

void MatchWorldLink::bindLevelObjects(GameWorld& world)
{
    for (int i = 0; i < m_match.settings.playerCount && i < Match::MAX_PLAYERS; ++i) {
        m_match.players[i].reset(i);
    }
    bool complete = true;
    for (int side = 0; side < 2; ++side) {
        // The reset stands left of the && so that side 1 is still bound after side 0 has failed;
        // measureTowerLanes below runs regardless for the same reason.
        complete = m_match.teams[side].reset(&world, side) && complete;
    }
    m_complete = m_match.measureTowerLanes() && complete;
}

bool MatchWorldLink::getTeamObjects(int side, TeamObjects& out) const
{
    if (side != 0 && side != 1) {
        return false;
    }
    const MatchTeam& team = m_match.teams[side];
    out.level = team.level;
    for (int i = 0; i < MatchTeam::TOWER_SLOTS; ++i) {
        out.towers[i] = team.towerSlots[i].object;
    }
    out.leader = team.leaders.leader;
    out.secondLeader = team.leaders.leader2;
    out.bow = team.leaders.bow;
    out.tongue = team.leaders.tongue;
    return true;
}

const std::vector<GameObject*>* MatchWorldLink::getUnits() const
{
    // Hands out the match's own list, not a copy; null while the match has none.
    return m_match.units != nullptr ? &m_match.units->units() : nullptr;
}

void MatchWorldLink::updateUnits()
{
    m_match.unitSystem().updateUnits(m_match);
}

void MatchWorldLink::onUnitKilled(GameObject* unit, GameObject* killer)
{
    m_match.onUnitKilled(unit, killer);
}

void MatchWorldLink::onObjectRemoved(GameObject* object)
{
    // The index stays put after an erase because the next pair slides into that slot. The object
    // must still be alive here, since its flag is cleared and it is detached last.
    for (size_t i = 0; i < m_match.objectPairs.size();) {
        if (m_match.objectPairs[i].second == object) {
            object->flags &= ~0x40000u;
            m_match.objectPairs.erase(m_match.objectPairs.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    m_match.unitSystem().onObjectRemoved(m_match, object);
    object->detachFromMatch(&m_match);
}

void MatchWorldLink::onImpact(GameObject* object, GameObject* other, const ContactEvent& event)
{
    m_match.unitSystem().onImpact(m_match, object, other, event);
}

void MatchWorldLink::clearTowerSlots()
{
    for (MatchTeam& team : m_match.teams) {
        team.clearTowerSlots();
    }
}

} // namespace kv
