/*
 * Flattens the per-side counters into the 49-word record, leaving words 22 to 27 at zero.
 */
#include "battle/match/MatchStatistics.h"

#include "foundation/util/WrapInt.h"

namespace kv {

void MatchStatistics::clear()
{
    *this = MatchStatistics();
}

int32_t MatchStatistics::displayDamage(int32_t health)
{
    return (health >> 12) / 10;
}

void MatchStatistics::write(int32_t out[WORDS]) const
{
    for (int i = 0; i < WORDS; ++i) {
        out[i] = 0;
    }
    for (int side = 0; side < 2; ++side) {
        for (int c = 0; c < 8; ++c) {
            const Card& card = cards[side][c];
            // Two counts share a word: played 2 and damage 300 give 0x0002012C. Damage keeps its
            // low 16 bits only.
            out[side * 8 + c] = WrapInt::shl(card.played, 16) | (card.damage & 0xFFFF);
            out[33 + side * 8 + c] = WrapInt::shl(card.bonusDamage, 16);
        }
        for (int j = 0; j < 3; ++j) {
            out[16 + side * 3 + j] = thresholdSeconds[side][j];
        }
        out[28 + side] = itemCounters[side][0];
        out[30 + side] = itemCounters[side][1];
    }
    // The highest granted item wins; with none granted the word stays 0, the same as item 0.
    for (int item = 15; item >= 0; --item) {
        if (itemsGranted[item] > 0) {
            out[32] = item;
            break;
        }
    }
}

} // namespace kv
