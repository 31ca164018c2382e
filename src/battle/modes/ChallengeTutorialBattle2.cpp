/*
 * Runs a battle whose script is three bubbles timed by the match tick. setup must come first,
 * since it binds the match that screen() draws on and puts the opponent in AI mode 5; update then
 * opens the bubbles until the match is finished. The one piece of progress kept here is m_flags,
 * which writeState and readState carry through the state stream. The meter is set up by
 * setupScores and reported active throughout.
 */
#include "battle/modes/ChallengeTutorialBattle2.h"

#include "battle/ai/AiPlayer.h"
#include "battle/match/Match.h"
#include "battle/modes/ModeScreen.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/util/WrapInt.h"
#include "physics/common/b2StateStream.h"

namespace kv {

namespace {

const char* const TUTORIAL2_LAYOUTS[] = {"/ui/menu/tutorial/tut_pointer_arrow.txt",
                                         "/ui/menu/tutorial/tut_pointer_hand.txt"};

} // namespace

int ChallengeTutorialBattle2::setup(Match& match, int32_t)
{
    bindTutorial(match, TUTORIAL2_LAYOUTS, 2);
    // Multiplying before dividing keeps the remainder until the end: a rate of 10 gives 40 / 3 =
    // 13, while 10 / 3 * 4 would give 12.
    match.manaPerTick = WrapInt::mul(BattleConfig::getManaAddPerTick(), 4) / 3;
    match.extraManaPerTick = BattleConfig::getManaExtraAddPerTick();
    m_flags = 0;
    m_keepsSelection = false;
    m_hudIntroTime = -1.0f;
    if (AiPlayer* ai = opponent(match)) {
        ai->mode = 5;
    }
    return 0;
}

void ChallengeTutorialBattle2::onStop(Match&)
{
    screen().clearTutorialLayouts();
    screen().showCardTapHints(true);
}

void ChallengeTutorialBattle2::update(Match& match, float)
{
    if (match.state == Match::FINISHED) {
        return;
    }
    const int32_t t = match.tick;
    if (t == 400) {
        screen().showBubble(110, 67);
    }
    if (t == 500) {
        screen().showBubble(10, 29);
    }
    // Waits until the previous bubble is closed, so the last one can open well after tick 510. The
    // flag keeps it from opening again on later ticks.
    if (t > 510 && (m_flags & FINAL_BUBBLE) == 0 && !screen().isBubbleOpen()) {
        screen().showBubble(10, 30);
        m_flags |= FINAL_BUBBLE;
    }
}

void ChallengeTutorialBattle2::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_flags);
}

void ChallengeTutorialBattle2::readState(b2StateStream& stream)
{
    // Read into a local first, so a failed stream leaves the current flags as they were.
    const uint32_t flags = stream.ReadUInt32();
    if (!stream.HasFailed()) {
        m_flags = flags;
    }
}

int ChallengeTutorialBattle2::getMode() const
{
    return 5;
}

bool ChallengeTutorialBattle2::isIntroDone(const Match&) const
{
    return true;
}

void ChallengeTutorialBattle2::setupPlayer(Match& match, int32_t aiProfile, int playerIndex, MatchPlayer& player)
{
    if (playerIndex != 0) {
        match.teams[playerIndex & 1].setReducedHealth(aiProfile);
    }
    Challenge::setupPlayer(match, aiProfile, playerIndex, player);
    // Has to follow the base setup, so that zero is the value that stays. It is repeated for each
    // player set up.
    match.players[0].mana = 0;
}

void ChallengeTutorialBattle2::setupScores(Match& match, int32_t, int32_t levelSum, int32_t healthSum)
{
    match.meterThreshold = healthSum;
    // Integer halving drops the remainder: a level sum of 7 gives 3.
    match.meterItemParam = levelSum / 2;
    match.meterProgress = 0;
    match.meterItem = 2;
}

bool ChallengeTutorialBattle2::isMeterActive(const Match&, int32_t) const
{
    return true;
}

void ChallengeTutorialBattle2::onTowerDestroyed(Match& match, int team, int slot)
{
    if (team != 0 && slot == 0) {
        showOpponentEmoji(match, 1);
    }
}

} // namespace kv
