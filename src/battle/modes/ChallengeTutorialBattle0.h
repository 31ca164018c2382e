#pragma once

#include "battle/modes/TutorialChallenge.h"

#include <cstdint>

namespace kv {

// Mode 3, the first tutorial battle (AI profile 100) in three stages: take
// a tower with a single card; then beat the opponent's units 2 and 10 with
// card 7 while neither team falls below two thirds; then the full attack
// with cards 2 and 19. The opponent plays only what the script gives it.
class ChallengeTutorialBattle0 : public TutorialChallenge {
public:
    // Flag bits.
    static constexpr uint32_t SECOND_LAUNCH_BUBBLE = 0x1;
    static constexpr uint32_t KNOCKOUT_BUBBLE_DONE = 0x2;
    static constexpr uint32_t UNIT2_DIED = 0x4;
    static constexpr uint32_t UNIT10_DONE = 0x8;
    static constexpr uint32_t ANSWERED_WITH_6 = 0x10;
    static constexpr uint32_t GOAL_REACHED = 0x20;
    static constexpr uint32_t UNIT19_OUT = 0x40;
    static constexpr uint32_t UNIT2_BUBBLE = 0x80;
    static constexpr uint32_t UNIT2_BUBBLE_DONE = 0x100;

    int setup(Match& match, int32_t aiProfile) override;
    void onStop(Match& match) override;
    void update(Match& match, float dt) override;
    void tick(Match& match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    int getMode() const override;
    void setupPlayer(Match& match, int32_t aiProfile, int playerIndex, MatchPlayer& player) override;
    void setupScores(Match& match, int32_t aiProfile, int32_t levelSum, int32_t healthSum) override;
    bool isMeterActive(const Match& match, int32_t aiProfile) const override;
    void onUnitDied(Match& match, GameObject* unit, GameObject* killer) override;
    void onTowerDestroyed(Match& match, int team, int slot) override;
    void onUnitLaunched(Match& match, int side, int unitType, int level, const AimWindow& window) override;
    void onUnitScored(Match& match, GameObject* unit, int farEnd, int team) override;

    int32_t phase() const { return m_phase; }
    uint32_t flags() const { return m_flags; }
    int32_t phaseStart() const { return m_phaseStart; }
    int32_t launchCount(int side) const { return m_launchCount[side & 1]; }
    int32_t knockoutCount(int kind) const { return m_knockoutCount[kind & 1]; }

private:
    void updatePhase0(Match& match, int32_t t, float dt);
    void updatePhase1(Match& match, int32_t t, float dt);
    void updatePhase2(Match& match, int32_t t, float dt);
    // The opponent's answer with a random level and aim from the second generator.
    void answer(Match& match, int32_t unit, int32_t placement);

    int32_t m_phase = 0;
    int32_t m_launchCount[2] = {0, 0};
    int32_t m_knockoutCount[2] = {0, 0};
    uint32_t m_flags = 0;
    int32_t m_phaseStart = 0;
    bool m_hintShown = false;
};

} // namespace kv
