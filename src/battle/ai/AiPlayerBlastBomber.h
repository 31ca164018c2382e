#pragma once

#include "battle/ai/AiPlayer.h"

namespace kv {

// The opponent of the blast-bombs battle: paces its plays by its mana,
// draws a card of its deck and aims it at the nearest zone of the field
// holding one of the bomb targets.
class AiPlayerBlastBomber : public AiPlayer {
public:
    AiPlayerBlastBomber(int side, int32_t difficulty, uint32_t seed, int32_t kind);

    void reset(Match& match, int32_t rating) override;
    void think(Match& match, AiDecision& decision, float dt) override;
    int32_t getProfile() const override { return -1; }

    // Ticks between plans at a mana value (difficulty 1: 450, 2: 420, else 480, less with mana).
    static int32_t waitTicks(int32_t mana, int32_t difficulty);
    // Whether zone 0..9 counts an enemy or neutral unit of a target type.
    bool zoneHasTargets(int zone) const;
};

} // namespace kv
