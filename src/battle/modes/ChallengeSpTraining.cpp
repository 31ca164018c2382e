/*
 * Sets up a battle at the configured mana rates in which player 0 gets the training deck as a
 * fixed hand, and shows an intro naming the deck's first card. The mode adds no state of its own
 * to save or restore.
 */
#include "battle/modes/ChallengeSpTraining.h"

#include "battle/ai/AiPlayer.h"
#include "battle/match/Match.h"
#include "battle/modes/ModeScreen.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/SafeFormat.h"
#include "foundation/text/String.h"

namespace kv {

int ChallengeSpTraining::setup(Match& match, int32_t)
{
    bind(match);
    match.manaPerTick = BattleConfig::getManaAddPerTick();
    match.extraManaPerTick = BattleConfig::getManaExtraAddPerTick();
    if (AiPlayer* ai = opponent(match)) {
        ai->mode = 7;
    }
    return 0;
}

void ChallengeSpTraining::update(Match& match, float dt)
{
    if (match.tick == 300) {
        // The low 16 bits of a deck entry hold the unit index. The cast to int16_t keeps the sign,
        // so an entry of -1 reads as -1 and not as 65535.
        const int32_t unit = static_cast<int16_t>(match.settings.trainingDeck[0] & 0xFFFF);
        const String name = Localization::getText(BattleConfig::getUnit(unit).m_name);
        const String title = f::SafeFormat::format(Localization::getTextByIndex(1794).c_str(), {name.c_str()});
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        screen().showIntro(IntroKeptCards, title.c_str(), std::string(), std::string(), white, 5.0f);
    }
    screen().updateIntro(dt);
}

int ChallengeSpTraining::getMode() const
{
    return 2;
}

void ChallengeSpTraining::setupPlayer(Match& match, int32_t, int playerIndex, MatchPlayer& player)
{
    if (playerIndex == 0) {
        player.deck.load(match.settings.trainingDeck);
        // The hand takes the first four cards in deck order; the fifth place stays at -1.
        int32_t hand[5] = {-1, -1, -1, -1, -1};
        for (int i = 0; i < 4; ++i) {
            hand[i] = player.deck.cards[i].unit;
        }
        player.deck.setHand(hand, nullptr, 0, match.random);
    } else {
        player.deck.dealHand(match.random);
    }
    screen().hideIntroCards();
}

bool ChallengeSpTraining::isMeterActive(const Match&, int32_t) const
{
    return true;
}

float ChallengeSpTraining::getHudIntroTime() const
{
    return -36.0f;
}

} // namespace kv
