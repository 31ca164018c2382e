/*
 * Keeps a player's cards and moves them through the hand. load unpacks the cards and counts them,
 * then dealHand or setHand fills the slots; playing a card marks its slot, and cycleCard later
 * replaces it with the next card and queues the unit again. The dealing and cycling both depend on
 * count, so it has to be refreshed through countCards whenever the cards change.
 */
#include "battle/match/MatchDeck.h"

#include "foundation/battleconfig/BattleRandom.h"

namespace kv {

MatchDeck::MatchDeck()
{
    clearHand();
}

void MatchDeck::clearHand()
{
    for (int32_t& slot : hand) {
        slot = -1;
    }
}

// For example 0x0003000C unpacks to unit 12 at level 3. An empty card of -1 would unpack to level
// -1, so it is set to 0 separately. usesLeft is not touched.
void MatchDeck::load(const int32_t packed[CARD_COUNT])
{
    for (int i = 0; i < CARD_COUNT; ++i) {
        const uint32_t word = static_cast<uint32_t>(packed[i]);
        cards[i].unit = static_cast<int16_t>(word & 0xFFFFu);
        cards[i].level = static_cast<int16_t>(word >> 16);
        if (packed[i] == -1) {
            cards[i].unit = -1;
            cards[i].level = 0;
        }
    }
    clearHand();
    countCards();
}

int MatchDeck::countCards()
{
    count = 0;
    for (const Card& card : cards) {
        if (card.unit != -1) {
            ++count;
        }
    }
    return count;
}

MatchDeck::Card* MatchDeck::findCard(int32_t unit)
{
    const int index = findCardIndex(unit);
    return index >= 0 ? &cards[index] : nullptr;
}

const MatchDeck::Card* MatchDeck::findCard(int32_t unit) const
{
    const int index = findCardIndex(unit);
    return index >= 0 ? &cards[index] : nullptr;
}

int MatchDeck::findCardIndex(int32_t unit) const
{
    for (int i = 0; i < CARD_COUNT; ++i) {
        if (cards[i].unit == unit) {
            return i;
        }
    }
    return -1;
}

int MatchDeck::findHandSlot(int32_t value) const
{
    for (int i = 0; i < 5; ++i) {
        if (hand[i] == value) {
            return i;
        }
    }
    return -1;
}

int MatchDeck::findVisibleHandSlot(int32_t value) const
{
    for (int i = 0; i < 4; ++i) {
        if (hand[i] == value) {
            return i;
        }
    }
    return -1;
}

void MatchDeck::markPlayed(int slot)
{
    // The test for a non-negative value keeps empty slots empty and stops a card from being marked
    // twice. Unit 12 becomes -988; unit numbers must stay below 999, since 999 would turn into the
    // empty value.
    if (slot >= 0 && slot < HAND_SLOTS && hand[slot] >= 0) {
        hand[slot] -= PLAYED_MARK;
    }
}

// The queue runs from its highest filled slot down to 5: with eight cards, slot 7 moves up to next
// and the returning unit enters at 5. With fewer than five cards there is no queue, and the unit
// goes back into its own slot.
void MatchDeck::cycleCard(int slot, int32_t unit)
{
    const int s = slot < 0 || slot >= HAND_SLOTS ? 0 : slot;
    switch (count) {
    case 5:
        hand[s] = hand[4];
        hand[4] = unit;
        break;
    case 6:
        hand[s] = hand[4];
        hand[4] = hand[5];
        hand[5] = unit;
        break;
    case 7:
        hand[s] = hand[4];
        hand[4] = hand[6];
        hand[6] = hand[5];
        hand[5] = unit;
        break;
    case 8:
        hand[s] = hand[4];
        hand[4] = hand[7];
        hand[7] = hand[6];
        hand[6] = hand[5];
        hand[5] = unit;
        break;
    default:
        hand[s] = unit;
        break;
    }
}

// Draws without repeats: the picked index is overwritten by the last one still open. The filled
// cards must occupy the first count entries, as only those are drawn from.
void MatchDeck::dealHand(BattleRandom& random)
{
    const int n = count < 0 ? 0 : (count > CARD_COUNT ? CARD_COUNT : count);
    const int v = n < 5 ? n : 5;
    int list[CARD_COUNT];
    for (int i = 0; i < n; ++i) {
        list[i] = i;
    }
    for (int j = 0; j < n; ++j) {
        const int k = static_cast<int>(random.rand(n - j));
        const int32_t unit = cards[list[k]].unit;
        if (j < v) {
            hand[j] = unit;
        } else {
            hand[5 + (j - v)] = unit;
        }
        list[k] = list[n - j - 1];
    }
    // Pads the draws of a smaller deck so that the random stream continues alike for any deck
    // size.
    for (int i = n; i < CARD_COUNT; ++i) {
        random.next();
    }
}

void MatchDeck::setHand(const int32_t first5[5], const int32_t* extra, int extraCount, BattleRandom& random)
{
    for (int i = 0; i < 5; ++i) {
        hand[i] = first5[i];
    }
    for (int i = 0; i < 3 && i < extraCount && extra[i] != -1; ++i) {
        hand[5 + i] = extra[i];
    }
    for (int i = 0; i < 8; ++i) {
        random.next();
    }
}

} // namespace kv
