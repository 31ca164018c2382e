/*
 * Answers a battle's questions about the player by reading the client logic's current home at each
 * call and keeping no copy of it. battleHomeOf() turns a missing logic into a missing home, so the
 * card and challenge queries need only one null test for both. They then fall back to 0 cards, an
 * empty card or difficulty -1.
 */
#include "logic/client/ClientBattleHome.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/text/String.h"
#include "logic/OpponentNames.h"
#include "logic/cards/LogicSpell.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/records/LogicChallengeProgress.h"

namespace kv {

namespace {

const LogicGameHome* battleHomeOf(const ClientLogic* logic) { return logic != nullptr ? logic->getHome() : nullptr; }

}  // namespace

ClientBattleHome& ClientBattleHome::instance()
{
    static ClientBattleHome home;
    return home;
}

int32_t ClientBattleHome::getOwnedCardCount() const
{
    const LogicGameHome* home = battleHomeOf(m_logic);
    return home != nullptr ? home->getSpellCount() : 0;
}

BattleHome::OwnedCard ClientBattleHome::getOwnedCard(int32_t index) const
{
    const LogicGameHome* home = battleHomeOf(m_logic);
    // An index outside 0..count-1 and an empty entry give the same default card as a missing home.
    if (home == nullptr || index < 0 || index >= home->getSpellCount()) {
        return OwnedCard();
    }
    const LogicSpell* spell = home->getSpellByIndex(index);
    if (spell == nullptr) {
        return OwnedCard();
    }
    return OwnedCard{spell->getDataId(), spell->getLevel()};
}

int32_t ClientBattleHome::getChallengeDifficulty(int32_t challengeId) const
{
    const LogicGameHome* home = battleHomeOf(m_logic);
    const LogicChallengeProgress* progress = home != nullptr ? home->getChallengeProgress() : nullptr;
    // Only the challenge in progress has a record of wins.
    if (progress == nullptr || progress->getCurrentChallenge() != challengeId) {
        return -1;
    }
    return LogicStaticData::getChallengeDifficulty(challengeId, progress->getProgress(0));
}

std::string ClientBattleHome::getBotName(int32_t mood, int32_t index) const
{
    // The leading :: picks the global function; without it the member would call itself without
    // end.
    return std::string(::getBotName(mood, index).c_str());
}

}  // namespace kv
