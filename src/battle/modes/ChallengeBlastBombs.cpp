/*
 * Runs a challenge with faster mana and an item meter that fills by itself. setup and setupScores
 * prepare the rates and the threshold, and tick fills the meter, waits while it is full, then
 * empties it and picks the item. m_meterTimer measures that wait and is part of the saved state.
 */
#include "battle/modes/ChallengeBlastBombs.h"

#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/modes/ModeScreen.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/util/WrapInt.h"
#include "physics/common/b2StateStream.h"

namespace kv {

int ChallengeBlastBombs::setup(Match& match, int32_t)
{
    bind(match);
    // One and a half times the normal rate; multiplying before halving loses at most half a unit.
    match.manaPerTick = WrapInt::mul(BattleConfig::getManaAddPerTick(), 3) / 2;
    match.extraManaPerTick = BattleConfig::getManaExtraAddPerTick();
    m_meterTimer = 0;
    return 0;
}

void ChallengeBlastBombs::update(Match& match, float dt)
{
    if (match.tick == 300) {
        showChallengeIntro(match);
    }
    screen().updateIntro(dt);
}

void ChallengeBlastBombs::tick(Match& match)
{
    const int32_t progress = match.meterProgress;
    const int32_t threshold = match.meterThreshold;
    // A meter switched off stays off: filling it from the marker would run
    // it again after billions of ticks.
    if (progress == Match::METER_OFF) {
        return;
    }
    const int32_t old = m_meterTimer;
    m_meterTimer = WrapInt::add(old, 1);
    if (progress < threshold) {
        if (old >= 0) {
            // A threshold of 1000 adds 4 per tick and is full after 250 ticks, capped so it cannot
            // overshoot.
            const int32_t filled = WrapInt::add(progress, threshold / 250);
            match.meterProgress = filled < threshold ? filled : threshold;
            m_meterTimer = 0;
        }
        return;
    }
    // Filling left the timer at 0, so the meter stays full for 179 ticks and resets on the 180th.
    if (old < 179) {
        return;
    }
    m_meterTimer = 0;
    match.meterProgress = 0;
    int32_t item = match.settings.meterItemOverride;
    // A crowded field, 15 units or more, forces item 3 whatever the settings say.
    if (match.units != nullptr && match.units->units().size() > 14) {
        item = 3;
    } else if (item == 13) {
        item = match.random.next() % 2u == 0 ? 8 : 13;
    }
    match.meterItem = item;
}

void ChallengeBlastBombs::writeState(b2StateStream& stream) const
{
    stream.WriteInt32(m_meterTimer);
}

void ChallengeBlastBombs::readState(b2StateStream& stream)
{
    m_meterTimer = stream.ReadInt32();
}

int ChallengeBlastBombs::getMode() const
{
    return 1;
}

void ChallengeBlastBombs::setupPlayer(Match& match, int32_t, int, MatchPlayer& player)
{
    player.deck.dealHand(match.random);
    screen().hideIntroCards();
}

void ChallengeBlastBombs::setupScores(Match& match, int32_t aiProfile, int32_t levelSum, int32_t healthSum)
{
    // The base call comes first so that the meter values set here stand.
    Challenge::setupScores(match, aiProfile, levelSum, healthSum);
    match.meterProgress = 0;
    match.meterThreshold = healthSum;
    match.meterItem = match.settings.meterItemOverride;
}

bool ChallengeBlastBombs::keepsCardSelected() const
{
    return true;
}

} // namespace kv
