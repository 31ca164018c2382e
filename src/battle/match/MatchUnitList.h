#pragma once

#include <cstdint>
#include <vector>

struct b2Vec2;
class b2StateStream;

namespace kv {

class GameObject;
class GameWorld;
class Match;

// The objects that play in a match (spawned units and the other battle
// objects the match adds), apart from the world's own object list.
class MatchUnitList {
public:
    struct PendingRemoval {
        GameObject* unit;
        int32_t countdown;
    };
    struct SoundHandle {
        int32_t instance = 0;
        int32_t index = -1;
    };
    // Object table of a snapshot: index of an object, and the object of an index.
    using ObjectIndexOf = int32_t (*)(void* context, const GameObject* object);
    using ObjectAt = GameObject* (*)(void* context, int32_t index);

    void create();
    int countSide(int side) const;
    // Destroys every unit through the world and empties the list.
    void releaseAll(GameWorld* world);
    void destroy();
    // Takes the object out through the world's removal (the last unit fills
    // its place; the match drops it from its pending work). A head of a
    // multi-body unit first removes, or re-roots, the parts joined to it.
    // False when the object was not in the list.
    bool removeUnit(GameWorld* world, GameObject* object);
    // Marks the unit (0x80) for removal after delay ticks; false when it is
    // pending already or no longer in the list.
    bool scheduleRemoval(GameObject* unit, int32_t delay);
    GameObject* findByUnitType(int unitType) const;
    // Every unit of the side stops emitting and takes a forced killing damage.
    void killSide(Match* match, int side);

    // nextUnitId, the unit ids in list order, the pending removals.
    void writeState(b2StateStream& stream, ObjectIndexOf indexOf, void* context) const;
    // Ids go to the units already in the list (restored in the same order);
    // pending entries whose object is unknown are dropped.
    void readState(b2StateStream& stream, ObjectAt objectAt, void* context);

    // A blow on the ground at the centre: every other unit standing on the
    // ground line (within 0.5) and at most 16.0 away sideways is thrown up,
    // harder the nearer and the lighter it is (at most 8.0 m/s).
    void groundShockWave(const GameObject* source, const b2Vec2& centre, int32_t strength, int32_t groundY);

    std::vector<GameObject*>& units() { return m_units; }
    const std::vector<GameObject*>& units() const { return m_units; }
    std::vector<PendingRemoval>& pendingRemovals() { return m_pendingRemovals; }
    int16_t nextUnitId() const { return m_nextUnitId; }
    void setNextUnitId(int16_t id) { m_nextUnitId = id; }
    // Parts of a removed multi-body unit that were no longer in the list.
    int32_t removalFailures() const { return m_removalFailures; }
    float intensity[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    SoundHandle introSound;

private:
    void collectParts(GameObject* head, std::vector<GameObject*>& parts);

    std::vector<GameObject*> m_units;
    std::vector<PendingRemoval> m_pendingRemovals;
    int16_t m_nextUnitId = 0;
    int32_t m_removalFailures = 0;
};

} // namespace kv
