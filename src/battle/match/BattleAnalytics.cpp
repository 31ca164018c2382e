/*
 * Gives the analytics reports empty bodies and a clock fixed at zero, so a match can call them
 * without checks.
 */
#include "battle/match/BattleAnalytics.h"

namespace kv {

BattleAnalytics::~BattleAnalytics() = default;
void BattleAnalytics::reportOpponentIdle(int) {}
void BattleAnalytics::reportOpponentSpam(int) {}
void BattleAnalytics::logLevelStart(const char*) {}
void BattleAnalytics::logLevelEnd(const char*, bool, uint32_t) {}

uint32_t BattleAnalytics::nowMilliseconds()
{
    return 0;
}

} // namespace kv
