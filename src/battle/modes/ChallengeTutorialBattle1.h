#pragma once

#include "battle/modes/TutorialChallenge.h"

#include <cstdint>

namespace kv {

// Mode 4, the second tutorial battle (AI profile 105). First phase: the
// player fills the item meter while the opponent sends units 64, 10 and 2
// and its towers cannot be worn down; second phase: a new hand and a meter
// that fills in steps and grants a fixed cycle of items.
class ChallengeTutorialBattle1 : public TutorialChallenge {
public:
    // Flag bits.
    static constexpr uint32_t ARROW_SHOWN = 0x1;
    static constexpr uint32_t METER_FULL = 0x2;
    static constexpr uint32_t CARD_POINTER = 0x4;
    static constexpr uint32_t UNIT10_LOST = 0x8;

    int setup(Match& match, int32_t aiProfile) override;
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
    int32_t itemCycle() const { return m_itemCycle; }
    int32_t nextOpponentUnit() const { return m_nextOpponentUnit; }

private:
    void updateFirstPhase(Match& match, int32_t t, float dt);
    void updateSecondPhase(Match& match, float dt);
    void secondPhaseMeter(Match& match);
    void onUnitLost(const GameObject* unit);

    int32_t m_phase = 0;
    uint8_t m_unitCounts[2][100] = {};
    uint32_t m_flags = 0;
    int32_t m_phaseStartTick = 0;
    int32_t m_meterTimer = 0;
    int32_t m_itemCycle = 0;
    int32_t m_nextOpponentUnit = 2;
};

} // namespace kv
