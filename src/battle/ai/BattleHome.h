#pragma once

#include <cstdint>
#include <string>

namespace kv {

// What the battle asks of the player's home and the game's rules above it:
// the cards owned outside the deck (opponent and training decks), the
// player's difficulty tier of a challenge, the opponents' bot names and the
// arena a battle the client starts itself is fought in. This base knows no
// home: no cards, no tier, no names, no arena chosen in the debug menu and
// arena 0.
class BattleHome {
public:
    struct OwnedCard {
        int32_t unitType = -1;
        int32_t level = 0;
    };

    virtual ~BattleHome();
    virtual int32_t getOwnedCardCount() const;
    // {-1, 0} outside 0..count - 1.
    virtual OwnedCard getOwnedCard(int32_t index) const;
    // -1 without a record of the challenge, else 0, 1 or more.
    virtual int32_t getChallengeDifficulty(int32_t challengeId) const;
    // Mood 0..2 and a name index; empty when none.
    virtual std::string getBotName(int32_t mood, int32_t index) const;
    // The arena chosen in the debug menu; -1 when none was.
    virtual int32_t getCheatLevel() const;
    // The local player's current arena.
    virtual int32_t getCurrentArena() const;
};

} // namespace kv
