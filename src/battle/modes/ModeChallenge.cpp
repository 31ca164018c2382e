/*
 * Connects a single-player mode to its match and fills the intro panel. A mode's setup binds the
 * match, after which screen() leads to that match's screen; showChallengeIntro then gathers title,
 * text, difficulty and colour into one call. The difficulty text and colour both come from the
 * same tier, so they have to be changed together.
 */
#include "battle/modes/ModeChallenge.h"

#include "battle/ai/BattleHome.h"
#include "battle/match/Match.h"
#include "battle/modes/ModeScreen.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"

namespace kv {

namespace {

// Shared by unbound modes; the base ModeScreen has no state, so they can't disturb one another
// through it.
ModeScreen g_modeChallengeBlankScreen;

// The player's difficulty tier of the match's challenge (-1, 0, 1 or more).
int modeChallengeTier(const Match& match)
{
    return match.home().getChallengeDifficulty(match.settings.challengeParam);
}

} // namespace

void ModeChallenge::onStop(Match&)
{
    screen().finishIntro();
}

bool ModeChallenge::isIntroDone(const Match&) const
{
    return screen().isIntroDone();
}

void ModeChallenge::onTouchDown(int, float, float, float)
{
    screen().speedUpIntro(30.0f);
}

ModeScreen& ModeChallenge::screen() const
{
    return m_match != nullptr ? m_match->modeScreen() : g_modeChallengeBlankScreen;
}

AiPlayer* ModeChallenge::opponent(Match& match)
{
    // Pairs the players 0 with 1 and 2 with 3: for local player 2, (1 - 2) & 3 is 3. The mask also
    // keeps the index from going negative.
    return match.aiPlayers[(1 - match.localPlayer) & 3];
}

std::string ModeChallenge::getIntroTitle()
{
    return Localization::getTextByIndex(1098).c_str();
}

std::string ModeChallenge::getDifficultyTextId(const Match& match)
{
    if (match.settings.challengeParam < 0) {
        return std::string();
    }
    const int tier = modeChallengeTier(match);
    return tier < 0 ? "TID_NORMAL" : (tier == 0 ? "TID_CHALLENGING" : "TID_EXPERT");
}

void ModeChallenge::getDifficultyColour(const Match& match, float out[4])
{
    if (match.settings.challengeParam < 0) {
        for (int i = 0; i < 4; ++i) {
            out[i] = 1.0f;
        }
        return;
    }
    const int tier = modeChallengeTier(match);
    // Uses the same split as getDifficultyTextId: tier -1 gives rarity 0, tier 0 gives 1, and tier
    // 1 or more gives 2.
    match.modeScreen().rarityLightColour(tier < 0 ? 0 : (tier == 0 ? 1 : 2), out);
}

void ModeChallenge::showChallengeIntro(Match& match)
{
    float colour[4];
    getDifficultyColour(match, colour);
    screen().showIntro(IntroKeptCards, getIntroTitle(), Localization::getTextByIndex(961).c_str(), getDifficultyTextId(match), colour,
                       5.0f);
}

} // namespace kv
