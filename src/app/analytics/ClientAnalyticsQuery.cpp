/*
 * Answers analytics questions from the client logic and the current match, and passes the rest to
 * a fallback query. Getters reach through logic, home and then avatar, deck or tutorial progress,
 * and each has* check includes the ones before it, so a missing link gives a neutral value instead
 * of a null access. Logic, match and fallback are borrowed pointers: whoever sets them must
 * replace or clear them before the objects go.
 */
#include "app/analytics/ClientAnalyticsQuery.h"

#include "battle/match/Match.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/records/LogicTutorialProgress.h"

namespace kv {
namespace {

// One shared instance, built on first use; being static, it can be kept by pointer in any number
// of queries.
const AnalyticsQuery& nullAnalyticsQuery()
{
    static const AnalyticsQuery query;
    return query;
}

} // namespace

ClientAnalyticsQuery::ClientAnalyticsQuery(const ClientLogic* logic, const AnalyticsQuery* fallback)
    : m_logic(logic), m_fallback(fallback != nullptr ? fallback : &nullAnalyticsQuery())
{
}

void ClientAnalyticsQuery::setFallback(const AnalyticsQuery* fallback)
{
    // Null selects the shared default query, so m_fallback is never null and the forwarding
    // getters need no check.
    m_fallback = fallback != nullptr ? fallback : &nullAnalyticsQuery();
}

uint32_t ClientAnalyticsQuery::nowMilliseconds() const
{
    return m_fallback->nowMilliseconds();
}

bool ClientAnalyticsQuery::hasHome() const
{
    return m_logic != nullptr && m_logic->getHome() != nullptr;
}

bool ClientAnalyticsQuery::isTutorialComplete() const
{
    // Without client logic the tutorial counts as complete, while the other home-based getters
    // answer false or 0.
    return m_logic == nullptr || m_logic->isTutorialComplete();
}

int32_t ClientAnalyticsQuery::tutorialNextStep() const
{
    // A result of 0 can therefore also mean that there is no home or no progress record.
    if (!hasHome() || m_logic->getHome()->getTutorialProgress() == nullptr) {
        return 0;
    }
    return m_logic->getHome()->getTutorialProgress()->getChosenNextStep();
}

bool ClientAnalyticsQuery::hasAvatar() const
{
    return hasHome() && m_logic->getHome()->getAvatar() != nullptr;
}

int32_t ClientAnalyticsQuery::avatarScore() const
{
    return hasAvatar() ? m_logic->getHome()->getAvatar()->getScore() : 0;
}

int32_t ClientAnalyticsQuery::avatarExpLevel() const
{
    return hasAvatar() ? m_logic->getHome()->getAvatar()->getExpLevel() : 0;
}

int32_t ClientAnalyticsQuery::avatarBattleCount() const
{
    return hasAvatar() ? m_logic->getHome()->getAvatar()->getBattleCount() : 0;
}

int32_t ClientAnalyticsQuery::tutorialBattleCount() const
{
    // Read from a static of the tutorial progress, so it needs neither logic nor home.
    return LogicTutorialProgress::getTutorialBattleCount();
}

bool ClientAnalyticsQuery::hasDeck() const
{
    return hasHome() && m_logic->getHome()->getSpellDeck() != nullptr;
}

int32_t ClientAnalyticsQuery::deckScore() const
{
    return hasDeck() ? m_logic->getHome()->getSpellDeck()->getTotalScore() : 0;
}

bool ClientAnalyticsQuery::isInClan() const
{
    return hasAvatar() && m_logic->getHome()->getAvatar()->isInAlliance();
}

int32_t ClientAnalyticsQuery::unitRarity(int32_t unitId) const
{
    return m_fallback->unitRarity(unitId);
}

bool ClientAnalyticsQuery::stackHolds(int32_t stateId) const
{
    return m_fallback->stackHolds(stateId);
}

float ClientAnalyticsQuery::matchmakingWaitSeconds() const
{
    return m_fallback->matchmakingWaitSeconds();
}

int32_t ClientAnalyticsQuery::clientState() const
{
    // Falls back only when no logic is set; a missing home makes no difference here.
    return m_logic != nullptr ? m_logic->getClientState() : m_fallback->clientState();
}

int32_t ClientAnalyticsQuery::localPlayerIndex() const
{
    // Reads the match directly, so setMatch(nullptr) has to come before that match is destroyed;
    // after it the fallback answers.
    return m_match != nullptr ? m_match->localPlayer : m_fallback->localPlayerIndex();
}

std::string ClientAnalyticsQuery::matchPlayerName(int32_t index) const
{
    return m_fallback->matchPlayerName(index);
}

bool ClientAnalyticsQuery::getEnvironment(int32_t& code) const
{
    return m_fallback->getEnvironment(code);
}

int32_t ClientAnalyticsQuery::connectionType() const
{
    return m_fallback->connectionType();
}

bool ClientAnalyticsQuery::arePushNotificationsEnabled() const
{
    return m_fallback->arePushNotificationsEnabled();
}

} // namespace kv
