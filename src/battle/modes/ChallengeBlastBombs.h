#pragma once

#include "battle/modes/ModeChallenge.h"

#include <cstdint>

namespace kv {

// Mode 1: mana half again as fast, and an item meter that fills by itself
// in 250 ticks, grants a bomb item after 180 ticks full and starts again.
class ChallengeBlastBombs : public ModeChallenge {
public:
    int setup(Match& match, int32_t aiProfile) override;
    void update(Match& match, float dt) override;
    void tick(Match& match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    int getMode() const override;
    void setupPlayer(Match& match, int32_t aiProfile, int playerIndex, MatchPlayer& player) override;
    void setupScores(Match& match, int32_t aiProfile, int32_t levelSum, int32_t healthSum) override;
    bool keepsCardSelected() const override;

    int32_t meterTimer() const { return m_meterTimer; }

private:
    int32_t m_meterTimer = 0;
};

} // namespace kv
