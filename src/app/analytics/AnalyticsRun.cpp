#include "app/analytics/AnalyticsRun.h"

#include "logic/home/records/LogicTutorialProgress.h"
#include "platform/analytics/Analytics.h"

#include <filesystem>
#include <system_error>

namespace kv {

AnalyticsRun::AnalyticsRun(const std::string& folder, const AnalyticsQuery* query)
{
    Analytics::setQuery(query);
    if (!folder.empty()) {
        // A folder that cannot be made is reported by the writers at the
        // first flush; the run goes on either way.
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        m_sink.openFolder(folder);
        Analytics::setSink(&m_sink);
        m_writing = true;
    }
    LogicTutorialProgress::setAnalytics(&m_tutorialReports);
    // Step durations on the analytics clock, like every other report.
    LogicTutorialProgress::setClock(&Analytics::now);
    Analytics::logApplicationLaunched();
}

AnalyticsRun::~AnalyticsRun()
{
    Analytics::logApplicationWillTerminate();
    LogicTutorialProgress::setAnalytics(nullptr);
    LogicTutorialProgress::setClock(nullptr);
    Analytics::flush();
    Analytics::setSink(nullptr);
    Analytics::setQuery(nullptr);
}

} // namespace kv
