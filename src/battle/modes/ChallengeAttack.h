#pragma once

#include "battle/modes/OpponentChallenge.h"

#include <cstdint>

namespace kv {

class MatchDeck;

// Mode 7: the player attacks with a limited stock of each card against the
// Attack opponent; the battle ends once the stock and the player's units on
// the field are used up. No time limit; the player's result is 3 crowns or 0.
class ChallengeAttack : public OpponentChallenge {
public:
    int setup(Match& match, int32_t aiProfile) override;
    void update(Match& match, float dt) override;
    void tick(Match& match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    int getMode() const override;
    void setupPlayer(Match& match, int32_t aiProfile, int playerIndex, MatchPlayer& player) override;
    ResultBanner getResultBanner(int32_t ownScore, int32_t otherScore) const override;
    void onCountdownStart(Match& match) override;
    int32_t adjustResultScore(int playerIndex, int32_t score, int32_t otherScore) const override;

    // The stock of each card of the human's deck by the units' roles and
    // tower damage, scaled by the difficulty (0, 1, 2).
    static void assignCardCounts(MatchDeck& deck, int32_t difficulty);

    int32_t cardsRemaining() const { return m_cardsRemaining; }

private:
    int32_t m_cardsRemaining = 0;
    // A card without a stock (none assigned) never runs out.
    bool m_unlimited = false;
};

} // namespace kv
