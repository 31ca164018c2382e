#pragma once

#include "battle/world/WorldMatch.h"

namespace kv {

class Match;

// What the battle world asks of its match, answered by the match.
class MatchWorldLink : public WorldMatch {
public:
    explicit MatchWorldLink(Match& match) : m_match(match) {}

    Match* getMatch() override;
    void bindLevelObjects(GameWorld& world) override;
    bool getTeamObjects(int side, TeamObjects& out) const override;
    const std::vector<GameObject*>* getUnits() const override;
    void updateUnits() override;
    void onUnitKilled(GameObject* unit, GameObject* killer) override;
    void onObjectRemoved(GameObject* object) override;
    void onImpact(GameObject* object, GameObject* other, const ContactEvent& event) override;
    void clearTowerSlots() override;

    // Whether the last binding found every object the battle touches.
    bool complete() const { return m_complete; }

private:
    Match& m_match;
    bool m_complete = false;
};

} // namespace kv
