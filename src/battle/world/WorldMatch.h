#pragma once

#include <cstdint>
#include <vector>

namespace kv {

class GameObject;
class GameWorld;
class Match;
struct ContactEvent;

// What the battle world needs of the match that owns it. The match
// implements it; a world without a match (menu and chest scenes) has none,
// and then no unit logic runs and no team is bound.
class WorldMatch {
public:
    // The level objects a side's team has bound, which the level load lifts.
    struct TeamObjects {
        int32_t level = 0;
        GameObject* towers[3] = {nullptr, nullptr, nullptr};
        GameObject* leader = nullptr;
        GameObject* secondLeader = nullptr;
        GameObject* bow = nullptr;
        GameObject* tongue = nullptr;
    };

    virtual ~WorldMatch() = default;

    // The match handed to object and component calls (may be null).
    virtual Match* getMatch() = 0;
    // After a level load: the teams reset for the match and bind their
    // level objects by name; the match measures its tower lanes.
    virtual void bindLevelObjects(GameWorld& world) = 0;
    // The bound objects of side 0 or 1; false when the side has no team.
    virtual bool getTeamObjects(int side, TeamObjects& out) const = 0;
    // The match's live units in list order (null: none).
    virtual const std::vector<GameObject*>* getUnits() const = 0;
    // One step's per-object update of every unit: components, goal
    // crossing, removal of units that left.
    virtual void updateUnits() = 0;
    // A unit that damage killed, with the object that dealt it.
    virtual void onUnitKilled(GameObject* unit, GameObject* killer) = 0;
    // An object leaving the world: drop it from the object pairs and the
    // pending hits and detach its components from the match.
    virtual void onObjectRemoved(GameObject* object) = 0;
    // A delivered contact, before the object's components see it: the unit
    // rules (stomps, melee attacks). A world without unit rules ignores it.
    virtual void onImpact(GameObject* object, GameObject* other, const ContactEvent& event);
    // The battle ended: the teams clear their tower slots.
    virtual void clearTowerSlots() {}
};

} // namespace kv
