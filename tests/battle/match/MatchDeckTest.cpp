/*
 * Checks a player's card deck and the mana and level rules of MatchPlayer without a running match.
 * A deck is loaded from eight packed words, then its hand is dealt, set or cycled and compared
 * slot by slot. In the hand, slot 4 holds the next card and slots 5 to 7 the queue behind it. How
 * many random numbers a call draws is measured against a copy of the generator stepped on by hand.
 */
#include "battle/match/MatchDeck.h"
#include "battle/match/MatchPlayer.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/BattleRandom.h"
#include "foundation/battleconfig/UnitConfig.h"

#include <gtest/gtest.h>

namespace {

// The level goes into the upper 16 bits and the unit into the lower: pack(3, 7) is 0x00070003.
// Without the mask a negative unit such as -5 would fill the level's bits with ones.
int32_t pack(int32_t unit, int32_t level)
{
    return static_cast<int32_t>((static_cast<uint32_t>(level) << 16) | (static_cast<uint32_t>(unit) & 0xFFFFu));
}

// Units start at 10 and levels at 0, and the remaining places are -1. A dealt slot of 10 or more
// therefore holds a real card.
kv::MatchDeck deckOf(int cards)
{
    int32_t packed[8];
    for (int i = 0; i < 8; ++i) {
        packed[i] = i < cards ? pack(10 + i, i) : -1;
    }
    kv::MatchDeck deck;
    deck.load(packed);
    return deck;
}

TEST(MatchDeck, LoadUnpacksUnitsAndLevelsAndCounts)
{
    // Only a word of -1 is an empty place: unit -5 with level 2 counts as a card. The count is 3
    // although unit 30 sits at index 3, behind a gap.
    int32_t packed[8] = {pack(3, 7), pack(-5, 2), -1, pack(30, 4), -1, -1, -1, -1};
    kv::MatchDeck deck;
    // A leftover hand card, to show that load() empties the hand.
    deck.hand[0] = 3;
    deck.load(packed);
    EXPECT_EQ(deck.count, 3);
    EXPECT_EQ(deck.cards[0].unit, 3);
    EXPECT_EQ(deck.cards[0].level, 7);
    EXPECT_EQ(deck.cards[1].unit, -5);
    EXPECT_EQ(deck.cards[2].unit, -1);
    EXPECT_EQ(deck.cards[3].usesLeft, -1);
    EXPECT_EQ(deck.hand[0], -1);
    EXPECT_EQ(deck.findCardIndex(30), 3);
    EXPECT_EQ(deck.findCard(99), nullptr);
}

// Each deal draws exactly eight numbers, whatever the deck size.
TEST(MatchDeck, DealHandFillsSlotsAndAlwaysDrawsEight)
{
    for (int cards : {0, 3, 5, 6, 8}) {
        SCOPED_TRACE(cards);
        kv::MatchDeck deck = deckOf(cards);
        kv::BattleRandom random;
        random.setSeed(1234);
        // Copied before the deal, so that eight steps from here must lead to the same state.
        kv::BattleRandom reference = random;
        deck.dealHand(random);
        for (int i = 0; i < 8; ++i) {
            reference.next();
        }
        EXPECT_TRUE(random == reference);
        int dealt = 0;
        for (int slot = 0; slot < 8; ++slot) {
            if (deck.hand[slot] != -1) {
                ++dealt;
                EXPECT_GE(deck.hand[slot], 10);
            }
        }
        EXPECT_EQ(dealt, cards);
        // Six cards fill slots 0 to 5 in order and leave the end of the queue empty.
        if (cards == 6) {
            EXPECT_NE(deck.hand[5], -1);
            EXPECT_EQ(deck.hand[6], -1);
        }
    }
}

// With 8 cards, cards played from slot 2 walk through 5, 6, 7 before the
// first of them becomes the next card.
TEST(MatchDeck, CycleWalksPlayedCardsThroughTheQueue)
{
    kv::MatchDeck deck = deckOf(8);
    for (int i = 0; i < 8; ++i) {
        deck.hand[i] = 100 + i;
    }
    // A played card stays in its slot as its number minus 1000, so it can still be found there
    // until cycleCard() replaces it.
    deck.markPlayed(2);
    EXPECT_EQ(deck.hand[2], 102 - 1000);
    EXPECT_EQ(deck.findHandSlot(102 - 1000), 2);
    // Slot 4 moves into the emptied slot, 7 into 4, 6 into 7, 5 into 6, and the played card into
    // 5. From 104, 105, 106, 107 the tail becomes 107, 102, 105, 106.
    deck.cycleCard(2, 102);
    EXPECT_EQ(deck.hand[2], 104);
    EXPECT_EQ(deck.hand[4], 107);
    EXPECT_EQ(deck.hand[5], 102);
    deck.cycleCard(2, 104);
    deck.cycleCard(2, 107);
    EXPECT_EQ(deck.hand[2], 106);
    EXPECT_EQ(deck.hand[4], 105);
    EXPECT_EQ(deck.hand[5], 107);
    EXPECT_EQ(deck.hand[6], 104);
    EXPECT_EQ(deck.hand[7], 102);
    deck.cycleCard(2, 106);
    EXPECT_EQ(deck.hand[4], 102);
    // Back as the next card in slot 4, it is not yet among the visible ones.
    EXPECT_EQ(deck.findVisibleHandSlot(102), -1);

    kv::MatchDeck small = deckOf(4);
    // After load() the hand is empty, and with slot -1 the card lands in slot 0.
    small.cycleCard(-1, 42);
    EXPECT_EQ(small.hand[0], 42);
}

TEST(MatchDeck, SetHandCopiesFiveAndUpToThreeQueuedThenDrawsEight)
{
    kv::MatchDeck deck = deckOf(8);
    kv::BattleRandom random;
    kv::BattleRandom reference = random;
    const int32_t first[5] = {2, 1, 19, 0, 56};
    // Three places are left behind the five, so 99 is dropped; the -1 is copied as an empty slot.
    const int32_t extra[4] = {23, 7, -1, 99};
    deck.setHand(first, extra, 4, random);
    EXPECT_EQ(deck.hand[4], 56);
    EXPECT_EQ(deck.hand[5], 23);
    EXPECT_EQ(deck.hand[6], 7);
    EXPECT_EQ(deck.hand[7], -1);
    // A given hand leaves the generator where a dealt one would, so later draws do not depend on
    // which was used.
    for (int i = 0; i < 8; ++i) {
        reference.next();
    }
    EXPECT_TRUE(random == reference);
}

TEST(MatchPlayer, ManaResetTickAndStates)
{
    kv::BattleConfig::resetDefaults(); // Total 6000, Slots 10, 7 filled, AddPerTick 4
    kv::MatchPlayer player;
    player.reset(3);
    EXPECT_EQ(player.index, 3);
    // 7 filled slots of 6000 / 10 = 600 each.
    EXPECT_EQ(player.mana, 4200);
    // 0.9 of Total plus 0.2 of Total gives 1.1; the next tick adds nothing.
    player.mana = 5400;
    player.addTickMana(1200, 0);
    EXPECT_EQ(player.mana, 6600);
    player.addTickMana(1200, 5);
    EXPECT_EQ(player.mana, 6600);

    const int32_t cost = kv::MatchPlayer::unitManaCost(0);
    EXPECT_EQ(cost, kv::BattleConfig::getUnit(0).m_manaCostSlots * 600);
    player.mana = cost;
    // State 2 means the mana suffices, 1 that it is within reach, 0 neither. With 0 as second
    // argument the reach is one half-slot, 300: short by 300 gives 1, short by 301 gives 0.
    EXPECT_EQ(player.getManaState(0, 0), 2);
    player.mana = cost - 300;
    EXPECT_EQ(player.getManaState(0, 0), 1);
    player.mana = cost - 301;
    EXPECT_EQ(player.getManaState(0, 0), 0);
    EXPECT_EQ(player.getManaState(0, 4), 1); // (4 + 4) / 4 = 2 half-slots of reach
    player.mana = cost - 601;
    EXPECT_EQ(player.getManaState(0, 4), 0);
    // Committed mana counts as available: cost - 601 plus 601 is exactly cost.
    player.manaCommitted = 601;
    EXPECT_TRUE(player.hasManaFor(cost));
    EXPECT_FALSE(player.hasManaFor(cost + 1));
}

// The deck holds parent units: 31 finds card 30 and its level 6, and 15 finds card 10 with level
// 2. A unit without a card, like 44, has level 0.
TEST(MatchPlayer, CardLevelLooksUpTheParentUnits)
{
    kv::MatchPlayer player;
    int32_t packed[8] = {pack(30, 6), pack(10, 2), pack(5, 9), -1, -1, -1, -1, -1};
    player.deck.load(packed);
    EXPECT_EQ(player.getCardLevel(31), 6);
    EXPECT_EQ(player.getCardLevel(15), 2);
    EXPECT_EQ(player.getCardLevel(5), 9);
    EXPECT_EQ(player.getCardLevel(44), 0);
}

} // namespace
