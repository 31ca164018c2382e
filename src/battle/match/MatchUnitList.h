#pragma once

#include <cstdint>
#include <vector>

struct b2Vec2;

namespace kv {

class GameObject;
class GameWorld;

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

    void create();
    int countSide(int side) const;
    // Destroys every unit through the world and empties the list.
    void releaseAll(GameWorld* world);
    void destroy();
    // Takes the object out (the last unit fills its place) and hands it to
    // the world's removal; false when it was not in the list.
    bool removeUnit(GameWorld* world, GameObject* object);

    // A blow on the ground at the centre: every other unit standing on the
    // ground line (within 0.5) and at most 16.0 away sideways is thrown up,
    // harder the nearer and the lighter it is (at most 8.0 m/s).
    void groundShockWave(const GameObject* source, const b2Vec2& centre, int32_t strength, int32_t groundY);

    std::vector<GameObject*>& units() { return m_units; }
    const std::vector<GameObject*>& units() const { return m_units; }
    std::vector<PendingRemoval>& pendingRemovals() { return m_pendingRemovals; }
    int16_t nextUnitId() const { return m_nextUnitId; }
    void setNextUnitId(int16_t id) { m_nextUnitId = id; }
    float intensity[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    SoundHandle introSound;

private:
    std::vector<GameObject*> m_units;
    std::vector<PendingRemoval> m_pendingRemovals;
    int16_t m_nextUnitId = 0;
};

} // namespace kv
