#pragma once

#include "battle/ai/AiPlayer.h"

namespace kv {

// The Defense challenge's attacker: a fixed number of deck cards per wave,
// at a pace set by its rating, limiting threats and swarms.
class AiPlayerDefense : public AiPlayer {
public:
    AiPlayerDefense(int side, int32_t difficulty, uint32_t seed, int32_t kind);

    void reset(Match& match, int32_t rating) override;
    void think(Match& match, AiDecision& decision, float dt) override;
    int32_t getProfile() const override { return -1; }
    void startWave(int32_t wave) override;

    int32_t cardsLeft = 0;
    int32_t threatCount = 0;
    int32_t threatStreak = 0;
    int32_t swarmCount = 0;
    int32_t swarmLimit = 0;
    int32_t threatLimit = 0;
    int32_t lastCard = -1;

protected:
    void writeExtension(b2StateStream& stream) const override;
    bool readExtension(b2StateStream& stream) override;

private:
    void clearWave();
};

} // namespace kv
