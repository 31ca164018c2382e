#pragma once

#include "battle/modes/TutorialChallenge.h"

#include <cstdint>

namespace kv {

// Mode 5, the third tutorial battle (AI profile 110): an ordinary battle
// against the scripted opponent's mode 5 with the fixed starting hand, the
// player's mana starting empty and three explanation bubbles.
class ChallengeTutorialBattle2 : public TutorialChallenge {
public:
    static constexpr uint32_t FINAL_BUBBLE = 0x1;

    int setup(Match& match, int32_t aiProfile) override;
    void onStop(Match& match) override;
    void update(Match& match, float dt) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    int getMode() const override;
    bool isIntroDone(const Match& match) const override;
    void setupPlayer(Match& match, int32_t aiProfile, int playerIndex, MatchPlayer& player) override;
    void setupScores(Match& match, int32_t aiProfile, int32_t levelSum, int32_t healthSum) override;
    bool isMeterActive(const Match& match, int32_t aiProfile) const override;
    void onTowerDestroyed(Match& match, int team, int slot) override;

    uint32_t flags() const { return m_flags; }

private:
    uint32_t m_flags = 0;
};

} // namespace kv
