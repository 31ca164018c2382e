/*
 * Sets the rules for battles against an opponent and decides whether the item meter runs. The
 * meter state travels through match.meterProgress: setupScores marks it METER_OFF when no item is
 * chosen, and isMeterActive reads that mark back.
 */
#include "battle/modes/OpponentChallenge.h"

#include "battle/match/Match.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/util/WrapInt.h"

namespace kv {

void OpponentChallenge::setupOpponentRules(Match& match)
{
    bind(match);
    match.manaPerTick = WrapInt::add(BattleConfig::getManaAddPerTick(), BattleConfig::getManaExtraAddPerTick());
    match.extraManaPerTick = BattleConfig::getManaExtraAddPerTick();
    match.timeLimitTicks = 10800;
    match.suddenDeathTicks = 0;
}

void OpponentChallenge::setupScores(Match& match, int32_t aiProfile, int32_t levelSum, int32_t healthSum)
{
    Challenge::setupScores(match, aiProfile, levelSum, healthSum);
    // Comes after the base setup so that its values are the ones replaced. Any negative override
    // turns the meter off, while 0 still counts as an item.
    if (match.settings.meterItemOverride < 0) {
        match.meterProgress = Match::METER_OFF;
    } else {
        match.meterItem = match.settings.meterItemOverride;
    }
}

bool OpponentChallenge::isMeterActive(const Match& match, int32_t) const
{
    return match.meterProgress != Match::METER_OFF;
}

bool OpponentChallenge::keepsCardSelected() const
{
    return true;
}

bool OpponentChallenge::hasTimeLimit() const
{
    return false;
}

} // namespace kv
