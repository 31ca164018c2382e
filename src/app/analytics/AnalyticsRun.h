#pragma once

#include "platform/analytics/AnalyticsJsonLinesSink.h"
#include "platform/analytics/AnalyticsQuery.h"

#include <string>

namespace kv {

// The analytics of one program run: the five services as JSON-lines files
// in a folder, the launch and termination reports, and the flush at exit.
// An empty folder keeps the null sink (nothing is written).
class AnalyticsRun {
public:
    explicit AnalyticsRun(const std::string& folder, const AnalyticsQuery* query = nullptr);
    ~AnalyticsRun();
    AnalyticsRun(const AnalyticsRun&) = delete;
    AnalyticsRun& operator=(const AnalyticsRun&) = delete;

    bool isWriting() const { return m_writing; }

private:
    AnalyticsJsonLinesSink m_sink;
    bool m_writing = false;
};

} // namespace kv
