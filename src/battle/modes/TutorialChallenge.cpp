/*
 * Gives the scripted tutorial battles their common tools: pointer and layout handling, opponent
 * plays, stage timing and direct deck edits. bindTutorial has to run before anything that uses
 * screen(), and startStage before stageSeconds, which measures from the time stored in the
 * pointer. onStop takes the tutorial's screen elements down again.
 */
#include "battle/modes/TutorialChallenge.h"

#include "battle/ai/AiPlayer.h"
#include "battle/match/BattleAnalytics.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/modes/ModeScreen.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"

namespace kv {

TutorialChallenge::~TutorialChallenge() = default;

void TutorialChallenge::bindTutorial(Match& match, const char* const* layouts, int count)
{
    bind(match);
    if (!m_layoutsLoaded) {
        screen().loadTutorialLayouts(layouts, count);
        m_layoutsLoaded = true;
    }
}

void TutorialChallenge::onStop(Match& match)
{
    ModeChallenge::onStop(match);
    // Tips are cloned from the tutorial layouts, so the pointer is set back before those are
    // cleared.
    m_pointer.set(screen(), 0, -1, -1);
    screen().clearTutorialLayouts();
    screen().showCardTapHints(true);
}

bool TutorialChallenge::keepsCardSelected() const
{
    return m_keepsSelection;
}

float TutorialChallenge::getHudIntroTime() const
{
    return m_hudIntroTime;
}

bool TutorialChallenge::opponentPlays(Match& match, int32_t unit, int32_t placement, int32_t level, float aimX,
                                      float aimY)
{
    AiPlayer* ai = opponent(match);
    // Without an opponent this is false; otherwise the answer is playCard's own.
    return ai != nullptr && ai->playCard(match, unit, placement, false, level, aimX, aimY);
}

int TutorialChallenge::opponentTeam(const Match& match)
{
    // Masking with 1 folds four player indexes into two teams: local players 0 and 2 face team 1,
    // while 1 and 3 face team 0.
    return (1 - match.localPlayer) & 1;
}

void TutorialChallenge::showOpponentEmoji(Match& match, int emoji)
{
    match.modeScreen().showEmoji((1 - match.localPlayer) & 3, emoji);
}

bool TutorialChallenge::unitExists(const Match& match, int32_t unitType)
{
    // A match without a unit list counts as having no such unit.
    return match.units != nullptr && match.units->findByUnitType(unitType) != nullptr;
}

void TutorialChallenge::killSide(Match& match, int side)
{
    if (match.units != nullptr) {
        match.units->killSide(&match, side);
    }
}

uint32_t TutorialChallenge::stageSeconds(Match& match) const
{
    // Division drops the part second: 3999 ms after the stage start is still 3.
    return (match.analytics().nowMilliseconds() - m_pointer.stageStart) / 1000u;
}

void TutorialChallenge::startStage(Match& match, const char* name)
{
    m_pointer.stageStart = match.analytics().nowMilliseconds();
    match.analytics().logLevelStart(name);
}

void TutorialChallenge::showStageIntro(int titleIndex)
{
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    screen().showIntro(IntroKeptCards, Localization::getTextByIndex(titleIndex).c_str(), Localization::getTextByIndex(1701).c_str(),
                       std::string(), white, 12.0f);
}

void TutorialChallenge::setCard(MatchPlayer& player, int entry, int32_t unit, int32_t level)
{
    player.deck.cards[entry].unit = unit;
    // A negative unit empties the entry, and its level is then stored as 0 whatever was passed.
    player.deck.cards[entry].level = unit < 0 ? 0 : level;
    player.deck.hand[entry] = unit;
    // The entries were written directly, so the deck's count has to be brought up to date here.
    player.deck.countCards();
}

} // namespace kv
