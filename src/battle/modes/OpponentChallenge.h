#pragma once

#include "battle/modes/ModeChallenge.h"

#include <cstdint>

namespace kv {

// What the Attack and Defense modes share: their mana and play time, the
// fixed event item or none, a kept card selection and no time limit.
class OpponentChallenge : public ModeChallenge {
public:
    void setupScores(Match& match, int32_t aiProfile, int32_t levelSum, int32_t healthSum) override;
    bool isMeterActive(const Match& match, int32_t aiProfile) const override;
    bool keepsCardSelected() const override;
    bool hasTimeLimit() const override;

protected:
    // Binds the match; mana per tick with the extra phase's added, 180 s, no sudden death.
    void setupOpponentRules(Match& match);
};

} // namespace kv
