#pragma once

#include "app/analytics/AnalyticsGameReports.h"
#include "platform/analytics/AnalyticsJsonLinesSink.h"
#include "platform/analytics/AnalyticsQuery.h"

#include <string>

namespace kv {

// The analytics of one program run: the five services as JSON-lines files
// in a folder, the launch and termination reports, and the flush at exit.
// An empty folder keeps the null sink (nothing is written). While it lives
// the tutorial reports its steps to analytics; a match started in the run
// reports through battleReports().
class AnalyticsRun {
public:
    explicit AnalyticsRun(const std::string& folder, const AnalyticsQuery* query = nullptr);
    ~AnalyticsRun();
    AnalyticsRun(const AnalyticsRun&) = delete;
    AnalyticsRun& operator=(const AnalyticsRun&) = delete;

    bool isWriting() const { return m_writing; }
    BattleAnalytics& battleReports() { return m_battleReports; }

private:
    AnalyticsBattleReports m_battleReports;
    AnalyticsTutorialReports m_tutorialReports;
    AnalyticsJsonLinesSink m_sink;
    bool m_writing = false;
};

} // namespace kv
