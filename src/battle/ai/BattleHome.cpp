/*
 * Supplies the fallback answers, so a home class overrides only what it knows; -1 marks an absent
 * record or choice, distinct from a real 0.
 */
#include "battle/ai/BattleHome.h"

namespace kv {

BattleHome::~BattleHome() = default;

int32_t BattleHome::getOwnedCardCount() const
{
    return 0;
}

BattleHome::OwnedCard BattleHome::getOwnedCard(int32_t) const
{
    return OwnedCard();
}

int32_t BattleHome::getChallengeDifficulty(int32_t) const
{
    return -1;
}

std::string BattleHome::getBotName(int32_t, int32_t) const
{
    return std::string();
}

int32_t BattleHome::getCheatLevel() const
{
    return -1;
}

int32_t BattleHome::getCurrentArena() const
{
    return 0;
}

} // namespace kv
