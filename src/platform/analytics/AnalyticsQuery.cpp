/*
 * Answers the questions reports ask about the game, either with fixed values for when no game is
 * present or from plain values that a test sets. The base class returns constants for everything
 * but the clock, so an override is needed only where a real answer exists. The recording class
 * does its lookups in small vectors and notes the state queries it receives.
 */
#include "platform/analytics/AnalyticsQuery.h"

#include "platform/analytics/Analytics.h"

#include "foundation/system/Time.h"

namespace kv {

AnalyticsQuery::~AnalyticsQuery()
{
    // The derived part is already destroyed here, so a virtual call on this object would reach the
    // base answers.
    Analytics::unplug(this);
}

uint32_t AnalyticsQuery::nowMilliseconds() const
{
    return f::Time::getMilliseconds();
}

bool AnalyticsQuery::hasHome() const
{
    return false;
}
bool AnalyticsQuery::isTutorialComplete() const
{
    return true;
}
int32_t AnalyticsQuery::tutorialNextStep() const
{
    return 0;
}
bool AnalyticsQuery::hasAvatar() const
{
    return false;
}
int32_t AnalyticsQuery::avatarScore() const
{
    return 0;
}
int32_t AnalyticsQuery::avatarExpLevel() const
{
    return 0;
}
int32_t AnalyticsQuery::avatarBattleCount() const
{
    return 0;
}
int32_t AnalyticsQuery::tutorialBattleCount() const
{
    return 3;
}
bool AnalyticsQuery::hasDeck() const
{
    return false;
}
int32_t AnalyticsQuery::deckScore() const
{
    return 0;
}
bool AnalyticsQuery::isInClan() const
{
    return false;
}
int32_t AnalyticsQuery::unitRarity(int32_t) const
{
    return -1;
}
bool AnalyticsQuery::stackHolds(int32_t) const
{
    return false;
}
float AnalyticsQuery::matchmakingWaitSeconds() const
{
    return 0.0f;
}
int32_t AnalyticsQuery::clientState() const
{
    return 0;
}
int32_t AnalyticsQuery::localPlayerIndex() const
{
    return -1;
}
std::string AnalyticsQuery::matchPlayerName(int32_t) const
{
    return std::string();
}
bool AnalyticsQuery::getEnvironment(int32_t&) const
{
    return false;
}
int32_t AnalyticsQuery::connectionType() const
{
    // 6 means unknown; no internet would be 0.
    return 6;
}
bool AnalyticsQuery::arePushNotificationsEnabled() const
{
    return false;
}

int32_t RecordingAnalyticsQuery::unitRarity(int32_t unitId) const
{
    // With a duplicate id the first pair wins.
    for (const auto& [id, rarity] : rarities) {
        if (id == unitId) {
            return rarity;
        }
    }
    return -1;
}

bool RecordingAnalyticsQuery::stackHolds(int32_t stateId) const
{
    // Noted before the search, so misses and repeated questions are recorded too. The vector is
    // mutable because this method is const.
    askedStates.push_back(stateId);
    for (int32_t id : stack) {
        if (id == stateId) {
            return true;
        }
    }
    return false;
}

std::string RecordingAnalyticsQuery::matchPlayerName(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= playerNames.size()) {
        return std::string();
    }
    return playerNames[static_cast<size_t>(index)];
}

bool RecordingAnalyticsQuery::getEnvironment(int32_t& code) const
{
    // The code is written even when the result is false, whereas the base leaves the argument
    // untouched.
    code = environmentCode;
    return environment;
}

} // namespace kv
