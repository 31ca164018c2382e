#pragma once

#include <cstdint>

// What the static tables' draws read of a player's home: whether it owns a
// card and the arena of its avatar. The home of the game logic implements
// it, since the tables sit below the logic layer and cannot include it.
class LogicHomeAccess {
public:
    virtual ~LogicHomeAccess() = default;

    // The home's card ownership test.
    virtual bool hasSpell(int32_t unit) const = 0;
    // The avatar's current arena index (0..21).
    virtual int32_t getArenaIndex() const = 0;
};
