#pragma once

#include <cstdint>

namespace kv {

// Per-side counts of a battle: cards played and their damage, the second
// each tower threshold fell, item counters, and the items full meters granted.
struct MatchStatistics {
    static constexpr int WORDS = 49;

    struct Card {
        int32_t played = 0;
        int32_t bonusDamage = 0; // display units
        int32_t damage = 0;
    };

    void clear();
    // Health in display units: health >> 12, then / 10.
    static int32_t displayDamage(int32_t health);
    // The record the battle logic reads, native word order.
    void write(int32_t out[WORDS]) const;

    Card cards[2][8];
    int32_t thresholdSeconds[2][3] = {{0, 0, 0}, {0, 0, 0}};
    int32_t itemCounters[2][2] = {{0, 0}, {0, 0}}; // items 10 and 11
    int32_t itemsGranted[16] = {};
};

} // namespace kv
