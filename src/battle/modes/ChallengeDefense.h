#pragma once

#include "battle/modes/OpponentChallenge.h"

#include <cstdint>

namespace kv {

// Mode 6: the Defense opponent attacks in three waves from a base moved out
// of the play area; the next wave starts when the last one's units are
// gone, and the battle ends after the third. The player's result is 3
// crowns unless the opponent took all three.
class ChallengeDefense : public OpponentChallenge {
public:
    static constexpr int32_t WAVES = 3;

    int setup(Match& match, int32_t aiProfile) override;
    void update(Match& match, float dt) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    int getMode() const override;
    void setupPlayer(Match& match, int32_t aiProfile, int playerIndex, MatchPlayer& player) override;
    void onCountdownStart(Match& match) override;
    int32_t adjustResultScore(int playerIndex, int32_t score, int32_t otherScore) const override;
    void countWaveTick() override;
    void setWaveFinished() override;
    void onLevelObject(GameObject* object) override;

    int32_t wave() const { return m_wave; }
    int32_t waveTicks() const { return m_waveTicks; }
    bool waveFinished() const { return m_waveFinished != 0; }

private:
    void announceWave(Match& match);

    int32_t m_waveTicks = 0;
    int32_t m_waveFinished = 0;
    int32_t m_wave = 0;
};

} // namespace kv
