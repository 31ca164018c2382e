#pragma once

#include "logic/chests/LogicRewardBundle.h"

#include <cstdint>

class LogicChest;
class LogicGameHome;
class LogicMersenneTwister;
class LogicMinuteClock;
class LogicRarityData;

// Fills an opened chest without a server: cards, gold, diamonds and a story
// scroll, every draw from one Mersenne twister seeded with the chest seed,
// so the same chest, seed and home give the same rewards.
class LogicChestRewardGenerator {
public:
    using SpellList = LogicRewardBundle::SpellList;
    static constexpr int32_t RARITY_COUNT = 4;
    static constexpr int32_t TUTORIAL_CHEST_LEVELS = 5;

    // Reads the rarity table, which must be loaded; the clock stamps the
    // cards made here and must outlive the generator.
    explicit LogicChestRewardGenerator(const LogicMinuteClock& clock);

    // New bundle (caller owns). The home's gem-drop state moves on.
    LogicRewardBundle* generateRewards(const LogicChest& chest, int32_t seed, LogicGameHome& home) const;
    // New list (caller owns) of n cards of a chest type at an arena, one
    // stack per unit.
    SpellList* generateSpells(int32_t chestType, int32_t arena, LogicMersenneTwister& random,
                              const LogicGameHome& home, int32_t n) const;
    // One-in-N chances indexed by rarity (0: none of that rarity).
    static void getRarityChances(int32_t chestType, int32_t arena, const LogicGameHome& home, int32_t n,
                                 int32_t chances[RARITY_COUNT]);
    // Merges stacks of one rarity until at most maximum remain (or the
    // attempts run out); merged stacks are deleted.
    static void limitDifferentSpells(SpellList& list, int32_t maximum, LogicMersenneTwister& random,
                                     const LogicGameHome& home);
    // Entries whose unit the home does not own.
    static int32_t countMissingSpells(const SpellList& list, const LogicGameHome& home);

    // A draw in 0..count-1 (0 for count below 1): the one word whose
    // absolute value stays negative is folded back inside.
    static int32_t randomIndex(LogicMersenneTwister& random, int32_t count);

    // The rarity records from the least to the most likely.
    const LogicRarityData* getRarityInOrder(int32_t index) const { return m_rarities[index]; }

private:
    LogicSpell* createSpell(int32_t dataId, int32_t count) const;
    SpellList* generateTutorialSpells(int32_t level) const;
    void addPredefinedSpells(const LogicChest& chest, SpellList& list) const;

    const LogicRarityData* m_rarities[RARITY_COUNT];
    const LogicMinuteClock& m_clock;
};
