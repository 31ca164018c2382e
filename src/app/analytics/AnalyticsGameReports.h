#pragma once

// The game's report seams forwarded to the analytics facade: the battle's
// reports, the tutorial's steps, and the client logic's lost-connection and
// special-offer reports.

#include "battle/match/BattleAnalytics.h"
#include "logic/client/ClientPlatform.h"
#include "logic/home/records/LogicTutorialAnalytics.h"

namespace kv {

class AnalyticsBattleReports : public BattleAnalytics {
public:
    void reportOpponentIdle(int tick) override;
    void reportOpponentSpam(int tick) override;
    void logLevelStart(const char* name) override;
    void logLevelEnd(const char* name, bool success, uint32_t seconds) override;
    uint32_t nowMilliseconds() override;
};

// Tutorial steps as levels, under their step names.
class AnalyticsTutorialReports : public LogicTutorialAnalytics {
public:
    void stepStarted(int32_t step) override;
    void stepEnded(int32_t step, bool success, int32_t seconds) override;
};

// Passes every call to the platform it wraps, and the lost-connection and
// special-offer reports to analytics as well.
class AnalyticsClientPlatform : public ClientPlatform {
public:
    explicit AnalyticsClientPlatform(ClientPlatform& inner) : m_inner(inner) {}

    void cancelAllNotifications() override;
    void scheduleNotification(const String& text, int32_t delaySeconds) override;
    void scheduleNotification(const String& title, const String& text, int32_t delaySeconds) override;
    int64_t getUnixSeconds() const override;
    float getSecondsSinceClockSample() const override;
    void reportConnectionLost(bool atLogin) override;
    void reportSpecialOffer(int32_t days, int32_t offer) override;
    void showToast(int32_t style, int32_t textIndex, uint32_t colour, float extraValue) override;
    int32_t getSpecialOfferDays() const override;
    int32_t getSpecialOffer() const override;

private:
    ClientPlatform& m_inner;
};

} // namespace kv
