#pragma once

#include <cstdint>

namespace kv {

class GameObject;
class Match;

// The per-tick update of the match's units, run by the world step before
// the physics step: the teams' decoration, pending removals, each unit's
// own tick, the field rules and its health, removal of units that fell or
// were marked, the speed limit and the smoothed intensities.
class UnitUpdate {
public:
    static constexpr int32_t FALL_LIMIT = -0xEFFFF;      // below -15.0 a unit is gone
    static constexpr int32_t SPEED_LIMIT_SQUARED = 0xC40000;  // 14.0 squared
    static constexpr int32_t SPEED_LIMIT_FACTOR = 62914;      // 0.96

    static void tick(Match& match);
    // Health loss and death of one unit (side -1 or above); true when its
    // removal was scheduled.
    static bool checkHealth(Match& match, GameObject* unit);

private:
    static void tickDecoration(Match& match);
    static void limitSpeeds(Match& match);
};

} // namespace kv
