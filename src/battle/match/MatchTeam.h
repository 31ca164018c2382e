#pragma once

#include <cstdint>

namespace kv {

class GameObject;
class GameWorld;
class Match;

// One side of a match: its named level objects (towers, goal, leader
// pieces), the pooled health of its three towers, its crowns and the
// damage heat that decides when the towers' health shows.
class MatchTeam {
public:
    static constexpr int TOWER_SLOTS = 3;
    static constexpr int TOWER_FALL_TICKS = 30;
    static constexpr int HEAT_WINDOW = 360;

    struct TowerSlot {
        GameObject* object = nullptr;
        int32_t countdown = 0;            // destruction countdown, 0 when intact
        float glow[2] = {0.0f, 0.0f};     // drawn only
    };
    struct LeaderBlock {
        GameObject* leader = nullptr;
        GameObject* leader2 = nullptr;
        GameObject* bow = nullptr;
        GameObject* tongue = nullptr;
        GameObject* tongue2 = nullptr;
        GameObject* bottom = nullptr;
        float leaderPosition[2] = {0.0f, 0.0f};
        GameObject* lamp = nullptr;
        GameObject* lamp2 = nullptr;
        GameObject* cog0 = nullptr;
        GameObject* cog1 = nullptr;
    };

    // Clears score and counters, then binds the level objects; false as bindLevelObjects.
    bool reset(GameWorld* world, int teamSide);
    void clearTowerSlots();
    // Looks every name up by exact match. False (the found ones stay bound)
    // when a tower, a tongue or the side's bow is missing.
    bool bindLevelObjects(GameWorld* world);
    void setLevel(int32_t value);
    void setReducedHealth(int32_t aiProfile);
    void addTowerDamage(const Match& match, int32_t damage);
    void updateTowerGlow(const Match& match);
    int findIntactTower(GameObject** object) const;
    int boundTowerCount() const;
    // Removes the first bound tower; its id, or -1 when none was bound.
    int destroyFrontTower(Match& match);
    // Zero when slot 2 is empty.
    void getCameraLookAt(float out[3]) const;
    void getCameraPosition(float out[3]) const;
    int32_t healthShare() const { return maxHealth / 3; }

    int32_t side = 0;
    int32_t level = 0;
    int32_t score = 0;
    int32_t health = 9000;
    int32_t maxHealth = 0;
    int32_t lastDamageTick = -10000;
    int32_t lastTowerDestroyedTick = -10000;
    int32_t heat = 0;
    int32_t heatTick = -10000;
    int32_t goals = 0;
    int32_t ownGoals = 0;
    LeaderBlock leaders;
    TowerSlot towerSlots[TOWER_SLOTS];
    GameObject* goal = nullptr;
    // The castle's drawn pieces ("GATE", "FACE", "EYES" with the side) and
    // their drawn state.
    GameObject* gate = nullptr;
    GameObject* face = nullptr;
    GameObject* eyes = nullptr;
    float faceAngle = 0.0f;
    float eyeValue = 0.0f;
    // The strength (10..100) of the latest scored hit and what it hit; drawn only.
    int32_t hitStrength = 0;
    GameObject* hitTarget = nullptr;
};

bool isTowerHealthShown(const MatchTeam& team, const Match& match);
float getTowerHealthShownFraction(const MatchTeam& team, const Match& match);

} // namespace kv
