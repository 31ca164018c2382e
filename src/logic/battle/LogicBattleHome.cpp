/*
 * Answers a battle's questions about the player's home by reading the home at each call, so
 * changes there show at once; without a home it reports no cards, difficulty -1 and arena 0.
 */
#include "logic/battle/LogicBattleHome.h"

#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/home/LogicGameHome.h"

int32_t LogicBattleHome::getOwnedCardCount() const
{
    return m_home != nullptr ? m_home->getSpellCollection()->getSpellCount() : 0;
}

kv::BattleHome::OwnedCard LogicBattleHome::getOwnedCard(int32_t index) const
{
    OwnedCard card;
    // Covers the missing home too: the count is then 0, so every index is refused before m_home is
    // used.
    if (index < 0 || index >= getOwnedCardCount()) {
        return card;
    }
    const LogicSpell* spell = m_home->getSpellCollection()->getSpellAt(index);
    card.unitType = spell->getDataId();
    card.level = spell->getLevel();
    return card;
}

int32_t LogicBattleHome::getChallengeDifficulty(int32_t challengeId) const
{
    return m_home != nullptr ? m_home->getChallengeDifficulty(challengeId) : -1;
}

int32_t LogicBattleHome::getCurrentArena() const
{
    return m_home != nullptr ? m_home->getArenaIndex() : 0;
}
