/*
 * Builds the settings of a training battle around one owned card. A fixed table names the
 * companions of each unit type; makeTrainingSettings keeps the owned ones, thins them at random to
 * two, fills up to four cards from the collection and packs them into the deck. The result is
 * assembled in a local copy and handed over at the end. The number of randomInt calls varies with
 * the collection and with repeated draws.
 */
#include "battle/modes/TrainingSettings.h"

#include <map>

namespace kv {

namespace {

struct TrainingPair {
    int32_t unit;
    std::vector<int32_t> companions;
};

// In table order; where a unit type comes twice the first entry counts.
const std::map<int32_t, std::vector<int32_t>>& trainingTable()
{
    // Built once, on the first call, and never changed afterwards, so references into it stay
    // valid for the rest of the program.
    static const std::map<int32_t, std::vector<int32_t>> table = [] {
        const std::vector<int32_t> a = {1, 6, 19, 59, 8, 44, 20, 35, 13};
        const std::vector<int32_t> b = {10, 64, 14, 61, 42, 27, 12};
        const std::vector<int32_t> c = {1, 6, 11, 20, 35, 2, 24};
        const std::vector<int32_t> d = {19, 59, 8, 44, 25, 55, 14, 61, 27, 2, 5, 58, 49, 24, 16, 26};
        const std::vector<int32_t> e = {1, 6, 29, 21, 2, 5, 58, 49, 24, 16, 26};
        const std::vector<int32_t> f = {20, 35, 19, 59, 8, 44, 1, 6, 11, 13};
        const std::vector<int32_t> g = {2, 5, 58, 49, 24, 16, 26, 19, 59, 8, 44, 30, 62};
        const std::vector<int32_t> h = {1, 6, 20, 35, 56};
        const std::vector<int32_t> k = {29, 21, 24};
        const TrainingPair pairs[] = {
            {1, {19, 59, 8, 44, 25, 55, 14, 61, 27}},
            {0, {19, 59, 8, 44}},
            {2, {19, 59, 8, 44, 25, 55, 13}},
            {3, {}},
            {4, b},
            {66, b},
            {5, a},
            {58, a},
            {49, a},
            {60, a},
            {6, {19, 59, 8, 44, 25, 55, 14, 61, 27, 10}},
            {7, {10, 64, 14, 61, 42, 29}},
            {9, {1, 6, 19, 59, 8, 44, 10, 64, 14, 61, 42}},
            {10, {1, 6, 4}},
            {11, {19, 59, 8, 44, 30, 62, 9}},
            {12, {20, 35, 29, 21}},
            {13, {19, 59, 8, 44, 2, 5, 58, 49, 24, 16, 26, 9}},
            {14, h},
            {61, h},
            {18, {19, 59, 8, 44, 25, 55, 14, 61, 27, 30, 62, 10, 64, 14, 61, 42}},
            {19, c},
            {59, c},
            {8, c},
            {20, d},
            {21, d},
            {23, {19, 59, 8, 44, 29, 21}},
            {24, {19, 59, 8, 44, 27, 41, 22, 30, 62}},
            {25, e},
            {55, e},
            {27, {2, 5, 58, 49, 24, 16, 26, 30, 62, 29, 20, 35}},
            {29, {19, 59, 8, 44, 25, 55, 14, 61, 27, 41, 22, 1, 6}},
            {30, f},
            {62, f},
            {35, d},
            {28, {}},
            {36, g},
            {40, g},
            {37, {1, 6, 20, 35, 21}},
            {39, {43, 1, 6, 11, 2, 5, 58, 49, 24, 16, 26}},
            {41, k},
            {22, k},
            {42, {1, 6, 11, 20, 35, 2, 5, 58, 49, 24, 16, 26}},
            {43, {39, 1, 6, 2, 5, 58, 49, 24, 16, 26}},
            {44, {1, 6, 11, 2, 5, 58, 49, 24, 16, 26, 20, 35, 18, 29}},
            {56, {10, 64, 14, 61, 42, 37}},
            {64, {10, 4, 66, 1, 6}},
            {16, {19, 59, 8, 44, 25}},
            {16, {19, 59, 8, 44, 55}},
            {26, {19, 59, 8, 44, 25, 55, 13}},
        };
        std::map<int32_t, std::vector<int32_t>> built;
        for (const TrainingPair& pair : pairs) {
            // emplace leaves an existing key alone, which is what makes the first entry count:
            // unit 16 keeps the list ending in 25, and the one ending in 55 is dropped.
            built.emplace(pair.unit, pair.companions);
        }
        return built;
    }();
    return table;
}

int32_t trainingPack(int32_t unit, int32_t level)
{
    // Level goes in the high 16 bits and unit in the low 16: unit 10 at level 3 becomes 0x3000A.
    // The mask stops a unit with higher bits set from spilling into the level, and the unsigned
    // shift avoids signed overflow.
    return static_cast<int32_t>((static_cast<uint32_t>(level) << 16) | (static_cast<uint32_t>(unit) & 0xFFFFu));
}

// Draws before a collection that keeps repeating set cards is walked in order.
constexpr int TRAINING_MAX_DRAWS = 1000;

} // namespace

TrainingCollection::~TrainingCollection() = default;

const std::vector<int32_t>& trainingCompanions(int32_t unit)
{
    // A static empty list gives the reference something lasting to point at when the unit has no
    // entry.
    static const std::vector<int32_t> none;
    const auto& table = trainingTable();
    const auto found = table.find(unit);
    return found != table.end() ? found->second : none;
}

bool makeTrainingSettings(int32_t unit, const TrainingCollection& cards, int (*randomInt)(), MatchSettings& settings)
{
    if (!cards.hasCard(unit)) {
        return false;
    }
    MatchSettings made;
    made.challengeOverride = 2;
    std::vector<int32_t> candidates;
    for (const int32_t companion : trainingCompanions(unit)) {
        if (cards.hasCard(companion)) {
            candidates.push_back(companion);
        }
    }
    // Removes one random candidate at a time until two are left, so five owned companions cost
    // three random numbers. The survivors keep their table order. Casting to unsigned keeps the
    // index in range even when randomInt returns a negative number.
    while (candidates.size() >= 3) {
        const int32_t n = static_cast<int32_t>(candidates.size());
        candidates.erase(candidates.begin() + static_cast<uint32_t>(randomInt()) % static_cast<uint32_t>(n));
    }
    std::vector<int32_t> set = {unit};
    for (const int32_t companion : candidates) {
        set.push_back(companion);
    }
    // Compares the low 16 bits because that is the part of a unit trainingPack keeps; two units
    // equal there would look the same in the deck.
    const auto isSet = [&set](int32_t u) {
        for (const int32_t v : set) {
            if ((v & 0xFFFF) == (u & 0xFFFF)) {
                return true;
            }
        }
        return false;
    };
    const int32_t count = cards.cardCount();
    int draws = 0;
    // An empty collection skips the loop, which also avoids a modulo by zero below.
    while (set.size() < 4 && count > 0) {
        int32_t drawn = -1;
        if (draws < TRAINING_MAX_DRAWS) {
            ++draws;
            drawn = cards.cardAt(static_cast<int32_t>(static_cast<uint32_t>(randomInt()) % static_cast<uint32_t>(count)));
            if (isSet(drawn)) {
                // A repeated card is thrown away but still uses up a draw, so a small collection
                // can't keep this loop going without end.
                continue;
            }
        } else {
            // Past the bound: the first owned card not yet set, or none left.
            for (int32_t i = 0; i < count && drawn < 0; ++i) {
                // Scans from index 0 and uses no random numbers, so the fallback is the same for
                // the same collection and set.
                if (!isSet(cards.cardAt(i))) {
                    drawn = cards.cardAt(i);
                }
            }
            // Nothing new is left to add, so the deck stays shorter than four.
            if (drawn < 0) {
                break;
            }
        }
        set.push_back(drawn);
    }
    // The set holds four cards at most here: the trained card, two companions and the fill. Deck
    // entries past its end keep their MatchSettings defaults.
    for (size_t i = 0; i < set.size() && i < 8; ++i) {
        made.trainingDeck[i] = trainingPack(set[i], cards.cardLevel(set[i]));
    }
    // Replaces the caller's settings as a whole; values they held before are not merged in.
    settings = made;
    return true;
}

} // namespace kv
