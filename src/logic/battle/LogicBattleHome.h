#pragma once

#include "battle/ai/BattleHome.h"

class LogicGameHome;

// The battle's view of the player's home: the cards owned outside the deck,
// the player's tier of a challenge and the arena a battle the client starts
// itself is fought in. The home is not owned; null answers as no home.
class LogicBattleHome : public kv::BattleHome {
public:
    explicit LogicBattleHome(const LogicGameHome* home) : m_home(home) {}

    int32_t getOwnedCardCount() const override;
    OwnedCard getOwnedCard(int32_t index) const override;
    int32_t getChallengeDifficulty(int32_t challengeId) const override;
    int32_t getCurrentArena() const override;

private:
    const LogicGameHome* m_home;
};
