/*
 * Answers the battle's questions about its home from public fields that a test fills in, and notes
 * each bot name request as it makes up a name.
 */
#pragma once

// A home above the battle for tests: the owned cards and challenge tiers
// they set, and every bot name asked for.

#include "battle/ai/BattleHome.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace battletest {

class RecordingBattleHome : public kv::BattleHome {
public:
    int32_t getOwnedCardCount() const override { return static_cast<int32_t>(cards.size()); }
    OwnedCard getOwnedCard(int32_t index) const override
    {
        // An index of -1 or one past the last card gives a default OwnedCard instead of a read
        // outside the vector.
        return index >= 0 && index < getOwnedCardCount() ? cards[static_cast<size_t>(index)] : OwnedCard();
    }
    int32_t getChallengeDifficulty(int32_t challengeId) const override
    {
        const auto found = difficulties.find(challengeId);
        // A challenge without an entry answers -1, and the lookup adds nothing to the map.
        return found != difficulties.end() ? found->second : -1;
    }
    std::string getBotName(int32_t mood, int32_t index) const override
    {
        // Possible in a const method because nameRequests is mutable. Mood 2 and index 5 return
        // "Bot 2/5".
        nameRequests.emplace_back(mood, index);
        return "Bot " + std::to_string(mood) + "/" + std::to_string(index);
    }

    int32_t getCheatLevel() const override { return cheatLevel; }
    int32_t getCurrentArena() const override { return arena; }

    int32_t cheatLevel = -1;
    int32_t arena = 0;
    std::vector<OwnedCard> cards;
    std::map<int32_t, int32_t> difficulties;
    mutable std::vector<std::pair<int32_t, int32_t>> nameRequests;
};

} // namespace battletest
