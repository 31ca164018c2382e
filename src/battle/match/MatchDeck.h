#pragma once

#include <cstdint>

namespace kv {

class BattleRandom;

// A player's eight battle cards and the hand they are dealt into: slots 0..3
// are the visible hand, 4 the next card, 5..7 the queue behind it. A hand
// value of -1 is empty; unit - 1000 marks a card on its way back.
class MatchDeck {
public:
    static constexpr int CARD_COUNT = 8;
    static constexpr int HAND_SLOTS = 8;
    static constexpr int PLAYED_MARK = 1000;

    struct Card {
        int32_t unit = 0;
        int32_t level = 0;
        int32_t usesLeft = -1; // -1 unlimited
    };

    MatchDeck();

    // Packed cards: unit in the low 16 bits (sign-extended), level in the high 16.
    void load(const int32_t packed[CARD_COUNT]);
    int countCards();
    Card* findCard(int32_t unit);
    const Card* findCard(int32_t unit) const;
    int findCardIndex(int32_t unit) const;
    int findHandSlot(int32_t value) const;
    int findVisibleHandSlot(int32_t value) const;
    void markPlayed(int slot);
    void cycleCard(int slot, int32_t unit);
    // Every deal consumes exactly eight draws.
    void dealHand(BattleRandom& random);
    // Five fixed hand cards, up to three queued ones from extra (stopping
    // at -1), then eight draws thrown away.
    void setHand(const int32_t first5[5], const int32_t* extra, int extraCount, BattleRandom& random);
    void clearHand();

    int32_t count = 0;
    Card cards[CARD_COUNT];
    int32_t hand[HAND_SLOTS];
};

} // namespace kv
