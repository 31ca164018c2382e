#pragma once

#include "battle/modes/ModeChallenge.h"

namespace kv {

// Mode 2: the player tries one card with the four-card deck of the match
// settings, dealt as the hand in deck order; otherwise an ordinary battle.
class ChallengeSpTraining : public ModeChallenge {
public:
    int setup(Match& match, int32_t aiProfile) override;
    void update(Match& match, float dt) override;
    int getMode() const override;
    void setupPlayer(Match& match, int32_t aiProfile, int playerIndex, MatchPlayer& player) override;
    bool isMeterActive(const Match& match, int32_t aiProfile) const override;
    float getHudIntroTime() const override;
};

} // namespace kv
