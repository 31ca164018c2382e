#include "battle/match/BattleAnalytics.h"

namespace kv {

BattleAnalytics::~BattleAnalytics() = default;
void BattleAnalytics::reportOpponentIdle(int) {}
void BattleAnalytics::reportOpponentSpam(int) {}

} // namespace kv
