/*
 * Finds record fields by name, provides a base sink that discards what it is given, and maps
 * services to fixed name stems.
 */
#include "platform/analytics/AnalyticsRecord.h"

#include "platform/analytics/Analytics.h"

#include <cstring>

namespace kv {

const AnalyticsValue* AnalyticsRecord::find(const char* name) const
{
    for (const AnalyticsField& field : fields) {
        // Compares characters, not pointers, so a name built at run time matches too. The first of
        // several equal names wins.
        if (std::strcmp(field.name, name) == 0) {
            return &field.value;
        }
    }
    return nullptr;
}

std::string AnalyticsRecord::text(const char* name) const
{
    const AnalyticsValue* value = find(name);
    if (value != nullptr) {
        // A number, a bool or a null value is not converted; it gives the empty text, just like a
        // missing field.
        if (const std::string* s = std::get_if<std::string>(value)) {
            return *s;
        }
    }
    return std::string();
}

AnalyticsSink::~AnalyticsSink()
{
    Analytics::unplug(this);
}

void AnalyticsSink::deliver(const AnalyticsRecord&, uint32_t) {}

void AnalyticsSink::flush() {}

const char* analyticsServiceName(AnalyticsService service)
{
    switch (service) {
    case AnalyticsService::CrashReporter:
        return "crash_reporter";
    case AnalyticsService::FirstClient:
        return "analytics_first";
    case AnalyticsService::SecondClient:
        return "analytics_second";
    case AnalyticsService::Attribution:
        return "attribution";
    case AnalyticsService::SocialEvents:
        return "social_events";
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new service has no name here.
    return "unknown";
}

} // namespace kv
