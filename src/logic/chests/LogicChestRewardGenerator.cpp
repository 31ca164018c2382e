/*
 * Turns a chest and a seed into a reward bundle of cards, gold, gems and a scroll. One random
 * generator, created from the seed in generateRewards, passes through the steps, so adding,
 * dropping or reordering a draw changes what a given seed yields. Cards are first split into
 * counts per rarity, then drawn as units, merged within a rarity towards the chest's stack limit
 * and shuffled; the chest's predefined cards join last, outside that limit. The rarity order
 * sorted in the constructor drives both the split and the drawing, and the home tells which cards
 * the player owns.
 */
#include "logic/chests/LogicChestRewardGenerator.h"

#include "foundation/data/tables/LogicChestData.h"
#include "foundation/data/tables/LogicRarityData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/util/LogicMersenneTwister.h"
#include "foundation/util/WrapInt.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellSet.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/records/LogicStoryScrolls.h"
#include "logic/time/LogicMinuteClock.h"

#include <memory>
#include <vector>

namespace {

constexpr int32_t kRewardTutorialChestType = 0;
constexpr int32_t kRewardProgressChestType = 8;
constexpr int32_t kRewardLastChestType = 18;
// Attempts of the merge pass, per stack it started with, and the points
// from which ever looser pairs may merge.
constexpr int32_t kMergeAttemptsPerStack = 500;
constexpr int32_t kMergeAnyOwnedFrom = 250;
// Kept as three times the factor so that the division comes last: 10 stacks give 10 * 1000 / 3 =
// 3333, where a factor rounded to 333 would give 3330.
constexpr int32_t kMergeAnyFromTimesThree = 1000;

struct TutorialReward {
    int32_t dataId;
    int32_t count;
};

// The fixed cards of the five tutorial chests, in bundle order; a zero count
// ends a row.
constexpr TutorialReward kTutorialRewards[LogicChestRewardGenerator::TUTORIAL_CHEST_LEVELS][3] = {
    {{19, 2}, {7, 1}, {0, 0}},
    {{23, 2}, {1, 1}, {0, 0}},
    {{23, 1}, {19, 1}, {10, 1}},
    {{19, 2}, {56, 1}, {1, 1}},
    {{44, 1}, {23, 1}, {10, 1}},
};

// The stack found still belongs to the list; null means that no stack has the id yet.
LogicSpell* findRewardStack(const LogicChestRewardGenerator::SpellList& list, int32_t dataId)
{
    for (LogicSpell* spell : list) {
        if (spell->getDataId() == dataId) {
            return spell;
        }
    }
    return nullptr;
}

// Whether two stacks share a rarity, so that a merge is still possible.
bool hasRewardRarityPair(const std::vector<int32_t>& rarities)
{
    for (size_t i = 0; i < rarities.size(); ++i) {
        for (size_t j = i + 1; j < rarities.size(); ++j) {
            if (rarities[i] == rarities[j]) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Folds a negative draw to its positive counterpart so that it can index a list. Callers pass the
// size of a list that isn't empty.
int32_t LogicChestRewardGenerator::randomIndex(LogicMersenneTwister& random, int32_t count)
{
    const int32_t index = random.rand(count);
    return index < 0 ? -index : index;
}

LogicChestRewardGenerator::LogicChestRewardGenerator(const LogicMinuteClock& clock) : m_rarities{}, m_clock(clock)
{
    for (int32_t i = 0; i < RARITY_COUNT; ++i) {
        m_rarities[i] = LogicStaticData::getRarity(i);
    }
    // Least likely first; a rarity the table lacks sorts last and is skipped.
    for (int32_t i = 0; i < RARITY_COUNT; ++i) {
        // Slot i ends up with the lowest weight of those from i on: weights 70, 25, 5 become 5,
        // 70, 25 after the first pass and 5, 25, 70 after the second.
        for (int32_t j = i + 1; j < RARITY_COUNT; ++j) {
            if (m_rarities[j] != nullptr &&
                (m_rarities[i] == nullptr || m_rarities[j]->m_chanceWeight < m_rarities[i]->m_chanceWeight)) {
                const LogicRarityData* swap = m_rarities[i];
                m_rarities[i] = m_rarities[j];
                m_rarities[j] = swap;
            }
        }
    }
}

// The caller owns the new card, which starts at level 0 and is stamped with the clock's current
// minute.
LogicSpell* LogicChestRewardGenerator::createSpell(int32_t dataId, int32_t count) const
{
    LogicSpell* spell = new LogicSpell();
    spell->setDataId(dataId);
    spell->setLevel(0);
    spell->setCount(count);
    spell->setTime(m_clock.getCurrentMinute());
    return spell;
}

// The level indexes the table unchecked, so the caller must have checked its range. Level 0 gives
// two cards of id 19 and one of id 7.
LogicChestRewardGenerator::SpellList* LogicChestRewardGenerator::generateTutorialSpells(int32_t level) const
{
    auto* list = new SpellList();
    for (const TutorialReward& reward : kTutorialRewards[level]) {
        if (reward.count > 0) {
            list->push_back(createSpell(reward.dataId, reward.count));
        }
    }
    return list;
}

// The caller owns the bundle. Draws run in the order cards, gold, gems, scroll.
LogicRewardBundle* LogicChestRewardGenerator::generateRewards(const LogicChest& chest, int32_t seed,
                                                              LogicGameHome& home) const
{
    LogicMersenneTwister random(seed);
    auto* bundle = new LogicRewardBundle();
    const int32_t type = chest.getType();
    const int32_t level = chest.getLevel();

    if (type == kRewardTutorialChestType) {
        if (level >= 0 && level < TUTORIAL_CHEST_LEVELS) {
            bundle->setSpells(generateTutorialSpells(level), false);
            bundle->setGold(LogicStaticData::getChestTypeZeroGold(level));
        }
        // Tutorial chests leave before the first draw, so they get no gems or scroll; a level
        // outside the table adds nothing to the new bundle.
        return bundle;
    }

    int32_t arena = level;
    int32_t cardCount = 0;
    int32_t minGold = 0;
    int32_t maxGold = 0;
    if (type == kRewardProgressChestType) {
        // For this type the level is not the arena itself but is mapped to one, which the card,
        // gold and scroll steps then use.
        arena = LogicStaticData::getProgressRewardArena(level);
        cardCount = LogicStaticData::getChestCardCount(type, arena, 0);
        minGold = LogicStaticData::getChestMinGold(type, arena, cardCount);
        maxGold = LogicStaticData::getChestMaxGold(type, arena, cardCount);
    } else if (type > 0 && type <= kRewardLastChestType) {
        cardCount = LogicStaticData::getChestCardCountOf(chest);
        minGold = LogicStaticData::getChestMinGoldOf(chest);
        maxGold = LogicStaticData::getChestMaxGoldOf(chest);
    }

    if (type > 0 && type <= kRewardLastChestType) {
        SpellList* spells = generateSpells(type, arena, random, home, cardCount);
        // Runs after the merging and the shuffle, so a predefined card neither counts against the
        // stack limit nor gets merged away.
        addPredefinedSpells(chest, *spells);
        if (!spells->empty()) {
            bundle->setSpells(spells, true);
        } else {
            delete spells;
        }
        if (maxGold > 0) {
            // Equal bounds take no draw and leave the generator where it was. With 100 and 120,
            // rand(20) is added to 100.
            bundle->setGold(maxGold == minGold ? maxGold
                                               : WrapInt::add(minGold, random.rand(WrapInt::sub(maxGold, minGold))));
        }
    }

    // Reached by types without cards or gold too, since only the tutorial type has returned by
    // now.
    const int32_t diamonds = home.rollChestGems(random, type);
    if (diamonds > 0) {
        bundle->setDiamonds(diamonds);
    }
    if (const LogicStoryScrolls* scrolls = home.getStoryScrolls()) {
        const int32_t scroll = scrolls->drawScroll(random, type, arena);
        // Zero is a valid scroll; a negative result means none was drawn.
        if (scroll >= 0) {
            bundle->setScroll(scroll);
        }
    }
    return bundle;
}

// Copies the id and count and leaves the chest's own cards alone. Three drawn cards of an id plus
// two predefined ones become one stack of five.
void LogicChestRewardGenerator::addPredefinedSpells(const LogicChest& chest, SpellList& list) const
{
    const LogicChest::SpellList* predefined = chest.getSpells();
    if (predefined == nullptr) {
        return;
    }
    for (int32_t i = 0; i < predefined->size(); ++i) {
        const LogicSpell* card = predefined->get(i);
        if (card == nullptr) {
            continue;
        }
        if (LogicSpell* stack = findRewardStack(list, card->getDataId())) {
            stack->addCards(card->getCount());
        } else {
            list.push_back(createSpell(card->getDataId(), card->getCount()));
        }
    }
}

void LogicChestRewardGenerator::getRarityChances(int32_t chestType, int32_t arena, const LogicGameHome& home,
                                                 int32_t n, int32_t chances[RARITY_COUNT])
{
    for (int32_t rarity = 0; rarity < RARITY_COUNT; ++rarity) {
        chances[rarity] = chestType > kRewardLastChestType ? 0 : LogicStaticData::getChestRarityChance(chestType, arena, rarity);
    }
    // A player with a single epic is promised a second one.
    const int32_t epic = LogicStaticData::getEpicRarity();
    if (chances[epic] > 0 && home.getSpellCountByRarity(epic) == 1) {
        // A chance c means one card in c, so c = n makes the split n / n = 1 with remainder 0: one
        // epic, nothing left to luck. With n = 0 the entry becomes 0 and the rarity is skipped.
        chances[epic] = n;
    }
}

// The caller owns the list, which is never null but may be empty. It can hold fewer than n cards,
// as the draws per rarity are capped.
LogicChestRewardGenerator::SpellList* LogicChestRewardGenerator::generateSpells(int32_t chestType, int32_t arena,
                                                                                LogicMersenneTwister& random,
                                                                                const LogicGameHome& home,
                                                                                int32_t n) const
{
    const std::unique_ptr<LogicSpellSet> set(LogicSpellSet::create(arena));
    int32_t chances[RARITY_COUNT];
    getRarityChances(chestType, arena, home, n, chances);
    const int32_t common = LogicStaticData::getCommonRarity();
    const int32_t epic = LogicStaticData::getEpicRarity();
    const bool oneEpicOwned = home.getSpellCountByRarity(epic) == 1;

    int32_t counts[RARITY_COUNT] = {};
    int32_t remaining = n;
    for (const LogicRarityData* rarity : m_rarities) {
        // Commons are left out here because they take whatever the other rarities leave over.
        if (rarity == nullptr || rarity->m_index == common) {
            continue;
        }
        const int32_t chance = chances[rarity->m_index];
        if (chance < 1 || remaining < 1) {
            continue;
        }
        // With n = 25 and a chance of 10, two cards are certain and the remainder 5 gives a third
        // when rand(10) is below 5, for an average of 2.5.
        int32_t count = n / chance;
        if (random.rand(chance) < n % chance) {
            ++count;
        }
        // The chest never holds more cards than its count.
        count = count < remaining ? count : remaining;
        counts[rarity->m_index] = count;
        remaining -= count;
    }
    counts[common] = remaining > 0 ? remaining : 0;

    auto* result = new SpellList();
    for (const LogicRarityData* rarity : m_rarities) {
        // A missing rarity gets count 0, which keeps the loop below from running and dereferencing
        // null.
        const int32_t count = rarity != nullptr ? counts[rarity->m_index] : 0;
        int32_t added = 0;
        // For a count of 4 there are at most 12 attempts. Attempts 0 to 3 reject a repeat of a
        // unit the player lacks; from attempt 4 on it joins its stack.
        for (int32_t attempt = 0; attempt < 3 * count && added < count; ++attempt) {
            const int32_t unit = set->getRandomSpell(random, *rarity);
            // No unit of the rarity at this arena: nothing to give.
            if (unit < 0) {
                continue;
            }
            const bool owned = home.hasSpell(unit);
            // The player's only epic is refused, so that the epic given is a different one.
            if (rarity->m_index == epic && oneEpicOwned && owned) {
                continue;
            }
            LogicSpell* stack = findRewardStack(*result, unit);
            if (stack == nullptr) {
                result->push_back(createSpell(unit, 1));
            } else if (!owned && attempt < count) {
                // Early repeats of a new unit are drawn again, for variety.
                continue;
            } else {
                stack->addCards(1);
            }
            ++added;
        }
    }

    SpellList epics;
    SpellList others;
    for (LogicSpell* spell : *result) {
        (LogicStaticData::getUnitRarity(spell->getDataId()) == epic ? epics : others).push_back(spell);
    }
    // Drops only the pointers; epics and others now hold the stacks, and the shuffle below puts
    // the survivors back.
    result->clear();
    const LogicChestData* chest = LogicStaticData::getChest(chestType);
    const int32_t maxEpics = chest != nullptr ? chest->m_differentSpellCountMaxEpic : 0;
    const int32_t maxStacks = chest != nullptr ? chest->m_differentSpellCount : 0;
    limitDifferentSpells(epics, maxEpics, random, home);
    // Epics must be limited first, because the others get the room they leave: a limit of 6 with 2
    // epic stacks leaves 4.
    limitDifferentSpells(others, maxStacks - static_cast<int32_t>(epics.size()), random, home);

    SpellList pool(epics);
    pool.insert(pool.end(), others.begin(), others.end());
    while (!pool.empty()) {
        // Each stack is taken out once drawn, which shuffles the order and keeps epics from
        // standing first. The last remaining stack still costs a draw.
        const int32_t index = randomIndex(random, static_cast<int32_t>(pool.size()));
        result->push_back(pool[index]);
        pool.erase(pool.begin() + index);
    }
    return result;
}

// Merges stacks of equal rarity, so the number of cards per rarity stays the same. The maximum is
// a goal only: one stack of each rarity present remains even if that exceeds it.
void LogicChestRewardGenerator::limitDifferentSpells(SpellList& list, int32_t maximum, LogicMersenneTwister& random,
                                                     const LogicGameHome& home)
{
    const int32_t start = static_cast<int32_t>(list.size());
    if (start < 2 || start <= maximum) {
        return;
    }
    // The home's card of each entry (null: not owned), kept beside the list.
    std::vector<const LogicSpell*> homeCards;
    std::vector<int32_t> rarities;
    for (const LogicSpell* spell : list) {
        homeCards.push_back(home.getSpellByData(spell->getDataId()));
        rarities.push_back(LogicStaticData::getUnitRarity(spell->getDataId()));
    }
    bool canMerge = hasRewardRarityPair(rarities);
    int32_t missing = countMissingSpells(list, home);
    const int32_t attempts = start * kMergeAttemptsPerStack;
    const int32_t anyOwnedFrom = start * kMergeAnyOwnedFrom;
    // Four stacks get 2000 attempts: any two owned cards of a rarity may merge from attempt 1000,
    // and any pair at all from 1333.
    const int32_t anyFrom = start * kMergeAnyFromTimesThree / 3;
    for (int32_t i = 0; i < attempts && static_cast<int32_t>(list.size()) > maximum; ++i) {
        const int32_t entries = static_cast<int32_t>(list.size());
        if (!canMerge) {
            // Nothing can merge any more; the attempts left still draw.
            for (; i < attempts; ++i) {
                // The results are dropped, but the draws move the generator on and so affect the
                // later shuffle.
                random.rand(entries);
            }
            return;
        }
        const int32_t x = randomIndex(random, entries);
        const LogicSpell* owned = homeCards[x];
        // While the list has an owned card, only an owned one may absorb others. The skipped draw
        // still uses up an attempt.
        if (missing < entries && owned == nullptr) {
            continue;
        }
        for (int32_t j = 1; j < entries; ++j) {
            // Visits the other entries in a circle from x: with 5 entries and x = 3 the order is
            // 4, 0, 1, 2.
            const int32_t y = (x + j) % entries;
            const LogicSpell* other = homeCards[y];
            // Between owned cards, y is absorbed early only if its reachable level is at least
            // that of x, so cards flow to the one that is further behind. An unowned y may go at
            // once while several are missing; the last missing one is held back until anyFrom.
            const bool mergeable = owned != nullptr && other != nullptr
                                       ? i >= anyOwnedFrom || other->getReachableLevel() >= owned->getReachableLevel()
                                       : i >= anyFrom || (other == nullptr && missing > 1);
            if (mergeable && rarities[y] == rarities[x]) {
                list[x]->addCards(list[y]->getCount());
                missing -= other == nullptr ? 1 : 0;
                delete list[y];
                // The three lists must lose the same index to stay aligned. If y lies before x, x
                // now points at the wrong entry, so the loop has to end here.
                list.erase(list.begin() + y);
                homeCards.erase(homeCards.begin() + y);
                rarities.erase(rarities.begin() + y);
                canMerge = hasRewardRarityPair(rarities);
                break;
            }
        }
    }
}

// Counts stacks, not cards: an unowned stack of five adds one. The merge pass then lowers this
// number itself.
int32_t LogicChestRewardGenerator::countMissingSpells(const SpellList& list, const LogicGameHome& home)
{
    int32_t missing = 0;
    for (const LogicSpell* spell : list) {
        missing += home.hasSpell(spell->getDataId()) ? 0 : 1;
    }
    return missing;
}
