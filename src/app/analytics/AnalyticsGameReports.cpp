/*
 * Adapters that turn the game's report interfaces into calls on the static Analytics functions.
 * The battle and tutorial adapters hold no state and only convert arguments, with tutorial steps
 * reported as levels. The platform adapter wraps another ClientPlatform by reference, which must
 * outlive it, and hands every call on; two of its reports go to analytics as well.
 */
#include "app/analytics/AnalyticsGameReports.h"

#include "platform/analytics/Analytics.h"

#include <climits>

namespace kv {

void AnalyticsBattleReports::reportOpponentIdle(int tick)
{
    Analytics::logOpponentInactivity(tick);
}

void AnalyticsBattleReports::reportOpponentSpam(int tick)
{
    Analytics::logOpponentSling(tick);
}

void AnalyticsBattleReports::logLevelStart(const char* name)
{
    Analytics::logLevelStart(name);
}

void AnalyticsBattleReports::logLevelEnd(const char* name, bool success, uint32_t seconds)
{
    // Seconds arrive unsigned but are logged signed, so the value is capped: 3000000000 becomes
    // 2147483647 instead of turning negative.
    Analytics::logLevelEnd(name, success ? 1 : 0, seconds > INT32_MAX ? INT32_MAX : static_cast<int32_t>(seconds));
}

uint32_t AnalyticsBattleReports::nowMilliseconds()
{
    return Analytics::now();
}

void AnalyticsTutorialReports::stepStarted(int32_t step)
{
    Analytics::logLevelStart(Analytics::tutorialStepName(step));
}

void AnalyticsTutorialReports::stepEnded(int32_t step, bool success, int32_t seconds)
{
    // The name comes from the same lookup as in stepStarted, so a step's start and end carry the
    // same level name.
    Analytics::logLevelEnd(Analytics::tutorialStepName(step), success ? 1 : 0, seconds);
}

void AnalyticsClientPlatform::cancelAllNotifications()
{
    m_inner.cancelAllNotifications();
}

void AnalyticsClientPlatform::scheduleNotification(const String& text, int32_t delaySeconds)
{
    m_inner.scheduleNotification(text, delaySeconds);
}

void AnalyticsClientPlatform::scheduleNotification(const String& title, const String& text, int32_t delaySeconds)
{
    m_inner.scheduleNotification(title, text, delaySeconds);
}

int64_t AnalyticsClientPlatform::getUnixSeconds() const
{
    return m_inner.getUnixSeconds();
}

float AnalyticsClientPlatform::getSecondsSinceClockSample() const
{
    return m_inner.getSecondsSinceClockSample();
}

void AnalyticsClientPlatform::reportConnectionLost(bool atLogin)
{
    m_inner.reportConnectionLost(atLogin);
    Analytics::logLostConnection(atLogin ? 1 : 0);
}

void AnalyticsClientPlatform::reportSpecialOffer(int32_t days, int32_t offer)
{
    m_inner.reportSpecialOffer(days, offer);
    // Analytics gets the offer alone; the day count goes just to the wrapped platform.
    Analytics::logSpecialOfferAvailable(offer);
}

void AnalyticsClientPlatform::showToast(int32_t style, int32_t textIndex, uint32_t colour, float extraValue)
{
    m_inner.showToast(style, textIndex, colour, extraValue);
}

int32_t AnalyticsClientPlatform::getSpecialOfferDays() const
{
    return m_inner.getSpecialOfferDays();
}

int32_t AnalyticsClientPlatform::getSpecialOffer() const
{
    return m_inner.getSpecialOffer();
}

} // namespace kv
