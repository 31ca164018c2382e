#pragma once

#include "battle/ai/AiPlayer.h"

namespace kv {

// The Attack challenge's opponent: it keeps launching hand cards at a pace
// set by its rating, placed by where the enemy stands.
class AiPlayerAttack : public AiPlayer {
public:
    AiPlayerAttack(int side, int32_t difficulty, uint32_t seed, int32_t kind);

    void reset(Match& match, int32_t rating) override;
    void think(Match& match, AiDecision& decision, float dt) override;
    int32_t getProfile() const override { return -1; }

    // The rating's pace step 0..1000 (0 up to rating 100, 1000 from 5100).
    static int32_t paceStep(int32_t rating);
    // Ticks between plans at a difficulty (0, 1, 2).
    static int32_t planPeriod(int32_t rating, int32_t difficulty);
};

} // namespace kv
