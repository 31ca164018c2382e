#pragma once

#include "battle/match/MatchDeck.h"

#include <cstdint>
#include <string>

namespace kv {

// One player of a match: mana, level, battle cards and hand.
class MatchPlayer {
public:
    // Shown by the heads-up display only; the simulation never reads it.
    struct DisplayRecord {
        std::string name;
        std::string clanName;
        int32_t values[4] = {0, 0, 0, 0};
    };

    // The battle configuration's mana slot, Total / Slots (0 for 0 slots).
    static int32_t manaSlot();
    // A unit's "ManaCostSlots" times the mana slot.
    static int32_t unitManaCost(int32_t unit);

    void reset(int32_t playerIndex);
    void setLevel(int32_t value) { level = value; }
    // Nothing at or above Total; otherwise both amounts, unclamped.
    void addTickMana(int32_t perTick, int32_t bonus);
    bool hasManaFor(int32_t amount) const;
    // 2 playable now, 1 nearly (within half a slot scaled by the rate), 0 not.
    int getManaState(int32_t unit, int32_t bonus) const;
    // Unit 15 is looked up as 10 and 31 as 30; 0 when absent.
    int32_t getCardLevel(int32_t unit) const;

    int32_t index = 0;
    int32_t level = 0;
    int32_t mana = 0;
    int32_t manaCommitted = 0;
    // The player data's rating value and the value after it, which the
    // built-in opponents read.
    int32_t rating = 0;
    int32_t secondValue = 0;
    const void* data = nullptr; // the caller's player data, passed through
    DisplayRecord display;
    MatchDeck deck;
};

} // namespace kv
